#pragma once

#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace engine {

// One running routine and what it waits for. Nested routines share their parent's task.
struct RoutineTask : std::enable_shared_from_this<RoutineTask> {
  // EXTERNAL: resumed by what it waits for (World::ResumeNow), never by the scheduler, which
  // only asks `until` each frame whether that is gone (and then ends the routine).
  enum class Kind { NONE, WAIT, WAIT_REALTIME, NEXT_FRAME, END_OF_FRAME, UNTIL, EXTERNAL };

  World* world = nullptr;
  Node* owner_raw = nullptr;
  Ref<Node> owner;
  Component* by_raw = nullptr;
  Ref<Component> by;
  coroutine_handle<Routine::promise_type> root;
  coroutine_handle<> leaf;
  // Set by a coroutine that hands over (to a routine it awaits, or back to its awaiter).
  coroutine_handle<> next;
  Kind kind = Kind::NONE;
  double resume_at = 0;
  long long since_frame = 0;
  std::function<bool()> until;
  bool stopped = false;
  bool running = false;

  ~RoutineTask();
  bool finished() const { return stopped || !root || root.done(); }
  // Resumes the leaf, then whatever each coroutine hands over to, until one waits.
  void Resume();
  // Hands over to h once the running coroutine has suspended (resumes it at once outside a task).
  static void HandOver(coroutine_handle<> h);
  // The task being resumed right now, so awaiters know whom they belong to.
  static RoutineTask*& Current();
};

}  // namespace engine
