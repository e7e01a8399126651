/*
 * Steps a world frame by frame and compares what tweens have written with values worked out by
 * hand. The harness owns the world, a tween is made on a node or component in it, and Step
 * advances frames of 1/60 s, so 0.5 s is 30 frames. Values in mid-flight are compared with a
 * tolerance, end values mostly exactly, since a tween lands on its target and not just near it.
 * Log capture and the calm switch are static and outlive a world, so they are cleared or put back
 * around the tests.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/Harness.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Node;
using engine::TweenPtr;
using engine::Vec3;
namespace tw = engine::tw;
using Events = std::vector<std::string>;

// Covers the rounding that builds up when frames of 1/60 s are summed in float.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

class TweenTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so it drops errors left by earlier tests and anything logged
  // while the world was made. The checks on logged errors rely on it.
  void SetUp() override { engine::Log::ClearCaptured(); }
  Events log;  // before the world: callbacks may still write while it goes
  // Members initialise in declaration order: w, root and node are drawn from h and must stay below
  // it.
  support::Harness h;
  engine::World& w = h.world();
  Node* root = w.CreateRoot("Root");
  Node* node = root->CreateChild("node");
};

// One tween per row, sampled at one frame. Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, hence
// 7.5 of 10; out-expo after 6 of 60 frames gives 1 - 2^-1 = 0.5, hence 4 of 8.
TEST_F(TweenTest, TransformTweensAtChosenFrames) {
  struct Case {
    const char* what;
    Vec3 start;  // local position
    std::function<TweenPtr(Node*)> make;
    std::function<Vec3(Node*)> read;
    int frame;  // frames of 1/60 s after the start
    Vec3 expected;
  };
  auto pos = [](Node* n) { return n->position(); };
  auto local = [](Node* n) { return n->localPosition(); };
  auto scale = [](Node* n) { return n->localScale(); };
  auto euler = [](Node* n) { return n->localEulerAngles(); };
  // Scale rows start from the default scale of 1: out-quad at half time gives 1 + 2 * 0.75 = 2.5.
  // The x rows start at y = 1, so a tween that also wrote y would show.
  const Case cases[] = {
      {"move linear quarter", {}, [](Node* n) { return tw::Move(n, {10, -20, 0}, 1)->SetEase(Ease::LINEAR); }, pos, 15,
       {2.5f, -5, 0}},
      {"move default ease is out-quad", {}, [](Node* n) { return tw::Move(n, {10, 0, 0}, 1); }, pos, 30, {7.5f, 0, 0}},
      {"move ends exactly", {}, [](Node* n) { return tw::Move(n, {0.7f, 0.1f, 0.3f}, 0.5f); }, pos, 30,
       {0.7f, 0.1f, 0.3f}},
      {"move out-expo", {}, [](Node* n) { return tw::Move(n, {0, 8, 0}, 1)->SetEase(Ease::OUT_EXPO); }, pos, 6,
       {0, 4, 0}},
      {"local move", {}, [](Node* n) { return tw::LocalMove(n, {4, 4, 0}, 0.5f)->SetEase(Ease::LINEAR); }, local, 15,
       {2, 2, 0}},
      {"move x keeps y", {0, 1, 0}, [](Node* n) { return tw::MoveX(n, 6, 0.5f)->SetEase(Ease::LINEAR); }, local, 15, {3, 1, 0}},
      {"move y keeps x", {0, 1, 0}, [](Node* n) { return tw::MoveY(n, -6, 0.5f)->SetEase(Ease::LINEAR); }, local, 15,
       {0, -2.5f, 0}},
      {"local move x", {0, 1, 0}, [](Node* n) { return tw::LocalMoveX(n, 2, 1)->SetEase(Ease::IN_QUAD); }, local, 30,
       {0.5f, 1, 0}},
      {"local move y", {}, [](Node* n) { return tw::LocalMoveY(n, 3, 1)->SetEase(Ease::LINEAR); }, local, 60, {0, 3, 0}},
      {"scale", {}, [](Node* n) { return tw::Scale(n, {3, 3, 1}, 0.5f); }, scale, 15, {2.5f, 2.5f, 1}},
      {"uniform scale", {}, [](Node* n) { return tw::Scale(n, 0.f, 1)->SetEase(Ease::LINEAR); }, scale, 45,
       {0.25f, 0.25f, 0.25f}},
      {"rotate past 360", {}, [](Node* n) {
         // Half of 720 must read back as 360: in this mode the angle runs through whole turns and
         // is not wrapped.
         return tw::LocalRotate(n, {0, 0, 720}, 1, engine::RotateMode::FAST_BEYOND_360)->SetEase(Ease::LINEAR);
       }, euler, 30, {0, 0, 360}},
      {"relative move", {0, 1, 0}, [](Node* n) { return tw::LocalMove(n, {5, 0, 0}, 1)->SetRelative()->SetEase(Ease::LINEAR); },
       local, 60, {5, 1, 0}},
  };
  for (const Case& c : cases) {
    support::Harness fresh;
    Node* n = fresh.world().CreateRoot("n");
    n->SetLocalPosition(c.start);
    TweenPtr t = c.make(n);
    fresh.Step(c.frame);
    ExpectNear(c.read(n), c.expected, c.what);
  }
}

TEST_F(TweenTest, ReachesTheTargetExactlyAndThenStops) {
  node->SetLocalPosition({0.1f, 0.2f, 0});
  // Out-back overshoots before it settles, so an exact hit shows that the last frame, the 30th,
  // writes the target itself.
  TweenPtr t = tw::LocalMove(node, {0.7f, -0.3f, 0.9f}, 0.5f)->SetEase(Ease::OUT_BACK);
  h.Step(29);
  EXPECT_TRUE(t->IsActive());
  h.Step();
  EXPECT_EQ(node->localPosition(), (Vec3{0.7f, -0.3f, 0.9f}));
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(t->IsComplete());
  node->SetLocalPosition({0, 0, 0});
  h.Step(5);
  EXPECT_EQ(node->localPosition(), (Vec3{0, 0, 0}));  // no longer touched
}

TEST_F(TweenTest, WorldMoveAndRotateGoThroughTheParent) {
  root->SetLocalPosition({100, 0, 0});
  root->SetLocalScale({2, 2, 1});
  root->SetLocalEulerAngles({0, 0, 30});
  // The parent's 30 degrees leave a local angle of 90 - 30 = 60 for a world angle of 90. Both
  // tweens can run together because turning the node does not shift its own position.
  tw::Move(node, {110, 0, 0}, 0.5f);
  tw::Rotate(node, {0, 0, 90}, 0.5f);
  h.Step(30);
  ExpectNear(node->position(), {110, 0, 0});
  EXPECT_NEAR(node->worldRotationZ(), 90, kTol);
  EXPECT_NEAR(node->localEulerAngles().z, 60, kTol);
}

TEST_F(TweenTest, FastRotationTakesTheShortWayRound) {
  node->SetLocalEulerAngles({0, 0, 350});
  // The short way from 350 to 10 is 20 degrees forwards. Half of that reads as 0, not 360, and the
  // end as 10, not 370.
  TweenPtr t = tw::LocalRotate(node, {0, 0, 10}, 1)->SetEase(Ease::LINEAR);
  h.Step(30);
  EXPECT_NEAR(node->localEulerAngles().z, 0, kTol);  // through 360, not back through 180
  h.Step(30);
  EXPECT_EQ(node->localEulerAngles().z, 10);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  node->SetLocalPosition({0, 0, 0});
  Events order;
  // The delay is 30 frames. OnStart fires on frame 30, when no tween time has passed yet, so the
  // node still sits at its start value.
  TweenPtr t = tw::LocalMoveX(node, 10, 1)->SetEase(Ease::LINEAR)->SetDelay(0.5f)->OnStart([&] {
    order.push_back("start at frame " + std::to_string(engine::Time::frameCount()));
  });
  h.Step(15);
  EXPECT_EQ(node->localPosition().x, 0);
  node->SetLocalPosition({4, 0, 0});  // moved by someone else during the delay
  h.Step(15);
  EXPECT_EQ(order, Events{"start at frame 30"});
  EXPECT_NEAR(node->localPosition().x, 4, kTol);
  // Half way from the late start: 4 + (10 - 4) * 0.5 = 7. A start value taken at creation would
  // give 5.
  h.Step(30);
  EXPECT_NEAR(node->localPosition().x, 7, kTol);
  h.Step(30);
  EXPECT_EQ(node->localPosition().x, 10);
}

TEST_F(TweenTest, FadesAndCameraSize) {
  auto* group = node->AddComponent<engine::CanvasGroup>();
  auto* image = node->AddComponent<engine::Image>();
  auto* text = node->AddComponent<engine::Text>();
  auto* sprite = node->AddComponent<engine::SpriteRenderer>();
  auto* camera = root->AddComponent<engine::Camera>();
  image->color = {1, 0.5f, 0.25f, 1};
  camera->orthographicSize = 5;
  // The group's fade lasts 30 frames, the others 60. Fade and Fill share one image but write
  // different fields, so they can run side by side.
  tw::Fade(group, 0, 0.5f)->SetEase(Ease::LINEAR);
  tw::Fade(image, 0.2f, 1)->SetEase(Ease::LINEAR);
  tw::Fade(text, 0, 1);
  tw::Fade(sprite, 0.5f, 1)->SetEase(Ease::IN_QUAD);
  tw::CameraSize(camera, 8, 1)->SetEase(Ease::IN_QUAD);
  tw::Fill(image, 0, 1)->SetEase(Ease::LINEAR);
  h.Step(15);
  EXPECT_NEAR(group->alpha, 0.5f, kTol);
  h.Step(15);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_NEAR(image->color.a, 0.6f, kTol);
  EXPECT_EQ(image->color.r, 1);  // only alpha moves
  EXPECT_EQ(image->color.g, 0.5f);
  // Half way, the default out-quad has covered 0.75, leaving the text at 0.25. In-quad has covered
  // 0.25: the sprite is at 1 - 0.5 * 0.25 = 0.875, the camera at 5 + 3 * 0.25 = 5.75.
  EXPECT_NEAR(text->color.a, 0.25f, kTol);
  EXPECT_NEAR(sprite->color.a, 0.875f, kTol);
  EXPECT_NEAR(camera->orthographicSize, 5.75f, kTol);
  EXPECT_NEAR(image->fillAmount, 0.5f, kTol);
  h.Step(30);
  EXPECT_EQ(image->color.a, 0.2f);
  EXPECT_EQ(text->color.a, 0);
  EXPECT_EQ(camera->orthographicSize, 8);
}

TEST_F(TweenTest, TintMovesEveryChannel) {
  auto* sprite = node->AddComponent<engine::SpriteRenderer>();
  sprite->color = engine::Color::White();
  tw::Tint(sprite, engine::Color{0, 0.5f, 1, 0}, 1)->SetEase(Ease::LINEAR);
  h.Step(30);
  EXPECT_NEAR(sprite->color.r, 0.5f, kTol);
  EXPECT_NEAR(sprite->color.g, 0.75f, kTol);
  EXPECT_NEAR(sprite->color.b, 1, kTol);
  EXPECT_NEAR(sprite->color.a, 0.5f, kTol);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Case {
    LoopType type;
    int loops;
    // Frames must rise within a row, since the loop steps by the difference from the previous
    // sample.
    std::vector<std::pair<int, float>> samples;  // frame, value
    int steps, completes;
  };
  // 0 -> 10 over 0.5 s (30 frames), linear.
  const Case cases[] = {
      {LoopType::RESTART, 3, {{15, 5}, {40, 10.f / 3}, {75, 5}, {90, 10}}, 3, 1},
      {LoopType::YOYO, 2, {{15, 5}, {40, 20.f / 3}, {60, 0}}, 2, 1},
      {LoopType::YOYO, 3, {{45, 5}, {75, 5}, {90, 10}}, 3, 1},
      {LoopType::YOYO, -1, {{45, 5}, {300, 0}, {315, 5}, {600, 0}}, 21, 0},
  };
  // Frame 40 is 10 frames into the second loop: a restart is at 10 * 10 / 30 = 3.33, a yoyo on its
  // way back at 10 - 3.33 = 6.67. An even number of yoyo loops ends at the start value, an odd
  // number at the target.
  for (const Case& c : cases) {
    support::Harness fresh;
    Node* n = fresh.world().CreateRoot("n");
    float value = -1;
    int steps = 0, completes = 0;
    TweenPtr t = tw::Float(n, 0, 10, 0.5f, [&](float v) { value = v; })
                     ->SetEase(Ease::LINEAR)
                     ->SetLoops(c.loops, c.type)
                     ->OnStepComplete([&] { ++steps; })
                     ->OnComplete([&] { ++completes; });
    int frame = 0;
    for (auto [at, expected] : c.samples) {
      fresh.Step(at - frame);
      frame = at;
      EXPECT_NEAR(value, expected, kTol) << "loops " << c.loops << " frame " << at;
    }
    // A finished tween must count no further loops here. The endless one adds one: 630 frames / 30
    // = 21 steps.
    fresh.Step(30);
    EXPECT_EQ(steps, c.steps) << "loops " << c.loops;
    EXPECT_EQ(completes, c.completes) << "loops " << c.loops;
    EXPECT_EQ(t->IsActive(), c.loops < 0);
  }
}

TEST_F(TweenTest, CallbacksInOrderAndCount) {
  auto put = [this](const char* what) { return [this, what] { log.push_back(what); }; };
  // Three frames a loop, two loops.
  tw::Float(node, 0, 1, 0.05f, [](float) {})
      ->SetLoops(2)
      ->OnStart(put("start"))
      ->OnUpdate(put("update"))
      ->OnStepComplete(put("step"))
      ->OnComplete(put("complete"))
      ->OnKill(put("kill"));
  // Two loops take six frames; the other four show that nothing fires afterwards. OnKill also
  // follows a normal end, after OnComplete.
  h.Step(10);
  EXPECT_EQ(log, (Events{"start", "update", "update", "update", "step", "update", "update", "update", "step",
                         "complete", "kill"}));
}

TEST_F(TweenTest, KillByNodeStopsItsTweensAndOnlyThose) {
  Node* other = root->CreateChild("other");
  auto* group = node->AddComponent<engine::CanvasGroup>();
  int completes = 0, kills = 0;
  TweenPtr move = tw::LocalMoveX(node, 10, 1)->SetEase(Ease::LINEAR)->OnComplete([&] { ++completes; });
  TweenPtr fade = tw::Fade(group, 0, 1)->OnKill([&] { ++kills; });
  TweenPtr theirs = tw::LocalMoveX(other, 10, 1)->SetEase(Ease::LINEAR);
  h.Step(30);
  // Counts the tweens on the node itself and on its components: the move and the group's fade.
  // Without the complete flag OnKill runs, OnComplete does not, and the node keeps the value it
  // had reached.
  EXPECT_EQ(tw::Kill(node), 2);
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(fade->IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  const float x = node->localPosition().x;
  EXPECT_NEAR(x, 5, kTol);
  h.Step(10);
  EXPECT_EQ(node->localPosition().x, x);
  EXPECT_TRUE(theirs->IsActive());
  EXPECT_EQ(tw::Kill(node), 0);

  // Killing with complete jumps to the end and fires OnComplete once.
  TweenPtr again = tw::LocalMoveY(node, 3, 1)->OnComplete([&] { ++completes; });
  h.Step();
  EXPECT_EQ(tw::Kill(node, true), 1);
  EXPECT_EQ(node->localPosition().y, 3);
  EXPECT_EQ(completes, 1);
  again->Kill(true);
  EXPECT_EQ(completes, 1);

  // One component's tweens alone.
  TweenPtr fade2 = tw::Fade(group, 0, 1);
  TweenPtr move2 = tw::LocalMoveX(node, 0, 1);
  // Passing a component narrows the kill to it: the move on the same node carries on and keeps the
  // node marked as tweening.
  EXPECT_EQ(tw::Kill(group), 1);
  EXPECT_TRUE(move2->IsActive());
  EXPECT_EQ(w.Service<engine::TweenManager>().IsTweening(node), true);
}

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
  auto* sprite = node->AddComponent<engine::SpriteRenderer>();
  Node* kid = node->CreateChild("kid");
  int calls = 0;
  TweenPtr move = tw::LocalMove(kid, {5, 5, 0}, 1)->OnUpdate([&] { ++calls; })->OnKill([&] { ++calls; });
  TweenPtr fade = tw::Fade(sprite, 0, 1)->OnComplete([&] { ++calls; });
  Node* keeper = root->CreateChild("keeper");
  auto* keep_sprite = keeper->AddComponent<engine::SpriteRenderer>();
  TweenPtr survivor = tw::Fade(keep_sprite, 0, 1);
  h.Step(10);
  EXPECT_EQ(calls, 10);
  engine::Component::Destroy(keep_sprite);  // a component alone
  Node::Destroy(node);                      // its child goes with it
  EXPECT_TRUE(move->IsActive());            // until the end of the frame
  // The destroyed node lives through this frame, so its tween updates an eleventh time and then
  // goes without OnKill, which would have made the count 12.
  h.Step();
  EXPECT_EQ(calls, 11);
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(fade->IsActive());
  EXPECT_FALSE(survivor->IsActive());
  h.Step(60);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(w.Service<engine::TweenManager>().ActiveCount(), 0);
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST_F(TweenTest, TimeScaleZeroStandsStillUnlessUnscaled) {
  float scaled = -1, unscaled = -1;
  tw::Float(node, 0, 1, 0.5f, [&](float v) { scaled = v; })->SetEase(Ease::LINEAR);
  // With true the tween runs on frame time that the time scale does not touch.
  tw::Float(node, 0, 1, 0.5f, [&](float v) { unscaled = v; })->SetEase(Ease::LINEAR)->SetUpdate(true);
  h.Step(6);
  engine::Time::SetTimeScale(0);
  // The scaled tween stays at 6 of 30 frames, 0.2; the unscaled one reaches 21 of 30, 0.7.
  h.Step(15);
  EXPECT_NEAR(scaled, 0.2f, kTol);
  EXPECT_NEAR(unscaled, 0.7f, kTol);
  engine::Time::SetTimeScale(2);
  h.Step(9);
  EXPECT_NEAR(scaled, 0.8f, kTol);  // 0.1 s + 9 frames at double speed = 0.4 s of 0.5
  EXPECT_EQ(unscaled, 1);
}

TEST_F(TweenTest, GotoStepsAPausedTweenByHand) {
  float value = -1;
  int completes = 0;
  TweenPtr t = tw::Float(node, 0, 8, 1, [&](float v) { value = v; })
                   ->SetEase(Ease::LINEAR)
                   ->SetLoops(2, LoopType::YOYO)
                   ->SetDelay(5)
                   ->OnComplete([&] { ++completes; })
                   ->Pause();
  h.Step(10);
  EXPECT_EQ(value, -1);  // paused: nothing moves
  struct Case {
    float at, expected;
  };
  // Goto takes the time from the start of the first loop, without the 5 s delay, and may go back
  // as well as forward. Loops last 1 s: 1.5 is half way back in the yoyo, 8 * 0.5 = 4, and 1.75
  // gives 8 * 0.25 = 2.
  for (Case c : {Case{0.25f, 2}, Case{1.5f, 4}, Case{0.5f, 4}, Case{1.75f, 2}}) {
    t->Goto(c.at);
    EXPECT_NEAR(value, c.expected, kTol) << c.at;
  }
  EXPECT_TRUE(t->IsActive());
  t->Goto(2);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(completes, 1);
  t->Goto(0.5f);  // finished: no effect
  EXPECT_EQ(value, 0);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ZeroDurationAndCompleteOfAnEndlessTween) {
  float a = -1, b = -1;
  TweenPtr instant = tw::Float(node, 0, 3, 0, [&](float v) { a = v; });
  TweenPtr endless = tw::Float(node, 0, 1, 0.5f, [&](float v) { b = v; })
                         ->SetEase(Ease::LINEAR)
                         ->SetLoops(-1, LoopType::YOYO);
  h.Step();
  EXPECT_EQ(a, 3);
  EXPECT_FALSE(instant->IsActive());
  h.Step(40);  // in the way back
  // An endless tween has no last loop, so Complete ends the current one. After 41 frames that is
  // the second, backward loop, whose end is 0.
  endless->Complete();
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(endless->IsComplete());
}

TEST_F(TweenTest, MadeInACallbackFirstMovesNextFrame) {
  float first = -1, second = -1;
  tw::Float(node, 0, 1, 1.f / 60, [&](float v) { first = v; })->OnComplete([&] {
    // Made while the first tween is finishing, so it gets no time in that frame. After 15 more
    // steps it is at 15 / 30 = 0.5; moving at once would make it 16 / 30.
    tw::Float(node, 0, 1, 0.5f, [&](float v) { second = v; })->SetEase(Ease::LINEAR);
  });
  h.Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, -1);
  h.Step(15);
  EXPECT_NEAR(second, 0.5f, kTol);
}

TEST_F(TweenTest, MadeBeforeTheTweenPhaseMovesThatFrame) {
  struct Starter : engine::Component {
    float* out = nullptr;
    // Runs inside the step, before tweens advance, so the tween gets this whole frame: 1 of 30.
    // The setter copies the pointer and so does not need the component.
    void Start() override {
      engine::tw::Float(node(), 0, 1, 0.5f, [o = out](float v) { *o = v; })->SetEase(Ease::LINEAR);
    }
  };
  float v = -1;
  node->AddComponent<Starter>()->out = &v;
  h.Step();
  EXPECT_NEAR(v, 1.f / 30, kTol);
}

TEST_F(TweenTest, FailingCallbackIsLoggedAndTheTweenGoesOn) {
  float value = 0;
  // Throws on each of the six frames. The exception must end as a log entry, without stopping the
  // tween short of 1.
  TweenPtr t = tw::Float(node, 0, 1, 0.1f, [&](float v) { value = v; })->OnUpdate([] {
    throw std::runtime_error("callback broke");
  });
  h.Step(6);
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(engine::Log::HasCaptured("callback broke", engine::Log::Level::ERROR));
}

TEST_F(TweenTest, NullTargetGivesAnInactiveTweenThatStillChains) {
  // A null target yields an inactive tween object, not a null pointer, so the chained calls have
  // something to act on.
  TweenPtr t = tw::Move(nullptr, {1, 1, 0}, 1)->SetEase(Ease::LINEAR)->SetLoops(2);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(engine::Log::HasCaptured("null target", engine::Log::Level::ERROR));
  h.Step();
}

}  // namespace

namespace {

TEST_F(TweenTest, CalmKeepsEndlessLoopsAtTheirStartAndFiniteTweensOnTime) {
  // The destructor turns the static switch off however the test ends; left on, it would change the
  // tweens of later tests.
  struct Reset {
    ~Reset() { engine::Tween::SetCalm(false); }
  } reset;
  Node* pulse = root->CreateChild("pulse");
  Node* spin = root->CreateChild("spin");
  Node* blink = root->CreateChild("blink");
  engine::Tween::SetCalm(true);
  tw::Scale(pulse, Vec3{1.5f, 1.5f, 1.5f}, 0.5f)->SetLoops(-1, LoopType::YOYO);
  tw::Rotate(spin, {0, 0, -360}, 1.f, engine::RotateMode::FAST_BEYOND_360)->SetLoops(-1, LoopType::RESTART);
  bool blinked = false;
  // Four loops of 0.1 s are 24 frames: checked after 3 (moving), 12 (not complete) and 25
  // (complete).
  tw::Scale(blink, Vec3{2, 2, 2}, 0.1f)->SetLoops(4, LoopType::YOYO)->OnComplete([&blinked] { blinked = true; });
  h.Step(3);
  // The finite one ends something: it moves and ends on time as without the option.
  EXPECT_GT(blink->localScale().x, 1.01f);
  h.Step(9);
  ExpectNear(pulse->localScale(), Vec3::One(), "pulse");
  ExpectNear(spin->localEulerAngles(), {0, 0, 0}, "spin");
  EXPECT_FALSE(blinked);
  h.Step(13);
  EXPECT_TRUE(blinked);
  ExpectNear(blink->localScale(), Vec3::One(), "blink after an even number of yoyos");

  // Turned off, the endless ones move again.
  engine::Tween::SetCalm(false);
  h.Step(10);
  EXPECT_GT(pulse->localScale().x, 1.05f);
  EXPECT_LT(spin->localEulerAngles().z, -1.f);
}

// Calm replaces motion but keeps its length, so callbacks keep their time. The camera holds its
// size and cuts at the end, a STILL tween leaves its node as it was, pop-in takes full size at
// once and fades in, and pop-out fades at full size and then drops to scale 0.
TEST_F(TweenTest, CalmCutsHoldsOrFadesOverTheSameTime) {
  struct Reset {
    ~Reset() { engine::Tween::SetCalm(false); }
  } reset;
  engine::Tween::SetCalm(true);
  auto* cam = root->CreateChild("cam")->AddComponent<engine::Camera>();
  cam->orthographicSize = 10;
  Node* pulse = root->CreateChild("pulse");
  Node* in = root->CreateChild("in");
  Node* out = root->CreateChild("out");
  in->SetLocalScale({0, 0, 0});
  // Each case ends after 12 frames, as it would with motion.
  int ended = 0;
  auto end = [&ended] { ++ended; };
  tw::CameraSize(cam, 6, 0.2f)->OnComplete(end);
  tw::Scale(pulse, 1.3f, 0.2f)->WhenCalm(engine::Calm::STILL)->OnComplete(end);
  tw::PopIn(in, Vec3::One(), 0.2f)->OnComplete(end);
  // The final state is written before the callback: alpha is back at 1, so it is the scale of 0
  // that now hides the node.
  tw::PopOut(out, 0.2f)->OnComplete([&ended, out] {
    // Put away before its completion runs.
    EXPECT_EQ(out->localScale().x, 0.f);
    EXPECT_EQ(out->GetComponent<engine::CanvasGroup>()->alpha, 1.f);
    ++ended;
  });
  h.Step(6);
  EXPECT_EQ(cam->orthographicSize, 10.f) << "held until its last frame";
  ExpectNear(pulse->localScale(), Vec3::One(), "pulse");
  ExpectNear(in->localScale(), Vec3::One(), "pop-in takes its scale at once");
  // The test adds no CanvasGroup to these nodes; the calm pop-in and pop-out supply them.
  const float in_alpha = in->GetComponent<engine::CanvasGroup>()->alpha;
  const float out_alpha = out->GetComponent<engine::CanvasGroup>()->alpha;
  EXPECT_GT(in_alpha, 0.2f);
  EXPECT_LT(in_alpha, 1.f);
  EXPECT_GT(out_alpha, 0.f);
  EXPECT_LT(out_alpha, 0.8f);
  ExpectNear(out->localScale(), Vec3::One(), "pop-out keeps its size while it fades");
  EXPECT_EQ(ended, 0);
  h.Step(6);
  EXPECT_EQ(ended, 4);
  EXPECT_EQ(cam->orthographicSize, 6.f);
  ExpectNear(pulse->localScale(), Vec3::One(), "pulse");
  EXPECT_EQ(in->GetComponent<engine::CanvasGroup>()->alpha, 1.f);

  // Without the option the same calls move as they always did.
  engine::Tween::SetCalm(false);
  Node* grow = root->CreateChild("grow");
  grow->SetLocalScale({0, 0, 0});
  tw::PopIn(grow, Vec3::One(), 0.2f);
  tw::CameraSize(cam, 10, 0.2f);
  h.Step(6);
  EXPECT_GT(grow->localScale().x, 0.1f);
  EXPECT_LT(grow->localScale().x, 0.99f);
  // By motion, pop-in works on scale and adds no CanvasGroup.
  EXPECT_EQ(grow->GetComponent<engine::CanvasGroup>(), nullptr);
  EXPECT_GT(cam->orthographicSize, 6.f);
  EXPECT_LT(cam->orthographicSize, 10.f);
}

}  // namespace
