#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/World.h"

namespace engine {
struct WindowPlacement;
}

// The music and effects volumes on the desktop: [ and ] step the music down and up, - and =
// (or the keypad's - and +) the effects; a toast says where each now is. Both are kept with the
// window settings. The sound switch (M, the options) still silences both.
class DesktopVolume {
 public:
  explicit DesktopVolume(engine::World& world);
  ~DesktopVolume();
  DesktopVolume(const DesktopVolume&) = delete;
  DesktopVolume& operator=(const DesktopVolume&) = delete;

  static constexpr float kStep = 0.1f;
  // The saved volumes into the audio layer; a missing one keeps its default.
  static void Restore(const engine::WindowPlacement& saved);

 private:
  void Tick();
  // One toast at a time: a run of presses updates it rather than stacking new ones on it.
  void Say(const std::string& text);

  engine::World& world_;
  engine::Ref<engine::Node> toast_;
  int hook_ = 0;
};
