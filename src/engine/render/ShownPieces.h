#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

// Whole output pixels [x0, x1) × [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
  bool operator==(const PixelBox&) const = default;
};

// A textured draw as SDL places it: src (texels) of a tex_w × tex_h texture into dst, turned
// angle_deg clockwise about pivot (from dst's top-left), mirrored by the flips.
struct TexturedDraw {
  int tex_w = 0, tex_h = 0;
  Rect src, dst;
  float angle_deg = 0;
  Vec2 pivot;
  bool flip_x = false, flip_y = false;
};

// An extra draw costs about as much as filling this many pixels on a software rasteriser
// behind the GL (its set-up and its threads' hand-over).
inline constexpr int kPieceCostPixels = 4096;

// The pixels inside limit that a blended draw of the texture can change, given where its
// texture shows: disjoint boxes, top to bottom, holding every pixel whose filtered sample
// reads a texel inside the bands. Drawn through each box as a scissor, the frame comes out as
// the whole draw leaves it. False when drawing it whole costs no more (out is then left
// empty); true with no boxes when nothing of it lands inside limit.
bool ShownPieces(const ShownBands& bands, const TexturedDraw& draw, const PixelBox& limit,
                 std::vector<PixelBox>* out);

}  // namespace engine
