#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/LayoutCheck.h"
#include "support/OverlayBoot.h"

namespace support {

// One stop of a tour of every screen and overlay of the real game: how a player gets there
// from a fresh start, and the moment it is settled enough to be looked at.
struct ScreenVisit {
  std::string name;
  // Shapes the profile once it is loaded, before the home screen first shows.
  std::function<void()> prepare;
  // From the title (profile prepared) to the screen, settled; false when it did not come up.
  std::function<bool(OverlayBoot&)> open;
  HomeBoot::Options options;
};

// Every screen, overlay and hint of the game, each in the state that shows the most of it.
const std::vector<ScreenVisit>& ScreenTour();

// Boots the real game headless for the aspect's window, runs the visit's prepare and then
// extra_prepare (a language, an option) and opens the screen. Null when any step failed.
std::unique_ptr<OverlayBoot> VisitScreen(const ScreenVisit& visit, const Aspect& aspect,
                                         const std::function<void()>& extra_prepare = {});

}  // namespace support
