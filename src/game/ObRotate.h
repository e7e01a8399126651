#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// Keeps its node turning clockwise on screen.
class ObRotate : public engine::Component {
 public:
  engine::Vec3 speed{};
  void Start() override;
  void Update() override;
};
