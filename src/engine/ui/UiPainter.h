#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteCache;
struct UiTransform;

// Draws textures onto the output for UI graphics: maps canvas space to output pixels and
// places a rectangle given in a node's local space, honouring the node's rotation, scale and
// mirroring.
class UiPainter {
 public:
  UiPainter(Renderer& renderer, SpriteCache& sprites, const Texture& white);

  Renderer& renderer() { return renderer_; }
  SpriteCache& sprites() { return sprites_; }
  // Output pixels per canvas unit.
  float scale() const { return scale_; }
  // A 1×1 white texture for plain coloured rectangles.
  const Texture& White() const { return white_; }
  // Makes the white texture for a renderer.
  static std::shared_ptr<Texture> MakeWhite(Renderer& renderer);

  // Draws src of tex (all of it when null) onto the local rectangle r (y up, relative to the
  // node's pivot) of a node placed at xf. Returns false when nothing was drawn (off screen,
  // empty).
  bool DrawLocal(const Texture& tex, const Rect* src, const Rect& r, const UiTransform& xf, Color tint,
                 bool flip_x = false, bool flip_y = false);

  // Draws made so far (tests, measurements).
  int drawCount() const { return draws_; }

 private:
  Renderer& renderer_;
  SpriteCache& sprites_;
  const Texture& white_;
  float scale_ = 1;
  Vec2 half_canvas_;
  Vec2 output_;
  int draws_ = 0;
};

}  // namespace engine
