/*
 * Drives coroutine routines inside tasks. Resume continues a task from its innermost suspended
 * coroutine, and the timing awaiters record on the current task what it waits for. Routines that
 * await one another pass control through HandOver, which leaves the next coroutine in the task for
 * Resume's loop, so nesting does not deepen the stack. The awaiters need RoutineTask::Current() to
 * be set while a coroutine runs.
 */
#include "engine/Routine.h"

#include "engine/Log.h"
#include "engine/RoutineTask.h"
#include "engine/World.h"

namespace engine {

RoutineTask*& RoutineTask::Current() {
  static thread_local RoutineTask* current = nullptr;
  return current;
}

RoutineTask::~RoutineTask() {
  // Destroying the root frame also destroys the awaited Routine objects it holds, and their
  // destructors free the nested frames in turn.
  if (root) root.destroy();
}

void RoutineTask::Resume() {
  coroutine_handle<> h = leaf;
  // When A awaits B, A suspends with next = B and the loop resumes B; B's end sets next = A, and A
  // goes on. A timed wait leaves next empty, which ends the loop.
  while (h) {
    next = {};
    h.resume();
    h = std::exchange(next, {});
  }
}

// Never inlined into a coroutine: there clang would make the resume below a tail call.
[[gnu::noinline]] void RoutineTask::HandOver(coroutine_handle<> h) {
  if (RoutineTask* t = Current())
    t->next = h;
  else
    h.resume();
}

void Routine::promise_type::FinalAwaiter::await_suspend(coroutine_handle<promise_type> h) noexcept {
  if (auto c = h.promise().continuation) RoutineTask::HandOver(c);
}

void Routine::promise_type::unhandled_exception() { error = std::current_exception(); }

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(coroutine_handle<> parent) noexcept {
  handle_.promise().continuation = parent;
  RoutineTask::HandOver(handle_);
}

bool RoutineHandle::running() const {
  auto t = task_.lock();
  return t && !t->finished();
}

void RoutineHandle::Stop() {
  if (auto t = task_.lock()) t->stopped = true;
}

namespace {
RoutineTask* Awaiting(coroutine_handle<> h) {
  RoutineTask* t = RoutineTask::Current();
  if (t == nullptr) {
    Log::Error("a routine awaited outside the scheduler; it will never resume");
    return nullptr;
  }
  // The innermost coroutine is stored, so the next Resume goes straight to it rather than to the
  // root.
  t->leaf = h;
  t->since_frame = t->world->time().frameCount;
  return t;
}
}  // namespace

void WaitAwaiter::await_suspend(coroutine_handle<> h) {
  if (RoutineTask* t = Awaiting(h)) {
    t->kind = realtime ? RoutineTask::Kind::WAIT_REALTIME : RoutineTask::Kind::WAIT;
    t->resume_at = (realtime ? t->world->time().unscaledTime : t->world->time().time) + seconds;
  }
}

void FrameAwaiter::await_suspend(coroutine_handle<> h) {
  if (RoutineTask* t = Awaiting(h))
    t->kind = end_of_frame ? RoutineTask::Kind::END_OF_FRAME : RoutineTask::Kind::NEXT_FRAME;
}

void UntilAwaiter::await_suspend(coroutine_handle<> h) {
  if (RoutineTask* t = Awaiting(h)) {
    t->kind = RoutineTask::Kind::UNTIL;
    t->until = std::move(predicate);
  }
}

RoutineHandle StartRoutine(Node* owner, Routine r) {
  World* w = owner && owner->world() ? owner->world() : World::Current();
  if (w == nullptr) {
    Log::Error("StartRoutine with no world");
    return {};
  }
  return w->StartRoutine(owner, std::move(r));
}

namespace {
// fn is taken by value so that it lives in the coroutine frame until the wait is over.
Routine DelayedCall(float seconds, std::function<void()> fn) {
  co_await Wait(seconds);
  fn();
}
}  // namespace

RoutineHandle Invoke(Node* owner, float seconds, std::function<void()> fn) {
  return StartRoutine(owner, DelayedCall(seconds, std::move(fn)));
}

}  // namespace engine
