#pragma once

#include <functional>

#include "engine/Math.h"

namespace engine {
class Node;
}

namespace support {

class HomeBoot;

// Below the robot and above the tracks: nothing of the home screen there takes the pointer.
constexpr engine::Vec2 kHomeFreeArea{540, 880};

// Active in the hierarchy (null is not shown).
bool Shown(const engine::Node* n);

// A dig the way a player makes one: a tap on the home screen's free area, "down" held on the
// keyboard for the whole dig, then the box closed if one was found. Each frame while the revive
// offer is on screen, on_revive runs first; without one, the offer is declined by a tap on its
// close button. True once the results' count-up has started.
bool DigToResults(HomeBoot& boot, const std::function<void()>& on_revive = nullptr);
// The same from a dig already under way.
bool SteerToResults(HomeBoot& boot, const std::function<void()>& on_revive = nullptr);

// Waits for the final collect offer, taps the plain collect and waits until the home screen
// is back and takes taps.
bool CollectAndGoHome(HomeBoot& boot);

}  // namespace support
