#include "engine/ui/UiPainter.h"

#include <SDL.h>

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"

namespace engine {

UiPainter::UiPainter(Renderer& renderer, SpriteCache& sprites, const Texture& white)
    : renderer_(renderer), sprites_(sprites), white_(white) {
  scale_ = Canvas::PixelScale();
  half_canvas_ = Canvas::Size() * 0.5f;
  output_ = {float(renderer.OutputWidth()), float(renderer.OutputHeight())};
}

std::shared_ptr<Texture> UiPainter::MakeWhite(Renderer& renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  *static_cast<Uint32*>(s->pixels) = 0xffffffffu;
  auto tex = renderer.Upload(s, TextureKind::OTHER);
  SDL_FreeSurface(s);
  return tex;
}

bool UiPainter::DrawLocal(const Texture& tex, const Rect* src, const Rect& r, const UiTransform& xf, Color tint,
                          bool flip_x, bool flip_y) {
  if (tint.a <= 0.f || r.w <= 0.f || r.h <= 0.f) return false;
  Rect l = r;
  float sx = xf.scale.x, sy = xf.scale.y;
  // A negative scale mirrors the rectangle about the pivot; the texture flips with it.
  if (sx < 0) {
    l.x = -(l.x + l.w);
    sx = -sx;
    flip_x = !flip_x;
  }
  if (sy < 0) {
    l.y = -(l.y + l.h);
    sy = -sy;
    flip_y = !flip_y;
  }
  const float k = scale_;
  const Vec2 p{(xf.pos.x + half_canvas_.x) * k, (half_canvas_.y - xf.pos.y) * k};
  Rect dst{p.x + l.x * sx * k, p.y - (l.y + l.h) * sy * k, l.w * sx * k, l.h * sy * k};
  if (xf.angle == 0.f) {
    // Whole-pixel edges: parts of one image meet without seams, and text lands 1:1 on pixels.
    const float x0 = std::round(dst.x), y0 = std::round(dst.y);
    dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
  }
  if (dst.w < 0.01f || dst.h < 0.01f) return false;
  const Vec2 pivot{p.x - dst.x, p.y - dst.y};
  if (xf.angle == 0.f) {
    if (dst.x > output_.x || dst.y > output_.y || dst.x + dst.w < 0 || dst.y + dst.h < 0) return false;
  } else {
    // Bound by the farthest corner from the pivot.
    const float fx = std::max(pivot.x, dst.w - pivot.x), fy = std::max(pivot.y, dst.h - pivot.y);
    const float radius = std::sqrt(fx * fx + fy * fy);
    if (p.x - radius > output_.x || p.y - radius > output_.y || p.x + radius < 0 || p.y + radius < 0) return false;
  }
  // Screen y points down: a counter-clockwise canvas angle is a clockwise one on screen.
  renderer_.DrawTexture(tex, src, dst, xf.angle == 0.f ? 0.f : -xf.angle, pivot, flip_x, flip_y, tint);
  ++draws_;
  return true;
}

}  // namespace engine
