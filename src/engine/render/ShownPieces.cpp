#include "engine/render/ShownPieces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Rows a strip spans before strips are merged: fine enough to follow a turned picture's edge.
constexpr int kStripRows = 24;
constexpr int kMaxStrips = 16;

using Quad = std::array<Vec2, 4>;

// Texel coordinates to output pixels, as SDL places the quad (flip, then turn about the pivot).
struct Placement {
  explicit Placement(const TexturedDraw& d) : d(d) {
    const float a = d.angle_deg * kDegToRad;
    s = std::sin(a), c = std::cos(a);
    cx = d.dst.x + d.pivot.x, cy = d.dst.y + d.pivot.y;
  }
  Vec2 operator()(float u, float v) const {
    const float fx = (u - d.src.x) / d.src.w, fy = (v - d.src.y) / d.src.h;
    const float x = d.flip_x ? d.dst.x + d.dst.w * (1.f - fx) : d.dst.x + d.dst.w * fx;
    const float y = d.flip_y ? d.dst.y + d.dst.h * (1.f - fy) : d.dst.y + d.dst.h * fy;
    if (d.angle_deg == 0.f) return {x, y};
    return {c * (x - cx) - s * (y - cy) + cx, s * (x - cx) + c * (y - cy) + cy};
  }
  const TexturedDraw& d;
  float s = 0, c = 1, cx = 0, cy = 0;
};

// The x extent of a convex quad's part between two rows; false when none of it is there.
bool SpanBetween(const Quad& q, float y0, float y1, float* lo, float* hi) {
  bool any = false;
  const auto take = [&](float x) {
    *lo = any ? std::min(*lo, x) : x;
    *hi = any ? std::max(*hi, x) : x;
    any = true;
  };
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = q[size_t(i)], r = q[size_t((i + 1) % 4)];
    if (p.y >= y0 && p.y <= y1) take(p.x);
    for (float y : {y0, y1})
      if ((p.y < y && r.y > y) || (p.y > y && r.y < y)) take(p.x + (r.x - p.x) * (y - p.y) / (r.y - p.y));
  }
  return any;
}

}  // namespace

bool ShownPieces(const ShownBands& bands, const TexturedDraw& draw, const PixelBox& limit,
                 std::vector<PixelBox>* out) {
  out->clear();
  if (bands.count == 0 || draw.src.w <= 0 || draw.src.h <= 0 || draw.dst.w <= 0 || draw.dst.h <= 0 || limit.empty())
    return false;
  const Placement at(draw);
  // Each band widened by a texel (a filtered sample reads its neighbours) and cut to the
  // source, where the samples of the draw's pixels lie.
  std::array<Quad, ShownBands::kMax> quads;
  int n = 0;
  float top = 0, bottom = 0;
  for (int i = 0; i < bands.count; ++i) {
    const Rect& b = bands.rects[size_t(i)];
    const float u0 = std::max(b.x - 1.f, draw.src.x), u1 = std::min(b.x + b.w + 1.f, draw.src.x + draw.src.w);
    const float v0 = std::max(b.y - 1.f, draw.src.y), v1 = std::min(b.y + b.h + 1.f, draw.src.y + draw.src.h);
    if (u1 <= u0 || v1 <= v0) continue;
    const Quad q{at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
    if (n == 0) top = bottom = q[0].y;
    for (const Vec2& p : q) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    quads[size_t(n++)] = q;
  }
  // The whole draw's pixels inside the limit (a turned one's by its bounds, at most its area).
  const Quad whole_quad{at(draw.src.x, draw.src.y), at(draw.src.x + draw.src.w, draw.src.y),
                        at(draw.src.x + draw.src.w, draw.src.y + draw.src.h), at(draw.src.x, draw.src.y + draw.src.h)};
  float wx0 = whole_quad[0].x, wx1 = wx0, wy0 = whole_quad[0].y, wy1 = wy0;
  for (const Vec2& p : whole_quad) {
    wx0 = std::min(wx0, p.x), wx1 = std::max(wx1, p.x);
    wy0 = std::min(wy0, p.y), wy1 = std::max(wy1, p.y);
  }
  const PixelBox bounds{std::max(limit.x0, int(std::floor(wx0))), std::max(limit.y0, int(std::floor(wy0))),
                        std::min(limit.x1, int(std::ceil(wx1))), std::min(limit.y1, int(std::ceil(wy1)))};
  const long long whole = std::min<long long>(bounds.area(), (long long)std::ceil(draw.dst.w * draw.dst.h));
  if (n == 0) return true;
  // A pixel counts by its centre; a pixel more on each side keeps rounding on the safe side.
  const int r0 = std::max(limit.y0, int(std::floor(top)) - 1), r1 = std::min(limit.y1, int(std::ceil(bottom)) + 1);
  if (r1 <= r0) return true;
  const int strips = std::clamp((r1 - r0) / kStripRows, 1, kMaxStrips);
  const int rows = (r1 - r0 + strips - 1) / strips;
  std::vector<PixelBox>& boxes = *out;
  for (int y0 = r0; y0 < r1; y0 += rows) {
    const int y1 = std::min(r1, y0 + rows);
    float lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
      float a = 0, b = 0;
      if (!SpanBetween(quads[size_t(i)], float(y0), float(y1), &a, &b)) continue;
      lo = any ? std::min(lo, a) : a;
      hi = any ? std::max(hi, b) : b;
      any = true;
    }
    if (!any) continue;
    const PixelBox box{std::max(limit.x0, int(std::floor(lo)) - 1), y0, std::min(limit.x1, int(std::ceil(hi)) + 1), y1};
    if (box.empty()) continue;
    // Joined to the strip above while a draw more would cost more than the pixels it saves.
    if (!boxes.empty()) {
      PixelBox& last = boxes.back();
      const PixelBox joined{std::min(last.x0, box.x0), last.y0, std::max(last.x1, box.x1), box.y1};
      if (joined.area() - last.area() - box.area() < kPieceCostPixels) {
        last = joined;
        continue;
      }
    }
    boxes.push_back(box);
  }
  long long shown = 0;
  for (const PixelBox& b : boxes) shown += b.area();
  if (!boxes.empty() && shown + (long long)boxes.size() * kPieceCostPixels > whole) {
    boxes.clear();
    return false;
  }
  return true;
}

}  // namespace engine
