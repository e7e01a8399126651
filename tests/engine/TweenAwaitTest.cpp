/*
 * Checks that a routine awaiting tweens with co_await keeps the timing of OnComplete callbacks,
 * and that it ends when the tween cannot complete. The fixture steps a harness world frame by
 * frame, and routines report through Mark, which writes the step and the current frame into a
 * shared log. The tests then compare those frames, or require the log to stay empty and no routine
 * to be left running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Node;
using engine::Routine;
using engine::Vec3;
namespace tw = engine::tw;

// A chain of tweens written as a routine against the same chain written with OnComplete: each
// step starts in the same frame, so a panel's rewrite keeps its timings to the frame.
class TweenAwaitTest : public ::testing::Test {
 public:
  void SetUp() override { engine::Log::ClearCaptured(); }
  std::vector<std::string> log;
  // The members below are initialised in this order and each builds on an earlier one: harness,
  // its world, the root, then the children. Reordering them would use a member before it exists.
  support::Harness h;
  engine::World& w = h.world();
  Node* root = w.CreateRoot("Root");
  Node* node = root->CreateChild("node");
  Node* other = root->CreateChild("other");

  void Mark(const std::string& step) { log.push_back(step + "@" + std::to_string(w.time().frameCount)); }

  // The delay is part of what is awaited, so "moved" comes 0.35 s after "scaled". Callbacks has to
  // keep the same durations, or the comparison means nothing.
  Routine Chain(Node* n) {
    co_await tw::Scale(n, 1.3f, 0.5f);
    Mark("scaled");
    co_await tw::LocalMoveX(n, 10.f, 0.25f)->SetDelay(0.1f);
    Mark("moved");
    co_await engine::Wait(0.2f);
    Mark("waited");
  }
  void Callbacks(Node* n) {
    tw::Scale(n, 1.3f, 0.5f)->OnComplete([this, n] {
      Mark("scaled");
      tw::LocalMoveX(n, 10.f, 0.25f)->SetDelay(0.1f)->OnComplete([this, n] {
        Mark("moved");
        engine::Invoke(n, 0.2f, [this] { Mark("waited"); });
      });
    });
  }
};

TEST_F(TweenAwaitTest, EachStepGoesOnInTheFrameItsTweenCompletes) {
  const long long callbacks_started = w.time().frameCount;
  Callbacks(other);
  // The chain lasts 0.5 + 0.35 + 0.2 = 1.05 s, about 63 frames at 60 a second, so 90 steps leave
  // room to spare.
  h.Step(90);
  const auto expected = log;
  ASSERT_EQ(expected.size(), 3u);
  log.clear();
  engine::StartRoutine(node, Chain(node));
  const long long started = w.time().frameCount;
  h.Step(90);
  ASSERT_EQ(log.size(), 3u);
  // Same frames counted from each chain's start.
  auto frame = [](const std::string& s) { return std::stoll(s.substr(s.find('@') + 1)); };
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(frame(log[i]) - started, frame(expected[i]) - callbacks_started) << log[i] << " against " << expected[i];
  EXPECT_EQ(node->localScale(), Vec3(1.3f, 1.3f, 1.3f));
  EXPECT_EQ(node->localPosition().x, 10.f);
}

// The tween is taken by value so that the coroutine frame holds its own handle; a reference could
// dangle once the routine is suspended.
Routine AwaitThen(TweenAwaitTest* t, engine::TweenPtr tween) {
  co_await tween;
  t->Mark("after");
}

// Nothing runs after a tween that did not complete, and no guard is needed for it.
TEST_F(TweenAwaitTest, ARoutineEndsWhenItsTweenIsKilledOrItsOwnerOrTargetGoes) {
  struct Case {
    const char* what;
    void (*end)(Node* owner, Node* target);
  };
  const Case cases[] = {
      {"tween killed", [](Node*, Node* target) { tw::Kill(target); }},
      {"routine's owner destroyed", [](Node* owner, Node*) { Node::Destroy(owner); }},
      {"routine's owner deactivated", [](Node* owner, Node*) { owner->SetActive(false); }},
      {"tween's target destroyed", [](Node*, Node* target) { Node::Destroy(target); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    engine::Ref<Node> owner(root->CreateChild("owner"));
    engine::Ref<Node> target(root->CreateChild("target"));
    engine::StartRoutine(owner.get(), AwaitThen(this, tw::Scale(target.get(), 2.f, 0.5f)));
    // Five frames into a 0.5 s tween the routine is still waiting, so each case cuts it off
    // midway. The 60 steps after that are twice the tween's length, enough for a surviving routine
    // to mark.
    h.Step(5);
    c.end(owner.get(), target.get());
    h.Step(60);
    EXPECT_TRUE(log.empty());
    // An empty log would also fit a routine left suspended for good; the count shows that it is
    // really gone.
    EXPECT_EQ(w.RunningRoutineCount(), 0);
    Node::Destroy(owner.get());
    Node::Destroy(target.get());
    h.Step();
  }
}

TEST_F(TweenAwaitTest, ACompletedTweenGoesOnAtOnceAndAKilledOneEndsAtOnce) {
  auto done = tw::Scale(other, 2.f, 0.1f);
  done->Complete();
  engine::StartRoutine(node, AwaitThen(this, done));
  // No Step has run since StartRoutine, so the mark can only come from inside that call.
  ASSERT_EQ(log.size(), 1u) << "went on without waiting a frame";
  log.clear();
  auto killed = tw::Scale(other, 3.f, 0.1f);
  killed->Kill();
  engine::StartRoutine(node, AwaitThen(this, killed));
  h.Step(30);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(w.RunningRoutineCount(), 0);
}

Routine GrowThenMark(TweenAwaitTest* t, Node* n, const char* step) {
  co_await tw::Scale(n, 2.f, 0.1f);
  t->Mark(step);
}

Routine Nested(TweenAwaitTest* t, Node* n) {
  co_await tw::Scale(n, 1.5f, 0.1f);
  // Held in a local, the inner routine lives in this coroutine's frame for as long as it is
  // awaited.
  auto inner = GrowThenMark(t, n, "inner");
  co_await inner;
  t->Mark("outer");
}

// A tween's end goes on into a routine awaited next, and that routine's end back into its awaiter.
TEST_F(TweenAwaitTest, ATweenGoesOnIntoANestedRoutineAndBack) {
  const long long started = w.time().frameCount;
  engine::StartRoutine(node, Nested(this, node));
  h.Step(30);
  ASSERT_EQ(log.size(), 2u);
  // Two tweens of 0.1 s take 6 frames each. A frame lost in handing over to the inner routine
  // would give 13, and one lost on the way back would put "outer" after "inner".
  EXPECT_EQ(log[0], "inner@" + std::to_string(started + 12));
  EXPECT_EQ(log[1], "outer@" + std::to_string(started + 12));
  EXPECT_EQ(w.RunningRoutineCount(), 0);
}

// Completing the tween by hand (a skip) goes on inside that call, as OnComplete would.
TEST_F(TweenAwaitTest, CompletingByHandGoesOnInThatCall) {
  // At 5 s the tween cannot finish by itself within the two steps below.
  auto tween = tw::Scale(other, 2.f, 5.f);
  engine::StartRoutine(node, AwaitThen(this, tween));
  h.Step(2);
  EXPECT_TRUE(log.empty());
  // With true the tween jumps to its end value and the routine goes on, unlike the plain Kill()
  // above, which ends it. No Step follows, so the mark must be made within this call.
  tween->Kill(true);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(other->localScale(), Vec3(2.f, 2.f, 2.f));
}

}  // namespace
