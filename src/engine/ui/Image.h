#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

// A sprite (or a plain colour when it has none) stretched over the node's rectangle, tinted
// by color and the canvas groups above. Filled images show only a part: a strip from one
// edge (HORIZONTAL, VERTICAL) or a sector swept round the centre (RADIAL360).
class Image : public Graphic {
 public:
  enum class FillMethod { NONE, HORIZONTAL, VERTICAL, RADIAL360 };
  // HORIZONTAL: LEFT/RIGHT; VERTICAL: BOTTOM/TOP; RADIAL360: the edge the sweep starts at.
  enum class FillOrigin { BOTTOM, RIGHT, TOP, LEFT };

  std::shared_ptr<Sprite> sprite;
  // The desaturated look of a disabled control.
  bool grey = false;
  float fillAmount = 1.f;
  FillMethod fillMethod = FillMethod::NONE;
  FillOrigin fillOrigin = FillOrigin::BOTTOM;
  bool fillClockwise = true;
  // Keeps the sprite's aspect, centred in the rectangle.
  bool preserveAspect = false;

  // The rectangle the sprite covers, in the node's local space (y up).
  Rect DrawRect(const Rect& node_rect) const;
  // The parts a fill shows, as fractions of the image (x from the left, y from the top).
  // Returns how many were written (at most max).
  int FillParts(float pixel_w, float pixel_h, Rect* out, int max) const;

  void Draw(UiPainter& painter, const UiNode& at) override;
  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  // Set when the template named a sprite that does not exist: drawn as the placeholder.
  bool missing_ = false;
};

}  // namespace engine
