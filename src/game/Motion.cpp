#include "game/Motion.h"

#include "engine/Camera.h"
#include "engine/Time.h"

namespace {
// Frame steps of 1/60 s add up to a hair under the round number they should reach.
constexpr float kSlack = 1e-4f;

engine::Routine Then(engine::Routine step, std::function<void()> done) {
  co_await std::move(step);
  if (done) done();
}
}  // namespace

engine::Routine Motion::Over(engine::Ref<engine::Node> alive, float seconds, std::function<void(float)> apply) {
  float t = 0;
  while (t < seconds - kSlack) {
    co_await engine::NextFrame();
    if (!alive) co_return;
    t += engine::Time::deltaTime();
    apply(OutQuad(t >= seconds - kSlack ? 1.f : t / seconds));
  }
  if (seconds <= kSlack && alive) apply(1.f);
}

engine::Routine Motion::Move(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  const engine::Vec3 from = node->position();
  co_await Over(node, seconds, [node, from, to](float k) { node->SetPosition(engine::Lerp(from, to, k)); });
}

engine::Routine Motion::LocalMove(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  const engine::Vec3 from = node->localPosition();
  co_await Over(node, seconds, [node, from, to](float k) { node->SetLocalPosition(engine::Lerp(from, to, k)); });
}

engine::Routine Motion::Scale(engine::Ref<engine::Node> node, engine::Vec3 to, float seconds) {
  if (!node) co_return;
  const engine::Vec3 from = node->localScale();
  co_await Over(node, seconds, [node, from, to](float k) { node->SetLocalScale(engine::Lerp(from, to, k)); });
}

engine::Routine Motion::CameraSize(engine::Ref<engine::Camera> camera, float to, float seconds) {
  if (!camera) co_return;
  const float from = camera->orthographicSize;
  co_await Over(camera->node(), seconds, [camera, from, to](float k) {
    if (camera) camera->orthographicSize = engine::Lerp(from, to, k);
  });
}

void Motion::Start(engine::Node* owner, engine::Routine step, std::function<void()> done) {
  engine::StartRoutine(owner, Then(std::move(step), std::move(done)));
}
