#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
}

// Straight timed changes of a node, with the default out-quad ease, as routine steps:
// `co_await Motion::Move(node, to, 0.3f);` resumes in the frame the node arrives. A node that
// goes away mid-way ends the step early.
class Motion {
 public:
  static float OutQuad(float t) { return 1.f - (1.f - t) * (1.f - t); }

  // World position.
  static engine::Routine Move(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  static engine::Routine LocalMove(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  static engine::Routine Scale(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds);
  static engine::Routine CameraSize(engine::Ref<engine::Camera> camera, float to, float seconds);

  // Runs one of the above on its own, owned by owner, and calls done on arrival.
  static void Start(engine::Node* owner, engine::Routine step, std::function<void()> done = {});

 private:
  // Calls apply(k) with the eased fraction each frame until seconds have passed.
  static engine::Routine Over(engine::Ref<engine::Node> alive, float seconds, std::function<void(float)> apply);
};
