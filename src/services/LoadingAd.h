#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace engine {
class Text;
}

// The waiting overlay "UIManager/loading" shown while a rewarded video is pending. It counts down
// in game time, so it stands still while the game is paused, and fails the request at the end.
class LoadingAd : public engine::Component {
 public:
  int32_t second = 0;
  engine::Text* text = nullptr;

  static constexpr int32_t kSeconds = 8;
  static constexpr float kGrace = 0.5f;
  // Below the overlay's node.
  static constexpr const char* kCountPath = "panel/count";

  void Awake() override;
  // Each show restarts the countdown.
  void OnEnable() override;
  // Hides the overlay, which stops the countdown.
  void CloseLoading();

 private:
  engine::Routine JISHI();
  void Show();
};
