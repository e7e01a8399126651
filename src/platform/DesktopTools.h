#pragma once

#include <string>

#include "framework/HostObject.h"

namespace engine {
class App;
}

// The desktop stand-in for the tools plug-in: the splash image drawn over every frame until it is
// hidden, and a short window shake for vibration (nothing when there is no window).
class DesktopTools : public Pebblekit::HostObject {
 public:
  // app: the window and its splash; null when there is neither (tests).
  explicit DesktopTools(engine::App* app) : app_(app) {}

  // "OnInit", "ShowSplash" (image file name), "HideSplash", "Shake" (32-bit time); others throw.
  void Call(const std::string& method, const Pebblekit::HostArgs& args) override;

  static int shakes() { return shakes_; }
  static bool splashShown() { return splash_; }

 private:
  void Shake(int ms);

  engine::App* app_;
  static inline int shakes_ = 0;
  static inline bool splash_ = false;
};
