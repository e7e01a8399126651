#pragma once

#include <string>

#include "engine/Component.h"

// A short message at the bottom of the window that fades out by itself (real time, so a
// paused game still shows it).
class Toast : public engine::Component {
 public:
  static constexpr float kSeconds = 2.f;
  static Toast* Show(const std::string& text);

  void Start() override;

 private:
  engine::Routine Life();
};
