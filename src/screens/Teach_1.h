#pragma once

#include "engine/Component.h"

namespace engine {
class Button;
}

// The first tutorial hint on the in-game screen. Once the dig start has made its button
// clickable, any touch anywhere finishes the tutorial step and puts the hint away; so does
// Enter, Space or Esc (a gamepad's A and B arrive as Enter and Esc), at the same gate.
class Teach_1 : public engine::Component {
 public:
  engine::Button* button = nullptr;

  // Takes the button on its own node.
  void Start() override;
  void Update() override;
};
