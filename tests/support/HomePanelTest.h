#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "support/HomeBoot.h"
#include "support/OverlayBoot.h"

namespace support {

// A test of a screen opened from the home screen: the real game booted headless past the
// tutorial to the home screen, its profile shaped before that first shows, and the ways a
// player opens a panel from there and leaves it.
class HomePanelTest : public ::testing::Test {
 protected:
  // Boots to the title, takes the tutorial as done, runs prepare on the loaded profile (which may
  // undo that) and shows the home screen. A game already running goes first: one at a time.
  void Home(const std::function<void()>& prepare = {}, HomeBoot::Options options = {});

  // Taps the node at a path below panel `from`, then frames until `panel` is the current one and
  // `settle` seconds more for it to open. Its component, or null after a test failure.
  template <typename P>
  P* Open(const std::string& from, const std::string& button, const std::string& panel, int max_frames = 30,
          float settle = 0.25f) {
    EXPECT_TRUE(s->Tap(from, button)) << from << " " << button;
    return Await<P>(panel, max_frames, settle);
  }
  // Frames until `panel` is the current one (one the home screen opens by itself), then
  // `settle` seconds more. Its component, or null after a test failure.
  template <typename P>
  P* Await(const std::string& panel, int max_frames = 60, float settle = 0.25f) {
    const bool up = s->StepUntil([this, &panel] { return s->Current() == panel; }, max_frames);
    EXPECT_TRUE(up) << panel << " did not open";
    if (!up) return nullptr;
    s->Seconds(settle);
    engine::Node* n = s->Find(panel, "");
    P* p = n ? n->GetComponent<P>() : nullptr;
    EXPECT_NE(p, nullptr) << panel;
    return p;
  }
  // Taps a home-screen button, then frames until `panel` is current and takes input again: its
  // opening over, its gate open, the navigator's mask gone. False after max_frames.
  bool Enter(const std::string& home_button, const std::string& panel, int max_frames = 120);
  // The panel is current and takes input.
  bool Ready(const std::string& panel) const;
  // Frames until `to` is current and the panel's node no longer shows. False after max_frames.
  bool Left(const engine::Node* panel, const std::string& to, int max_frames = 60);

  void Step(int frames = 1) { s->Step(frames); }
  void Seconds(float seconds) { s->Seconds(seconds); }
  // How many times the game wrote the analytics event.
  int Count(const std::string& event) const;
  // How many times a sound was played: by its clip's name, or by its name below its folder.
  static int PlayedCount(const std::string& name);

  // The game; boot is its HomeBoot.
  std::unique_ptr<OverlayBoot> s;
  HomeBoot* boot = nullptr;
};

}  // namespace support
