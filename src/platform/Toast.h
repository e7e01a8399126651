#pragma once

#include <string>

#include "engine/Component.h"

// A short message near the top of the window that fades out by itself (real time, so a
// paused game still shows it).
class Toast : public engine::Component {
 public:
  static constexpr float kSeconds = 2.f;
  // Layout units from the top of the screen to the top of the message.
  static constexpr float kFromTop = 200.f;
  static Toast* Show(const std::string& text);

  void Start() override;

 private:
  engine::Routine Life();
};
