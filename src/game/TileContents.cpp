/*
 * Turns draws into outcomes for TileData, which makes the 1..100 draws itself.
 */
#include "game/TileContents.h"

#include "engine/Random.h"

TileContents::Bury TileContents::ChooseBury(int a, int garbage_threshold) {
  if (a >= kItemFrom) return Bury::ITEM;
  if (a <= garbage_threshold) return Bury::GARBAGE;
  return Bury::NOTHING;
}

// With rare_probability 5, a plain draw passes at 1..5 and a lucky one at 1..25.
bool TileContents::IsRare(int b, bool lucky, int rare_probability) {
  return (lucky ? b - kRareLuckBonus : b) <= rare_probability;
}

int TileContents::DrawListIndex(const std::vector<int32_t>& list) {
  if (list.empty()) return -1;
  if (list.size() <= 2) return 0;
  return engine::Random::Range(0, static_cast<int>(list.size()) - 2);
}
