#pragma once

#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
namespace Pebblekit {
class PanelObserver;
}

// Larger text on the side screens (options, album, shop, statistics and the pop-ups), where the
// layout has room: a shown label grows by kGrowth, or else by kSmallGrowth, only when it still
// fits its rectangle at that size and nothing else drawn crosses the glyphs there; the home and
// in-game screens keep their sizes.
class LargeText {
 public:
  static constexpr float kGrowth = 1.2f;
  static constexpr float kSmallGrowth = 1.1f;

  // Has every side screen follow the option each time it is shown, once wired to the navigator.
  static Pebblekit::PanelObserver& Follower();
  // Sets every text under the panel to its own size, or the larger one where it fits.
  static void Apply(engine::Node* panel, bool on);
  static bool IsSideScreen(const std::string& panel);
  // Whether the text, at this font size, fits the width and height of its rectangle.
  static bool Fits(const engine::Text& text, float size);
  // Width and height of the text's wrapped glyphs at this font size, canvas units; none without
  // a rectangle or a font.
  static std::optional<engine::Vec2> Measure(const engine::Text& text, float size);
};
