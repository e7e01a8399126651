#pragma once

#include <cstdint>

// Item ids by range (an item template is named by its id in decimal): the cash item, the
// treasure box, garbage, normal items from kFirstNormal (row n of the resource table is item
// kFirstNormal + n) and their rare forms kRareOffset above them.
struct ItemIds {
  static constexpr int32_t kCash = 1;
  static constexpr int32_t kBox = 2;
  static constexpr int32_t kFirstGarbage = 101;
  static constexpr int32_t kLastGarbage = 103;
  static constexpr int32_t kFirstNormal = 1001;
  static constexpr int32_t kRareOffset = 9000;
  static constexpr int32_t kFirstRare = kFirstNormal + kRareOffset;

  static constexpr bool IsRare(int32_t id) { return id >= kFirstRare; }
  // The normal item a rare one is the rare form of.
  static constexpr int32_t NormalOf(int32_t rare_id) { return rare_id - kRareOffset; }
};
