/*
 * Draws a sprite, a placeholder or a plain tint into a node's rectangle, whole or partly filled.
 * Draw fits the rectangle, picks a texture, then asks FillParts for the visible pieces as
 * fractions with y from the top. Radial fills become whole quarters and a last wedge of thin
 * strips, so rectangles suffice. A piece selects the same share of texture and rectangle, so the
 * picture is uncovered, not squeezed.
 */
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <strings.h>

#include "engine/ComponentRegistry.h"
#include "engine/render/SpriteCache.h"
#include "engine/Template.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/UiPainter.h"

namespace engine {
namespace {

// More than FillParts can need: three whole quarters and a wedge of at most 48 strips make 51.
constexpr int kMaxParts = 128;

struct Dir {
  float x, y;
};

// y is up here, so clockwise takes TOP (0, 1) to RIGHT (1, 0).
Dir Turn(Dir d, bool clockwise) { return clockwise ? Dir{d.y, -d.x} : Dir{-d.y, d.x}; }

Dir OriginDir(Image::FillOrigin o) {
  switch (o) {
    case Image::FillOrigin::BOTTOM:
      return {0, -1};
    case Image::FillOrigin::RIGHT:
      return {1, 0};
    case Image::FillOrigin::TOP:
      return {0, 1};
    case Image::FillOrigin::LEFT:
      return {-1, 0};
  }
  return {0, -1};
}

// The box of centre + a·s/2 + b·t/2 over s in [s0, s1], t in [t0, t1], as fractions with y from
// the top (the maths runs with y up).
Rect Box(Dir a, Dir b, float s0, float s1, float t0, float t1) {
  // a and b may point left or down, so corners are compared, not taken in order. With a = TOP, b =
  // RIGHT and full ranges the result is {0.5, 0, 0.5, 0.5}, the top right quarter.
  float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
  for (float s : {s0, s1})
    for (float t : {t0, t1}) {
      const float u = 0.5f + 0.5f * (a.x * s + b.x * t), v = 0.5f + 0.5f * (a.y * s + b.y * t);
      u0 = std::min(u0, u);
      u1 = std::max(u1, u);
      v0 = std::min(v0, v);
      v1 = std::max(v1, v);
    }
  return {u0, 1.f - v1, u1 - u0, v1 - v0};
}

// The part of one quarter of the sweep between its first axis a and the ray at phi degrees
// from it, as strips along whichever axis the ray crosses at the shallower angle.
int Wedge(Dir a, Dir b, float ea, float eb, float phi, Rect* out, int max) {
  // ea and eb are half extents in pixels, which keeps the angle true on a box that isn't square.
  // With ea 40, eb 20 and phi 45, m is 2, so the second branch cuts 10 strips; the first covers t
  // from 0 to 0.1 and s from 0.025 to 1.
  const float m = (ea / eb) * std::tan(phi * kDegToRad);  // the ray in quarter units: t = m·s
  int n = 0;
  if (m <= 1.f) {
    // About two pixels a strip, held between 4 and 48 strips. The ray is taken at the strip's
    // middle.
    const int strips = std::clamp(int(ea / 2.f), 4, 48);
    for (int i = 0; i < strips && n < max; ++i) {
      const float s0 = float(i) / strips, s1 = float(i + 1) / strips;
      const float t = std::min(1.f, 0.5f * (s0 + s1) * m);
      if (t > 0) out[n++] = Box(a, b, s0, s1, 0, t);
    }
  } else {
    const int strips = std::clamp(int(eb / 2.f), 4, 48);
    for (int i = 0; i < strips && n < max; ++i) {
      const float t0 = float(i) / strips, t1 = float(i + 1) / strips;
      const float s = std::min(1.f, 0.5f * (t0 + t1) / m);
      if (s < 1) out[n++] = Box(a, b, s, 1, t0, t1);
    }
  }
  return n;
}

bool NameIs(const std::string& s, const char* name) { return strcasecmp(s.c_str(), name) == 0; }

Image::FillMethod ParseMethod(const std::string& s) {
  if (NameIs(s, "NONE") || NameIs(s, "SIMPLE")) return Image::FillMethod::NONE;
  if (NameIs(s, "HORIZONTAL")) return Image::FillMethod::HORIZONTAL;
  if (NameIs(s, "VERTICAL")) return Image::FillMethod::VERTICAL;
  if (NameIs(s, "RADIAL360")) return Image::FillMethod::RADIAL360;
  throw std::invalid_argument("unknown fillMethod \"" + s + "\" (NONE, HORIZONTAL, VERTICAL, RADIAL360)");
}

Image::FillOrigin ParseOrigin(const std::string& s) {
  if (NameIs(s, "BOTTOM")) return Image::FillOrigin::BOTTOM;
  if (NameIs(s, "RIGHT")) return Image::FillOrigin::RIGHT;
  if (NameIs(s, "TOP")) return Image::FillOrigin::TOP;
  if (NameIs(s, "LEFT")) return Image::FillOrigin::LEFT;
  throw std::invalid_argument("unknown fillOrigin \"" + s + "\" (BOTTOM, RIGHT, TOP, LEFT)");
}

}  // namespace

Rect Image::DrawRect(const Rect& r) const {
  // A square sprite in a 100 x 50 rectangle gets w = 50 and starts 25 further right.
  if (!preserveAspect || !sprite || sprite->size().x <= 0 || sprite->size().y <= 0 || r.w <= 0 || r.h <= 0) return r;
  const float aspect = sprite->size().x / sprite->size().y;
  float w = r.w, h = r.h;
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

int Image::FillParts(float pixel_w, float pixel_h, Rect* out, int max) const {
  const float f = std::clamp(fillAmount, 0.f, 1.f);
  // Comes before the NONE case, so an amount of 0 shows nothing whatever the method.
  if (max <= 0 || f <= 0.f) return 0;
  if (fillMethod == FillMethod::NONE || f >= 1.f) {
    out[0] = {0, 0, 1, 1};
    return 1;
  }
  switch (fillMethod) {
    case FillMethod::HORIZONTAL:
      // Origins off the axis count as LEFT here and as BOTTOM for VERTICAL.
      out[0] = fillOrigin == FillOrigin::RIGHT ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1};
      return 1;
    case FillMethod::VERTICAL:
      out[0] = fillOrigin == FillOrigin::TOP ? Rect{0, 0, 1, f} : Rect{0, 1 - f, 1, f};
      return 1;
    default:
      break;
  }
  // Radial: whole quarters of the sweep, then the wedge of the last one.
  const float ex = std::max(1.f, pixel_w * 0.5f), ey = std::max(1.f, pixel_h * 0.5f);
  // An amount of 0.375 gives 135 degrees: one whole quarter, then a wedge of 45 that starts where
  // the quarter ended.
  float left = f * 360.f;
  Dir a = OriginDir(fillOrigin);
  int n = 0;
  for (int q = 0; q < 4 && left > 0 && n < max; ++q) {
    const Dir b = Turn(a, fillClockwise);
    const float ea = a.x != 0 ? ex : ey, eb = b.x != 0 ? ex : ey;
    if (left >= 90.f)
      out[n++] = Box(a, b, 0, 1, 0, 1);
    else
      n += Wedge(a, b, ea, eb, left, out + n, max - n);
    left -= 90.f;
    a = b;
  }
  return n;
}

void Image::Draw(UiPainter& painter, const UiNode& at) {
  Color tint = color;
  tint.a *= at.alpha;
  if (tint.a <= 0.f) return;
  const Rect r = DrawRect(at.LocalRect());
  const float k = painter.scale();
  const float pw = r.w * k, ph = r.h * k;
  if (pw < 0.5f || ph < 0.5f) return;

  const Texture* tex = nullptr;
  bool uniform = false;
  if (sprite) {
    tex = painter.sprites().Get(*sprite, int(std::ceil(pw)), int(std::ceil(ph)), grey);
    if (tex == nullptr) return;
  } else if (missing_) {
    tex = &painter.sprites().Placeholder();
  } else {
    tex = &painter.White();
    uniform = true;
    // The weights add up to 256, so white stays 1 and pure red becomes 77/256, about 0.3. For
    // sprites the flag goes to the cache instead.
    if (grey) tint.r = tint.g = tint.b = (tint.r * 77 + tint.g * 150 + tint.b * 29) / 256.f;
  }

  Rect parts[kMaxParts];
  const int n = FillParts(pw, ph, parts, kMaxParts);
  if (n == 1 && parts[0] == Rect{0, 0, 1, 1}) {
    painter.DrawLocal(*tex, nullptr, r, at.xf, tint);
    return;
  }
  const float tw = float(tex->width()), th = float(tex->height());
  for (int i = 0; i < n; ++i) {
    const Rect& p = parts[i];
    // Parts count y from the top, local space from below. The bottom quarter {0, 0.75, 1, 0.25}
    // gives 1 - 0.75 - 0.25 = 0, the lower edge.
    const Rect local{r.x + p.x * r.w, r.y + (1.f - p.y - p.h) * r.h, p.w * r.w, p.h * r.h};
    const Rect src{p.x * tw, p.y * th, p.w * tw, p.h * th};
    painter.DrawLocal(*tex, uniform ? nullptr : &src, local, at.xf, tint);
  }
}

// Keys left out keep the field's present value. A sprite name that resolves to nothing sets
// missing_, which makes Draw show the placeholder.
void Image::Load(const nlohmann::json& f, TemplateContext& ctx) {
  if (f.contains("sprite") && !f["sprite"].is_null()) {
    sprite = ctx.GetSprite(f["sprite"].get<std::string>());
    missing_ = sprite == nullptr;
  }
  if (f.contains("color")) color = TemplateContext::ToColor(f["color"]);
  raycastTarget = f.value("raycastTarget", raycastTarget);
  grey = f.value("grey", grey);
  fillAmount = f.value("fill", fillAmount);
  if (f.contains("fillMethod")) fillMethod = ParseMethod(f["fillMethod"].get<std::string>());
  if (f.contains("fillOrigin")) fillOrigin = ParseOrigin(f["fillOrigin"].get<std::string>());
  fillClockwise = f.value("fillClockwise", fillClockwise);
  preserveAspect = f.value("preserveAspect", preserveAspect);
}

}  // namespace engine

DELVORA_COMPONENT(engine::Image, "Image")
