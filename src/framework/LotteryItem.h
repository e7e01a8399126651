#pragma once

#include <cstdint>

namespace Pebblekit {

// One sector of a weighted wheel: [min, max] is its share of the summed weights.
struct LotteryItem {
  int32_t id = 0;       // position in the list
  int32_t min = 0;      // sum of the weights before it
  int32_t max = 0;      // min plus its own weight
  int32_t item_id = 0;  // the prize

  constexpr bool operator==(const LotteryItem&) const = default;
};

}  // namespace Pebblekit
