/*
 * Fits the largest picture of an allowed aspect into an output and centres it.
 */
#include "engine/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasFit CanvasFit::Of(int out_w, int out_h) {
  CanvasFit f{0, 0, std::max(out_w, 0), std::max(out_h, 0)};
  if (f.w == 0 || f.h == 0) return f;
  const float aspect = float(f.w) / float(f.h);
  // A 1920x1080 output is too wide, so the picture becomes 810x1080 at x 555.
  if (aspect > kWidest) f.w = std::max(1, int(std::lround(f.h * kWidest)));
  else if (aspect < kTallest) f.h = std::max(1, int(std::lround(f.w / kTallest)));
  f.x = (out_w - f.w) / 2;
  f.y = (out_h - f.h) / 2;
  return f;
}

}  // namespace engine
