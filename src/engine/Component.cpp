#include "engine/Component.h"

#include "engine/World.h"

namespace engine {

Component::~Component() { *alive_ = false; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!node_ || !node_->activeInHierarchy() || destroyed_) return;
  if (on && !live_) {
    live_ = true;
    OnEnable();
  } else if (!on && live_) {
    live_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartCoroutine(Routine r) { return StartRoutine(node_, std::move(r)); }

void Component::StopCoroutine(RoutineHandle& h) { h.Stop(); }

void Component::StopAllCoroutines() {
  if (node_ && node_->world()) node_->world()->StopRoutines(node_);
}

RoutineHandle Component::Invoke(float seconds, std::function<void()> fn) {
  return engine::Invoke(node_, seconds, std::move(fn));
}

void Component::Destroy(Component* c) {
  if (c == nullptr || c->destroyed_) return;
  c->destroyed_ = true;
  if (c->node_ && c->node_->world()) {
    c->node_->world()->ScheduleDestroy(c);
    return;
  }
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
}

}  // namespace engine
