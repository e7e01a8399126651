#pragma once

#include <cstdint>
#include <string>

#include "framework/Coordinates.h"

// The driller's arithmetic, kept apart from its scene object: skills, bonuses, revive,
// the golden rush's top-up and the gauge texts.
class DrillerRules {
 public:
  struct Load {
    int32_t oil = 0;
    int32_t weight = 0;
    int32_t game_weight = 0;
    bool operator==(const Load&) const = default;
  };

  static bool HasBlastSkill(int role) { return role == 3 || role == 5; }
  static bool HasStartBonus(int role) { return role == 4 || role == 5; }

  // Start-of-dig bonus with the drawn k (3..8): each of oil and capacity grows by k tenths.
  static Load StartBonus(Load load, int k);
  // Sprint length for the dig's starting oil.
  static int32_t HalfLength(int32_t oil);
  // Revive: half of the dig's starting oil and capacity.
  static Load Revive(int32_t game_oil, int32_t game_weight);
  // Golden rush: at least 10 capacity (the total grows by what is added) and 10 oil.
  static Load RushTopUp(Load load);
  // The cell a blast aims at, for the 1..100 draw r (fired only when r <= 30) and the
  // step's direction (1 down, 2 left, 3 right) from the driller's new cell c.
  static Pebblekit::Coordinates BlastTarget(int dir, Pebblekit::Coordinates c, int r, int visual_field);
  static constexpr int kBlastChance = 30;
  // The step that leaves exactly 7 oil makes a driller of line-length level 10 or more lucky.
  static bool MakesLucky(int line_length_level, int32_t oil) { return line_length_level >= 10 && oil == 7; }
  // Oil under a fifth of the dig's starting oil warns the player.
  static bool OilLow(int32_t oil, int32_t game_oil) { return oil * 5 < game_oil; }
  // Used capacity over total capacity.
  static std::string WeightText(int32_t current_weight, int32_t game_weight);
  // Rare finds that set off a golden rush.
  static constexpr int kGoldenRushCount = 8;
};
