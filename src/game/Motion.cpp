/*
 * Moves, scales or zooms over time by stepping once a frame from the value read at the start to
 * the target. Each routine checks its handle again after every wait, since the object can go away
 * in between, and finally writes the exact target. Start wraps such a routine so that a callback
 * follows it.
 */
#include "game/Motion.h"

#include "engine/render/Camera.h"
#include "engine/Time.h"
#include "engine/Tween.h"

// Every routine here waits only on trivially destructible awaitables and takes its node by
// value: temporaries with destructors inside a co_await expression are not safe with GCC 12.
namespace {
// Frame steps of 1/60 s add up to a hair under the round number they should reach.
constexpr float kSlack = 1e-4f;

// Halfway through, 0.15 of 0.3 s, this gives 0.75. Times at or past the end count as 1, because
// OutQuad would turn back beyond it.
float Eased(float t, float seconds) { return Motion::OutQuad(t >= seconds - kSlack ? 1.f : t / seconds); }

engine::Routine Then(engine::Routine step, std::function<void()> done) {
  co_await step;
  // Also reached when the step ended early because its node was gone, so done must not count on
  // the node.
  if (done) done();
}
}  // namespace

engine::Routine Motion::Move(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  const engine::Vec3 from = node->position();
  // With zero seconds the loop is skipped and the node lands at once, without waiting a frame.
  for (float t = 0; t < seconds - kSlack;) {
    co_await engine::NextFrame();
    if (!node) co_return;
    t += engine::Time::deltaTime();
    node->SetPosition(engine::Lerp(from, to, Eased(t, seconds)));
  }
  node->SetPosition(to);
}

engine::Routine Motion::LocalMove(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  // Local values let the node keep following a parent that moves meanwhile.
  const engine::Vec3 from = node->localPosition();
  for (float t = 0; t < seconds - kSlack;) {
    co_await engine::NextFrame();
    if (!node) co_return;
    t += engine::Time::deltaTime();
    node->SetLocalPosition(engine::Lerp(from, to, Eased(t, seconds)));
  }
  node->SetLocalPosition(to);
}

engine::Routine Motion::Scale(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  const engine::Vec3 from = node->localScale();
  for (float t = 0; t < seconds - kSlack;) {
    co_await engine::NextFrame();
    if (!node) co_return;
    t += engine::Time::deltaTime();
    // Time is counted either way, so the step lasts equally long under reduced motion.
    if (!engine::Tween::calm()) node->SetLocalScale(engine::Lerp(from, to, Eased(t, seconds)));
  }
  node->SetLocalScale(to);
}

engine::Routine Motion::CameraSize(engine::Ref<engine::Camera> camera, float to, float seconds) {
  if (!camera) co_return;
  const float from = camera->orthographicSize;
  for (float t = 0; t < seconds - kSlack;) {
    co_await engine::NextFrame();
    if (!camera) co_return;
    t += engine::Time::deltaTime();
    if (!engine::Tween::calm()) camera->orthographicSize = engine::Lerp(from, to, Eased(t, seconds));
  }
  camera->orthographicSize = to;
}

void Motion::Start(engine::Node* owner, engine::Routine step, std::function<void()> done) {
  engine::StartRoutine(owner, Then(std::move(step), std::move(done)));
}
