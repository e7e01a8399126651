/*
 * Draws frame-time figures as a text panel, keeping the rendered text as a texture between frames.
 * Draw asks for a fresh summary every 30 frames, has Lines format it, and rasterises only if the
 * words differ or there is no texture.
 */
#include "desktop/FrameOverlay.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace engine {

std::string FrameOverlay::Lines(const FrameStats::Summary& s, long long rasters) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "frames %lld  p50 %.1f  p90 %.1f  p99 %.1f  max %.1f ms\n>25 ms %lld  >50 ms %lld  rasters %lld",
                static_cast<long long>(s.frames), s.p50, s.p90, s.p99, s.max, static_cast<long long>(s.over25),
                static_cast<long long>(s.over50), rasters);
  return buf;
}

void FrameOverlay::Draw(Renderer& r, const FrameStats& stats, long long rasters, long long frame) {
  if (!shown_ || !r.Draws()) return;
  // A texture belongs to the renderer that made it, so a new serial means the old one must be
  // dropped and the text rendered again, even if unchanged.
  if (renderer_ != r.serial()) {
    texture_.reset();
    renderer_ = r.serial();
  }
  // Twice a second is plenty to read, and keeps the overlay's own cost out of the figures.
  if (!texture_ || frame - updated_ >= 30) {
    updated_ = frame;
    const std::string text = Lines(stats.SummariseLast(kWindow), rasters);
    if (text != text_ || !texture_) {
      text_ = text;
      // A sixtieth of the output height: 1080 gives 18 px, and anything below 720 stays at 12.
      const int px = std::max(12, r.OutputHeight() / 60);
      TTF_Font* font = Font::Get(false, px);
      SDL_Surface* s = font ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0) : nullptr;
      if (s) {
        texture_ = r.Upload(s, engine::TextureKind::OTHER);
        SDL_FreeSurface(s);
      }
    }
  }
  if (!texture_) return;
  const float pad = 6;
  const float w = float(texture_->width()), h = float(texture_->height());
  // The backdrop is the text plus 6 on each side, so 300 wide text gets a 312 wide box.
  r.FillRect({0, 0, w + 2 * pad, h + 2 * pad}, Color{0, 0, 0, 0.7f});
  r.DrawTexture(*texture_, nullptr, {pad, pad, w, h}, 0, {0, 0}, false, false, Color::White());
}

}  // namespace engine
