/*
 * Runs coroutines on a stepped world and checks on which frame, and in which part of it, they go
 * on. StartRoutine ties a routine to a node and runs it up to its first suspending await; after
 * that it moves only when the world steps, at 60 frames a second here. The small routines at the
 * top write to a log or a counter through pointers, and the tests compare these after a set number
 * of steps. Other tests cover nesting, the ways a routine is stopped, exceptions, delayed calls
 * and the freeing of suspended routines.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Node;
using engine::Routine;
using engine::RoutineHandle;
using Events = std::vector<std::string>;

// Routine bodies take what they touch by pointer: a coroutine outlives the call that made it.
Routine WaitThenMark(float seconds, long long* resumed_frame) {
  co_await engine::Wait(seconds);
  *resumed_frame = engine::Time::frameCount();
}

Routine Steps(Events* log) {
  log->push_back("begin");
  co_await engine::NextFrame();
  log->push_back("next");
  co_await engine::Wait(0.1f);
  log->push_back("waited");
}

// The first tick happens inside StartRoutine, before any step, so n steps give n + 1 ticks. It
// never ends by itself; a test has to stop it or its node.
Routine Ticker(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame();
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  // Some tests count or search captured errors, so those of an earlier test must not linger.
  void SetUp() override { engine::Log::ClearCaptured(); }
  support::Harness h;
  // Members are initialised in the order they are declared: w needs h, and node needs w.
  engine::World& w = h.world();
  Node* node = w.CreateRoot("Owner");
};

TEST_F(RoutineTest, WaitResumesOnTheExpectedFrame) {
  struct Case {
    float seconds;
    long long frame;  // frame count when it resumes, started before frame 1
  };
  // A wait ends on the first frame that reaches its time: 0.02 s is 1.2 frames and so resumes on
  // frame 2. A wait of zero still costs a frame.
  const Case cases[] = {{0.f, 1}, {1.f / 60, 1}, {0.02f, 2}, {0.3f, 18}, {0.5f, 30}, {1.f, 60}};
  for (const Case& c : cases) {
    support::Harness fresh;
    Node* n = fresh.world().CreateRoot("n");
    long long resumed = -1;
    engine::StartRoutine(n, WaitThenMark(c.seconds, &resumed));
    // Stops one frame short, so resuming too early is caught as well as resuming too late.
    fresh.Step(static_cast<int>(c.frame) - 1);
    EXPECT_EQ(resumed, -1) << c.seconds;
    fresh.Step();
    EXPECT_EQ(resumed, c.frame) << c.seconds;
  }
}

TEST_F(RoutineTest, WaitStartedInsideAFrameCountsFromThatFrame) {
  long long resumed = -1;
  w.AddHook(engine::World::Phase::BEGIN_FRAME, [&](engine::World& world) {
    // The hook runs at the start of each frame, so the check on the count keeps it to a single
    // start. The 18 frames of 0.3 s then count from frame 1 and end on frame 19, not on 18 as for
    // a wait started before the first frame.
    if (world.time().frameCount == 1) engine::StartRoutine(node, WaitThenMark(0.3f, &resumed));
  });
  h.Step(18);
  EXPECT_EQ(resumed, -1);
  h.Step();
  EXPECT_EQ(resumed, 19);
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroButRealtimeDoesNot) {
  long long scaled = -1, real = -1;
  engine::StartRoutine(node, WaitThenMark(0.1f, &scaled));
  // The lambda captures nothing on purpose. Captures live in the closure object, which is gone at
  // the end of this statement, while parameters are copied into the coroutine's own frame and last
  // as long as it does.
  engine::StartRoutine(node, [](long long* out) -> Routine {
    co_await engine::WaitRealtime(0.1f);
    *out = engine::Time::frameCount();
  }(&real));
  engine::Time::SetTimeScale(0);
  h.Step(120);
  EXPECT_EQ(scaled, -1);
  // 0.1 s is six frames, and the real-time wait counts them although scaled time stands still.
  EXPECT_EQ(real, 6);
  engine::Time::SetTimeScale(2);
  // Two frames at double speed cover 4/60 s, still short of 0.1 s; the third brings it to 6/60.
  h.Step(2);
  EXPECT_EQ(scaled, -1);
  h.Step();
  EXPECT_EQ(scaled, 123);  // three frames at double speed cover 0.1 s
}

TEST_F(RoutineTest, PhasesRunInFrameOrder) {
  Events log;
  struct Probe : engine::Component {
    Events* log = nullptr;
    void Update() override {
      log->push_back("Update");
      // Started during Update, yet it resumes at the end of the same frame.
      StartCoroutine([](Events* l) -> Routine {
        co_await engine::EndOfFrame();
        l->push_back("EndOfFrame routine");
      }(log));
    }
    void LateUpdate() override { log->push_back("LateUpdate"); }
  };
  // The pointer must be set before the first step, because Update uses it unchecked.
  node->AddComponent<Probe>()->log = &log;
  engine::StartRoutine(node, [](Events* l) -> Routine {
    co_await engine::NextFrame();
    l->push_back("NextFrame routine");
  }(&log));
  using P = engine::World::Phase;
  // The hooks show where routines sit within a phase: the NextFrame routine runs before the
  // AFTER_UPDATE hook, and the EndOfFrame routine before the END_OF_FRAME hook.
  for (auto [phase, name] : {std::pair{P::BEGIN_FRAME, "begin"}, {P::AFTER_UPDATE, "after update"},
                             {P::RENDER, "render"}, {P::END_OF_FRAME, "end"}})
    w.AddHook(phase, [&log, name = std::string(name)](engine::World&) { log.push_back(name); });
  h.Step();
  EXPECT_EQ(log, (Events{"begin", "Update", "NextFrame routine", "after update", "LateUpdate", "render",
                         "EndOfFrame routine", "end"}));
}

TEST_F(RoutineTest, NextFrameAndUntilAndWhile) {
  Events log;
  engine::StartRoutine(node, Steps(&log));
  // No step has been taken yet: the part before the first await ran within StartRoutine.
  EXPECT_EQ(log, Events{"begin"});
  h.Step();
  EXPECT_EQ(log, (Events{"begin", "next"}));
  h.Step(5);
  EXPECT_EQ(log.size(), 2u);
  h.Step();  // 0.1 s after frame 1 is frame 7
  EXPECT_EQ(log.back(), "waited");

  int gate = 0;
  long long until_frame = -1, while_frame = -1;
  engine::StartRoutine(node, [](int* g, long long* out) -> Routine {
    co_await engine::Until([g] { return *g >= 3; });
    *out = engine::Time::frameCount();
  }(&gate, &until_frame));
  engine::StartRoutine(node, [](int* g, long long* out) -> Routine {
    co_await engine::While([g] { return *g < 5; });
    *out = engine::Time::frameCount();
  }(&gate, &while_frame));
  const long long f0 = engine::Time::frameCount();
  // The gate goes up at the start of a frame, before the predicates are tried in it. It is 3 on
  // the third frame, which ends the Until, and 5 on the fifth, which ends the While.
  w.AddHook(engine::World::Phase::BEGIN_FRAME, [&](engine::World&) { ++gate; });
  h.Step(3);
  EXPECT_EQ(until_frame, f0 + 3);
  EXPECT_EQ(while_frame, -1);
  h.Step(2);
  EXPECT_EQ(while_frame, f0 + 5);

  // A predicate already true does not cost a frame.
  bool ran = false;
  engine::StartRoutine(node, [](bool* r) -> Routine {
    co_await engine::Until([] { return true; });
    *r = true;
  }(&ran));
  EXPECT_TRUE(ran);
}

Routine Inner(Events* log, bool fail) {
  log->push_back("inner start");
  co_await engine::Wait(0.05f);
  // Thrown after the wait, when Inner is being resumed by the world and StartRoutine has long
  // returned. The exception must still come out of the co_await in Outer.
  if (fail) throw std::runtime_error("inner broke");
  log->push_back("inner end");
}

Routine Outer(Events* log, bool fail) {
  log->push_back("outer start");
  try {
    co_await Inner(log, fail);
  } catch (const std::exception& e) {
    log->push_back(std::string("caught ") + e.what());
  }
  // Stands after the handler because C++ does not allow co_await inside a catch block.
  co_await engine::NextFrame();
  log->push_back("outer end");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToTheEndFirst) {
  for (bool fail : {false, true}) {
    Events log;
    engine::StartRoutine(node, Outer(&log, fail));
    h.Step(2);
    EXPECT_EQ(log, (Events{"outer start", "inner start"}));
    h.Step();  // 0.05 s is three frames; the outer goes on in the same frame
    const std::string middle = fail ? "caught inner broke" : "inner end";
    EXPECT_EQ(log, (Events{"outer start", "inner start", middle}));
    h.Step();
    EXPECT_EQ(log.back(), "outer end");
  }
  h.Step();
  EXPECT_EQ(w.RunningRoutineCount(), 0);
}

// Each level awaits the next at once; the deepest waits a frame, then all finish in one go.
Routine Nested(int depth, Events* log) {
  if (depth == 0) {
    co_await engine::NextFrame();
  } else {
    co_await Nested(depth - 1, log);
  }
  // Runs on the way back up, so depth 0 reports first and the outermost level last.
  if (depth % 10000 == 0) log->push_back("up " + std::to_string(depth));
}

TEST_F(RoutineTest, HandsOverThroughTheTaskNotThroughATailCall) {
  // An await_suspend that returns a handle compiles to a tail call, which some WebAssembly
  // engines refuse to load.
  static_assert(std::is_void_v<decltype(std::declval<Routine&>().await_suspend(engine::coroutine_handle<>{}))>);
  // The same rule for the other direction, when a finished routine hands control back to the one
  // awaiting it.
  static_assert(std::is_void_v<decltype(std::declval<Routine::promise_type::FinalAwaiter&>().await_suspend(
                    engine::coroutine_handle<Routine::promise_type>{}))>);
  // Deep enough that resuming each awaiter from the one below would overflow the stack.
  Events log;
  engine::StartRoutine(node, Nested(30000, &log));
  // All 30001 levels have been entered by now, but the deepest is waiting for a frame, so none has
  // finished.
  EXPECT_TRUE(log.empty());
  h.Step(2);
  EXPECT_EQ(log, (Events{"up 0", "up 10000", "up 20000", "up 30000"}));
  EXPECT_EQ(w.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, StoppedByHandleAndFromInside) {
  int ticks = 0;
  RoutineHandle handle = engine::StartRoutine(node, Ticker(&ticks));
  h.Step(2);
  EXPECT_TRUE(handle.running());
  handle.Stop();
  // Stopping twice must do no harm.
  handle.Stop();
  EXPECT_FALSE(handle.running());
  h.Step(3);
  // One tick at the start and one for each of the two steps; the three steps after Stop add none.
  EXPECT_EQ(ticks, 3);

  // A routine that stops itself through its own handle.
  RoutineHandle self;
  Events log;
  // The body must wait a frame before it uses its handle: its first part runs inside StartRoutine,
  // when self has not been assigned yet.
  self = engine::StartRoutine(node, [](RoutineHandle* me, Events* l) -> Routine {
    co_await engine::NextFrame();
    l->push_back("stopping");
    me->Stop();
    co_await engine::NextFrame();
    l->push_back("never");
  }(&self, &log));
  h.Step(3);
  EXPECT_EQ(log, Events{"stopping"});
  EXPECT_FALSE(self.running());

  // A default handle is harmless.
  RoutineHandle empty;
  empty.Stop();
  EXPECT_FALSE(empty.running());
}

TEST_F(RoutineTest, StopsWithItsNode) {
  struct Case {
    const char* what;
    void (*act)(Node*);
    int ticks;  // a destroyed node still runs the rest of the frame it was destroyed in
  };
  const Case cases[] = {
      {"deactivated", [](Node* n) { n->SetActive(false); }, 3},
      {"parent deactivated", [](Node* n) { n->parent()->SetActive(false); }, 3},
      {"destroyed", [](Node* n) { Node::Destroy(n); }, 4},
      {"parent destroyed", [](Node* n) { Node::Destroy(n->parent()); }, 4},
  };
  for (const Case& c : cases) {
    support::Harness fresh;
    // Held as a Ref because one case destroys the parent and the test looks at it again
    // afterwards. The plain pointer n is not used after act.
    engine::Ref<Node> parent = fresh.world().CreateRoot("parent");
    Node* n = parent->CreateChild("n");
    int ticks = 0;
    RoutineHandle handle = engine::StartRoutine(n, Ticker(&ticks));
    fresh.Step(2);
    // By now there are 3 ticks, one at the start and two from the steps. Deactivating stops the
    // routine before the next one, while destroying lets one more through, which makes 4.
    c.act(n);
    fresh.Step(3);
    EXPECT_EQ(ticks, c.ticks) << c.what;
    EXPECT_FALSE(handle.running()) << c.what;
    // True just for the case that deactivated the parent: a destroyed parent makes the Ref test
    // false, and in the first case the parent stayed active.
    if (parent && !parent->activeSelf()) {
      parent->SetActive(true);  // coming back does not revive it
      fresh.Step(2);
      EXPECT_EQ(ticks, c.ticks) << c.what;
    }
    EXPECT_EQ(fresh.world().RunningRoutineCount(), 0) << c.what;
  }
}

TEST_F(RoutineTest, StopAllFromInsideTheRoutineItself) {
  struct Host : engine::Component {};
  Host* host = node->AddComponent<Host>();
  Events log;
  host->StartCoroutine([](Host* self, Events* l) -> Routine {
    co_await engine::NextFrame();
    // This stops the very routine that is running. Its frame has to stay alive until it next
    // suspends, since the line below still reads l from it.
    self->StopAllCoroutines();
    l->push_back("still here until the next await");
    co_await engine::NextFrame();
    l->push_back("never");
  }(host, &log));
  h.Step(3);
  EXPECT_EQ(log, Events{"still here until the next await"});
}

TEST_F(RoutineTest, RefusesAnInactiveOwner) {
  node->SetActive(false);
  int ticks = 0;
  RoutineHandle handle = engine::StartRoutine(node, Ticker(&ticks));
  EXPECT_FALSE(handle.running());
  // Ticker was called to make the argument, yet it has not ticked: creating a routine runs none of
  // its body, and a refused one never begins.
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(engine::Log::HasCaptured("inactive", engine::Log::Level::ERROR));
}

TEST_F(RoutineTest, FailuresAreLoggedAndTheFrameGoesOn) {
  // The co_return is never reached but is what makes this lambda a coroutine. Without it the
  // lambda would be a plain function that throws before StartRoutine is even called.
  engine::StartRoutine(node, []() -> Routine {
    throw std::runtime_error("failed at once");
    co_return;
  }());
  engine::StartRoutine(node, []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("failed later");
  }());
  engine::StartRoutine(node, []() -> Routine {
    throw 42;  // not an std::exception
    co_return;
  }());
  engine::StartRoutine(node, []() -> Routine {
    co_await engine::NextFrame();
    throw 43;
  }());
  EXPECT_TRUE(engine::Log::HasCaptured("failed at once", engine::Log::Level::ERROR));
  h.Step();
  EXPECT_TRUE(engine::Log::HasCaptured("failed later", engine::Log::Level::ERROR));
  // One error for each of the four routines, including the two that threw an int and have no
  // message to give.
  EXPECT_EQ(engine::Log::CountErrors(), 4);
  EXPECT_EQ(w.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, InvokeCallsOnceAfterTheDelayUnlessTheOwnerGoes) {
  int calls = 0, orphan_calls = 0, cancelled_calls = 0;
  engine::Invoke(node, 0.25f, [&] { ++calls; });
  // Without an owner the call is still made; there is just no node that could cancel it.
  engine::Invoke(nullptr, 0.25f, [&] { ++orphan_calls; });
  Node* other = w.CreateRoot("other");
  engine::Invoke(other, 0.25f, [&] { ++cancelled_calls; });
  h.Step(14);
  EXPECT_EQ(calls, 0);
  // One frame before the call is due, so it is the deactivation that prevents it.
  other->SetActive(false);
  h.Step();  // 15 frames = 0.25 s
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(orphan_calls, 1);
  // Long enough to show that the call does not repeat and that the cancelled one does not come
  // late.
  h.Step(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cancelled_calls, 0);

  RoutineHandle handle = engine::Invoke(node, 0.1f, [&] { ++calls; });
  handle.Stop();
  // The delay is six frames, so ten would have been enough for the call had Stop not worked.
  h.Step(10);
  EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, SuspendedRoutinesAreFreedWithTheWorld) {
  // Under the sanitizers this is the leak check for frames that never finish.
  auto world = std::make_unique<engine::World>();
  Node* n = world->CreateRoot("n");
  Events log;
  RoutineHandle handle = engine::StartRoutine(n, Outer(&log, false));
  // After one step Outer is suspended on Inner, and Inner on its 0.05 s wait, so two nested frames
  // are left for the world to free.
  world->Step(1.f / 60);
  world.reset();
  // Makes the fixture's world the current one again now that the temporary world is gone.
  h.world().MakeCurrent();
  // The handle outlives both the routine and its world, and must still be able to answer.
  EXPECT_FALSE(handle.running());
}

}  // namespace
