#pragma once

#include <string>

#include "support/GameBoot.h"

class GamePanel;
namespace engine {
class Button;
class Node;
}  // namespace engine

namespace support {

// The real game scene booted headless and taken past the title to the home screen, ready to
// open the in-game screen the way the home screen does.
class DigScreens {
 public:
  explicit DigScreens(AdsNetwork::Mode ads = AdsNetwork::Mode::FILL);

  Harness& h() { return boot.h(); }
  // Boot, then the title's start button and the camera drop, until "StartPanel" is current.
  bool ToHome(int max_frames = 1200);
  // Opens "GamePanel" with the cross-fade; the panel once it exists.
  GamePanel* OpenGamePanel();
  GamePanel* panel() const;
  // A node below the in-game screen, or null.
  engine::Node* Find(const std::string& path) const;
  // Clicks the button at a path below the in-game screen; false when it is not there or not interactable.
  bool Click(const std::string& path);
  bool IsCurrent(const std::string& name) const;

  template <typename Pred>
  bool StepUntil(Pred pred, int max_frames) {
    return boot.StepUntil(pred, max_frames);
  }
  void Seconds(float s) { h().StepSeconds(s); }

  GameBoot boot;
};

}  // namespace support
