#pragma once

namespace engine {

// Where the portrait game picture sits in an output of any shape. Its aspect (width/height)
// stays between 9:21 and 3:4; a wider output shows it centred with bars at the sides
// (pillarbox), a taller one with bars above and below (letterbox).
struct CanvasFit {
  static constexpr float kTallest = 9.f / 21.f;
  static constexpr float kWidest = 3.f / 4.f;

  int x = 0, y = 0, w = 0, h = 0;

  static CanvasFit Of(int out_w, int out_h);
  bool Boxed(int out_w, int out_h) const { return w != out_w || h != out_h; }
};

}  // namespace engine
