#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
}

// Straight timed changes of a node, with the default out-quad ease, as routine steps:
// `auto move = Motion::Move(node, to, 0.3f); co_await move;` resumes in the frame the node
// arrives. A node that goes away mid-way ends the step early. Pass named handles: a temporary
// with a destructor inside a co_await expression is not safe with GCC 12.
class Motion {
 public:
  static float OutQuad(float t) { return 1.f - (1.f - t) * (1.f - t); }

  // World position.
  static engine::Routine Move(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  static engine::Routine LocalMove(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  // Under reduced motion these two hold the start value and land on the last frame.
  static engine::Routine Scale(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  static engine::Routine CameraSize(engine::Ref<engine::Camera> camera, float to, float seconds);

  // Runs one of the above on its own, owned by owner, and calls done on arrival.
  static void Start(engine::Node* owner, engine::Routine step, std::function<void()> done = {});
};
