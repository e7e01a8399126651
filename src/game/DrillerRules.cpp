/*
 * Plain integer arithmetic on oil and capacity: the methods keep no state between calls, and
 * fractions are dropped toward zero.
 */
#include "game/DrillerRules.h"

#include <cstdint>

namespace {
// The product is formed in 64 bits so it cannot overflow before the division; a value of 25 with k
// 3 gives 75 / 10 = 7.
int32_t Tenths(int32_t value, int k) { return static_cast<int32_t>(static_cast<int64_t>(k) * value / 10); }
}  // namespace

DrillerRules::Load DrillerRules::StartBonus(Load load, int k) {
  load.oil += Tenths(load.oil, k);
  load.weight += Tenths(load.weight, k);
  return load;
}

int32_t DrillerRules::HalfLength(int32_t oil) { return static_cast<int32_t>(oil * 0.66); }

DrillerRules::Load DrillerRules::Revive(int32_t game_oil, int32_t game_weight) {
  return {static_cast<int32_t>(game_oil * 0.5), static_cast<int32_t>(game_weight * 0.5), game_weight};
}

DrillerRules::Load DrillerRules::RushTopUp(Load load) {
  // Both fields rise by the same amount, so the used capacity is unchanged: weight 4 of 20 becomes
  // 10 of 26, with 16 used either way.
  if (load.weight <= 9) {
    load.game_weight += 10 - load.weight;
    load.weight = 10;
  }
  if (load.oil <= 9) load.oil = 10;
  return load;
}

Pebblekit::Coordinates DrillerRules::BlastTarget(int dir, Pebblekit::Coordinates c, int r, int visual_field) {
  switch (dir) {
    case 1:
      return r >= 16 && c.x < visual_field ? Pebblekit::Coordinates(c.x + 1, c.y) : Pebblekit::Coordinates(c.x - 1, c.y);
    case 3:
      return visual_field == 2 && c.x == 1 ? Pebblekit::Coordinates(2, c.y) : Pebblekit::Coordinates(c.x, c.y - 1);
    default:
      return visual_field == 2 && c.x == -1 ? Pebblekit::Coordinates(-2, c.y) : Pebblekit::Coordinates(c.x, c.y - 1);
  }
}

std::string DrillerRules::WeightText(int32_t current_weight, int32_t game_weight) {
  return std::to_string(game_weight - current_weight) + "/" + std::to_string(game_weight);
}
