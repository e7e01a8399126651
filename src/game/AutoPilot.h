#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The automatic descent's choice of the next step from the worth of the tiles around the
// driller: the row to either side up to the reach, and three cells straight down.
class AutoPilot {
 public:
  enum Dir { DOWN = 1, LEFT = 2, RIGHT = 3 };

  struct Cell {
    bool has_tile = false;
    // Worth of the buried item; none when the tile is empty or its item has no worth row.
    std::optional<int32_t> value;
  };
  using Lookup = std::function<Cell(int x, int y)>;

  struct Sums {
    int64_t left = 0, right = 0, down = 0;
  };
  static Sums Measure(int x, int y, int visual_field, const Lookup& cell);
  // Draws from engine::Random where the sums tie.
  static Dir Choose(const Sums& sums);
};
