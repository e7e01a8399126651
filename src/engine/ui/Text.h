#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class World;
class Renderer;
class Texture;

// A label in the house font, wrapped to its rectangle's width, aligned left, centred or right
// and centred vertically, with an optional outline. The text is rasterised once per change
// (string, size, colour, outline, wrap width) and the texture reused every frame after; alpha
// (its own and the canvas groups') is applied when drawing, so fades do not re-rasterise.
class Text : public Graphic {
 public:
  enum class Alignment { LEFT, CENTER, RIGHT };

  std::string text;
  // Canvas units.
  float fontSize = 40.f;
  Alignment alignment = Alignment::CENTER;
  bool bold = true;
  Color outlineColor = Color::Black();
  // Canvas units; 0 = no outline.
  float outlineWidth = 0.f;

  // Labels let the pointer through unless a template asks otherwise.
  Text() { raycastTarget = false; }

  // While a window runs, the labels rasterised in one frame stop once they have taken this many
  // ms of it (the first of a frame always goes): a panel opening with twenty labels spreads
  // them over a few frames, each changed label drawing its last texture, or nothing, until its
  // turn. Infinite (the default): every change is rasterised at once (headless runs, a
  // scene's first frame, screenshots).
  static void SetFrameBudgetMs(double ms);
  static double frameBudgetMs();
  // Tests: the clock the budget is measured with, in ms (nullptr: the steady clock).
  static void SetBudgetClock(std::function<double()> clock);
  // Changed labels that waited for a later frame, over all texts.
  static int64_t TotalDeferredCount();

  // Times this text was rasterised, and the total over all texts (tests, measurements).
  int renderCount() const { return render_count_; }
  static int64_t TotalRenderCount();
  // Size in output pixels of the last rasterised texture; zero before the first draw.
  int textureWidth() const { return cache_.w; }
  int textureHeight() const { return cache_.h; }
  // Lines of the last rasterised text.
  int lineCount() const { return cache_.lines; }

  // Splits text into the lines it shows at most max_width pixels wide in font (max_width <= 0:
  // only at line breaks). Words wider than the line are broken between characters.
  static void Wrap(TTF_Font* font, const std::string& text, int max_width, std::vector<std::string>& out);

  // The pixel sizes of the font and of its outline (0: none) for canvas units drawn k pixels
  // each, as a label draws them.
  static int PixelSize(float font_size, float k);
  static int OutlinePixels(float outline_width, float k);
  // The outline width (canvas units) a template's "outline" field gives; throws on a bad shape.
  static float OutlineWidthOf(const nlohmann::json& outline);

  // Maps a text to its form in the shown language (texts that are not words come back as
  // they are). Applied to every text a template gives; none by default.
  using Localiser = std::function<std::string(const std::string&)>;
  static void SetLocaliser(Localiser localiser);
  // The text in the shown language (as it is without a localiser).
  static std::string Localise(const std::string& text);
  // Runs the localiser over every text in the world, shown or not (a language change).
  static void Relocalise(World& world);

  void Draw(UiPainter& painter, const UiNode& at) override;
  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  struct Cache {
    uint64_t renderer = 0;  // its serial
    std::string text;
    int px = 0, outline_px = 0, wrap_px = 0;
    bool bold = true;
    Alignment alignment = Alignment::CENTER;
    uint32_t rgb = 0, outline_rgba = 0;
    std::shared_ptr<Texture> texture;
    int w = 0, h = 0, lines = 0;
  };
  bool Matches(const Renderer* r, int px, int opx, int wrap, uint32_t rgb, uint32_t orgba) const;
  void Rasterise(Renderer& r, int px, int opx, int wrap, uint32_t rgb, uint32_t orgba);

  Cache cache_;
  int render_count_ = 0;
};

}  // namespace engine
