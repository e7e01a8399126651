/*
 * Runs a component's enable, routine and destroy steps. The live_ flag pairs each OnEnable with
 * one OnDisable, and frame-bound work is handed to the node's world.
 */
#include "engine/Component.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

Component::~Component() {
  *alive_ = false;
  World::TreeChanged();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World::TreeChanged();
  // On an inactive node only the flag changes; no hook runs here.
  if (!node_ || !node_->activeInHierarchy() || destroyed_) return;
  if (on && !live_) {
    // Set before the hook, so an OnEnable that disables its own component still gets the matching
    // OnDisable.
    live_ = true;
    OnEnable();
  } else if (!on && live_) {
    live_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartCoroutine(Routine r) {
  World* w = node_ && node_->world() ? node_->world() : nullptr;
  if (w == nullptr) {
    Log::Error("routine not started: component is not in a world");
    return {};
  }
  // Tied to this component too: its routines usually touch it, and it may go before the node.
  return w->StartRoutine(node_, std::move(r), this);
}

void Component::StopCoroutine(RoutineHandle& h) { h.Stop(); }

void Component::StopAllCoroutines() {
  if (node_ && node_->world()) node_->world()->StopRoutines(node_);
}

namespace {
// Both parameters are taken by value, so they live in the coroutine through the wait.
Routine DelayedCall(float seconds, std::function<void()> fn) {
  co_await Wait(seconds);
  fn();
}
}  // namespace

RoutineHandle Component::Invoke(float seconds, std::function<void()> fn) {
  return StartCoroutine(DelayedCall(seconds, std::move(fn)));
}

void Component::Destroy(Component* c) {
  if (c == nullptr || c->destroyed_) return;
  c->destroyed_ = true;
  World::TreeChanged();
  if (c->node_ && c->node_->world()) {
    c->node_->world()->ScheduleDestroy(c);
    return;
  }
  // Without a world nothing can be scheduled, so OnDisable runs at once.
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
}

}  // namespace engine
