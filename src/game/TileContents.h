#pragma once

#include <cstdint>
#include <vector>

#include "data/ItemIds.h"

// The chance rules of what a fresh tile buries, apart from the tile object itself.
class TileContents {
 public:
  enum class Bury { NOTHING, ITEM, GARBAGE };

  // a: the 1..100 draw, already raised by 10 for a lucky driller.
  static Bury ChooseBury(int a, int garbage_threshold);
  // b: the 1..100 draw; luck lowers it by 20 before the comparison.
  static bool IsRare(int b, bool lucky, int rare_probability);
  // Position drawn in an item list: the last entry is never drawn, a single entry always is.
  // -1 for an empty list. Draws only when there is a choice.
  static int DrawListIndex(const std::vector<int32_t>& list);

  static constexpr int kItemFrom = 56;
  static constexpr int kLuckBonus = 10;
  static constexpr int kRareLuckBonus = 20;
  static constexpr int32_t kRareOffset = ItemIds::kRareOffset;
};
