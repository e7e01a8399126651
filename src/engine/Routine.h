#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

class Node;
class World;
struct RoutineTask;

// A timed routine: a C++20 coroutine that waits with co_await Wait(s), NextFrame(),
// EndOfFrame(), Until(pred), or another Routine (which runs to its end first).
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    coroutine_handle<> continuation;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(coroutine_handle<promise_type>::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  bool done() const { return !handle_ || handle_.done(); }
  coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

  // Awaiting a routine from another runs it inside the same task. Neither this nor the final
  // awaiter transfers control by returning a handle: that needs tail calls, which some
  // WebAssembly engines refuse; the task's loop resumes the next coroutine instead.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(coroutine_handle<> parent) noexcept;
  // A failure inside the awaited routine surfaces in the one that awaited it.
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  coroutine_handle<promise_type> handle_;
};

// Weak: stopping or asking a finished routine is harmless.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : task_(std::move(t)) {}
  bool running() const;
  void Stop();

 private:
  std::weak_ptr<RoutineTask> task_;
};

// Awaitables. Wait counts game time (scaled: it stands still at time scale 0).
struct WaitAwaiter {
  float seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct FrameAwaiter {
  bool end_of_frame;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct UntilAwaiter {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(coroutine_handle<> h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) { return {seconds, false}; }
inline WaitAwaiter WaitRealtime(float seconds) { return {seconds, true}; }
inline FrameAwaiter NextFrame() { return {false}; }
inline FrameAwaiter EndOfFrame() { return {true}; }
// GCC 12 destroys a temporary that has a destructor inside a co_await expression twice (once
// at the wrong address), so a predicate that owns something (a shared_ptr, a string) must be
// a named variable: `auto ready = [op] { return op->isDone(); }; co_await Until(ready);`.
template <typename F>
UntilAwaiter Until(F&& pred) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                "name a predicate that owns something before co_await Until/While (GCC 12 coroutine bug)");
  return {std::function<bool()>(std::forward<F>(pred))};
}
template <typename F>
UntilAwaiter While(F&& pred) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                "name a predicate that owns something before co_await Until/While (GCC 12 coroutine bug)");
  return {[p = std::function<bool()>(std::forward<F>(pred))] { return !p(); }};
}

// Runs fn after seconds of game time; owner may be null (then it runs regardless of any node).
RoutineHandle Invoke(Node* owner, float seconds, std::function<void()> fn);
// Starts a routine owned by a node; its first step runs at once.
RoutineHandle StartRoutine(Node* owner, Routine r);

}  // namespace engine
