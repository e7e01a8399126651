#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework/HostObject.h"

namespace engine {
class App;
}

// The desktop stand-in for the tools plug-in: the splash image drawn over every frame until it is
// hidden, and for vibration a short window shake (nothing when there is no window) and a rumble
// of any connected gamepad.
class DesktopTools : public Pebblekit::HostObject {
 public:
  // app: the window and its splash; null when there is neither (tests). rumble: the gamepads'.
  explicit DesktopTools(engine::App* app, std::function<void(int ms)> rumble = {})
      : app_(app), rumble_(std::move(rumble)) {}

  // "OnInit", "ShowSplash" (image file name), "HideSplash", "Shake" (32-bit time); others throw.
  void Call(const std::string& method, const Pebblekit::HostArgs& args) override;

  static int shakes() { return shakes_; }
  static bool splashShown() { return splash_; }

 private:
  void Shake(int ms);

  engine::App* app_;
  std::function<void(int ms)> rumble_;
  static inline int shakes_ = 0;
  static inline bool splash_ = false;
};
