#pragma once

#include "engine/Math.h"

namespace engine {
class Node;
}  // namespace engine

// Colour-blind-safe items on the screens that show item pictures (album, results): the golden
// form of an item differs from the plain one only by its colours there, so with the option on
// it also carries the dig's golden mark, a black star edged in white that reads in greyscale.
class ItemCues {
 public:
  static constexpr const char* kMarkName = "golden_mark";

  // Shows the mark on host, centred at `at` (canvas units from host's pivot) with the given
  // side, when the option is on and the item is golden; hides it otherwise. The mark is made
  // on first show, so with the option off the tree stays as it was.
  static void GoldenMark(engine::Node* host, bool golden, engine::Vec2 at, float side);
};
