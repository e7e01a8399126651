/*
 * Adds up the worth of the tiles beside and below a cell, then picks the richer side and weighs it
 * against going down.
 */
#include "game/AutoPilot.h"

#include "engine/Random.h"

AutoPilot::Sums AutoPilot::Measure(int x, int y, int visual_field, const Lookup& cell) {
  Sums s;
  for (int cx = x - 1; cx >= -visual_field; --cx) {
    const Cell c = cell(cx, y);
    if (!c.has_tile) break;
    s.left += c.value.value_or(0);
  }
  for (int cx = x + 1; cx <= visual_field; ++cx) {
    const Cell c = cell(cx, y);
    if (!c.has_tile) break;
    s.right += c.value.value_or(0);
  }
  // An empty tile ends this sum, whereas the row scans count it as zero and go on.
  for (int cy = y + 1; cy <= y + 3; ++cy) {
    const Cell c = cell(x, cy);
    if (!c.has_tile || !c.value) break;
    s.down += *c.value;
  }
  return s;
}

AutoPilot::Dir AutoPilot::Choose(const Sums& s) {
  if (s.left == s.right && s.left <= 0) return DOWN;
  Dir side;
  if (s.left == s.right)
    side = engine::Random::Range(1, 2) == 1 ? DOWN : LEFT;
  else if (s.left > s.right)
    side = s.left > 0 ? LEFT : DOWN;
  else
    side = s.right > 0 ? RIGHT : DOWN;
  if (side == DOWN) return DOWN;
  const int64_t along = side == LEFT ? s.left : s.right;
  // Left 5, right 3 and down 7 give DOWN; with down 4 they give LEFT.
  if (s.down > along) return DOWN;
  if (s.down < along) return side;
  return engine::Random::Range(1, 100) <= 50 ? side : DOWN;
}
