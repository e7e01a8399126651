#include "game/DragReader.h"

#include <algorithm>
#include <cmath>

namespace {
// The 45-degree borders are meant to be inclusive; rounding must not push a drag that lies
// exactly on one to the other side.
constexpr float kBorderSlack = 1e-3f;
}  // namespace

float DragReader::Angle(engine::Vec2 a, engine::Vec2 b) {
  const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  if (la == 0 || lb == 0) return 0;
  const double dot = std::clamp((a.x * static_cast<double>(b.x) + a.y * static_cast<double>(b.y)) / (la * lb), -1.0, 1.0);
  return static_cast<float>(std::acos(dot) * 57.29578);
}

DragReader::Step DragReader::Move(engine::Vec2 pos, int x, int visual_field) {
  const engine::Vec2 d = pos - mousePos;
  if (d.Length() <= kSegment) return Step::NONE;
  angleY = Angle(d, {0, 1});
  angleX = Angle(d, {1, 0});
  mousePos = pos;
  if (angleY >= 135.f - kBorderSlack) return Step::DOWN;
  if (angleX <= 45.f + kBorderSlack && x < visual_field) return Step::RIGHT;
  if (angleX >= 135.f - kBorderSlack && x > -visual_field) return Step::LEFT;
  return Step::NONE;
}
