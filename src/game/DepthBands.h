#pragma once

#include <string>

// The depth tables of the ground and the driller: which tiles a new row is made of, which
// dust and stone effect a row uses, which outline colour an item gets, and the probability
// index of a row.
class DepthBands {
 public:
  // Tile kinds drawn from min to max − 1, and the row's hardness.
  struct RowSpec {
    int min = 0;
    int max = 0;
    int hp = 0;
    bool operator==(const RowSpec&) const = default;
  };
  // The row about to be made (0-based) by OnCreateGround.
  static RowSpec RowFor(int row);

  // Dust material index and breaking-stone effect of the driller's cell row.
  struct ParticleSpec {
    int material = 0;
    std::string stone_particle;
    bool operator==(const ParticleSpec&) const = default;
  };
  static ParticleSpec ParticleFor(int y);

  // 1 to 5: which of the ground manager's outline colours an item at this depth index gets.
  static int OutlineColorIndex(int index);

  // Probability index of a row once current_index counts it: capped at the table's last row.
  static int ProbabilityIndex(int current_index, int probability_rows);
};
