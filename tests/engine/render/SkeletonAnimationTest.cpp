/*
 * Plays keyed clips on a small three-part rig and compares the part transforms with values worked
 * out by hand. The fixture builds the rig and hands the skeleton two clips; a test then calls
 * Play, Step or a setter and reads the pose back from the nodes. Steps are sixtieths of a second,
 * so 15 frames make t = 0.25. The template tests at the end build the skeleton from JSON instead,
 * to check that authored fields take effect and that bad clip data is reported.
 */
#include "engine/render/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Template.h"
#include "support/Harness.h"

namespace engine {
namespace {

using support::Harness;

// body: still, authored order 1. drill: rest (0.5, -0.2), order 2, bobbing down and turning.
class SkeletonAnimationTest : public ::testing::Test {
 protected:
  // The parts get their sorting orders before the skeleton is added; the draw order test takes 1
  // and 2 as the authored values.
  SkeletonAnimationTest() {
    Node* robot = h_.world().CreateRoot("Robot");
    body_ = robot->CreateChild("body");
    body_->AddComponent<SpriteRenderer>()->sortingOrder = 1;
    drill_ = robot->CreateChild("drill");
    drill_->SetLocalPosition({0.5f, -0.2f, 0});
    drill_->AddComponent<SpriteRenderer>()->sortingOrder = 2;
    tip_ = drill_->CreateChild("tip");
    skel_ = robot->AddComponent<SkeletonAnimation>();
    SkeletonAnimation::Clip dig{1.f, true, {}};
    // A key may leave out position or scale. The drill's key at 0.5 has no scale, so scale runs
    // straight from 0 to 1 while position and angle change course at 0.5. The first keyed y is 0
    // and the rest y is -0.2, so a pose shows which of the two it came from.
    dig.keys = {{"drill", 0.f, Vec2{0.5f, 0}, 0.f, Vec2{1, 1}},
                {"drill", 0.5f, Vec2{0.5f, -1}, 45.f, std::nullopt},
                {"drill", 1.f, Vec2{0.5f, 0}, 90.f, Vec2{2, 1}},
                {"tip", 0.f, std::nullopt, 0.f, std::nullopt},
                {"tip", 1.f, std::nullopt, 360.f, std::nullopt}};
    skel_->AddClip("01", dig);
    SkeletonAnimation::Clip wave{0.5f, false, {{"body", 0.f, std::nullopt, 0.f, std::nullopt},
                                               {"body", 0.5f, std::nullopt, -30.f, std::nullopt}}};
    skel_->AddClip("02", wave);
  }

  // The constructor body fills this world; the pointers below are borrowed from it and never
  // deleted here.
  Harness h_;
  Node* body_;
  Node* drill_;
  Node* tip_;
  SkeletonAnimation* skel_;
};

// Frames add up over the cases: 15 + 15 + 24 = 54 is t = 0.9, four fifths of the way from the key
// at 0.5 to the one at 1, so y = -1 + 0.8 * 1 = -0.2 and the angle is 45 + 0.8 * 45 = 81.
TEST_F(SkeletonAnimationTest, ClipValuesAtChosenTimes) {
  ASSERT_TRUE(skel_->Play("01", true));
  struct Case {
    int frames;  // frames stepped since the previous case
    float y, rot, scale_x, tip_rot;
  } cases[] = {
      {0, 0.f, 0.f, 1.f, 0.f},          // Play poses the first key at once
      {15, -0.5f, 22.5f, 1.25f, 90.f},  // t = 0.25: half way to the second key; scale keyed at 0 and 1 only
      {15, -1.f, 45.f, 1.5f, 180.f},    // t = 0.5
      {24, -0.2f, 81.f, 1.9f, 324.f},   // t = 0.9
      {12, -0.2f, 9.f, 1.1f, 36.f},     // t = 1.1 wraps to 0.1
  };
  for (const Case& c : cases) {
    h_.Step(c.frames);
    const float t = skel_->time();
    EXPECT_NEAR(drill_->localPosition().x, 0.5f, 1e-4f) << t;
    EXPECT_NEAR(drill_->localPosition().y, c.y, 1e-3f) << t;
    EXPECT_NEAR(drill_->localEulerAngles().z, c.rot, 1e-2f) << t;
    EXPECT_NEAR(drill_->localScale().x, c.scale_x, 1e-3f) << t;
    EXPECT_NEAR(tip_->localEulerAngles().z, c.tip_rot, 5e-2f) << t;
  }
  EXPECT_FALSE(skel_->isComplete());
}

TEST_F(SkeletonAnimationTest, OnceClipHoldsItsLastPoseAndUnkeyedPartsReturnToRest) {
  ASSERT_TRUE(skel_->Play("01", true));
  h_.Step(30);
  // The switch must pose the rig at once: no frame is stepped before the exact comparisons with
  // the rest pose.
  ASSERT_TRUE(skel_->Play("02", false));
  // drill is not in "02": back at its rest pose.
  EXPECT_EQ(drill_->localPosition(), Vec3(0.5f, -0.2f, 0));
  EXPECT_EQ(drill_->localEulerAngles().z, 0.f);
  // t = 0.25 is half of this 0.5 s clip, so half of -30. The 30 frames after it run past the end,
  // where the last key holds.
  h_.Step(15);
  EXPECT_NEAR(body_->localEulerAngles().z, -15.f, 1e-2f);
  EXPECT_FALSE(skel_->isComplete());
  h_.Step(30);
  EXPECT_NEAR(body_->localEulerAngles().z, -30.f, 1e-4f);
  EXPECT_TRUE(skel_->isComplete());
}

TEST_F(SkeletonAnimationTest, LoopArgumentOverridesTheClip) {
  ASSERT_TRUE(skel_->Play("01", false));
  // 1.5 s into a 1 s clip authored as looping: had the clip's own flag won, the drill would stand
  // at 45, its pose for t = 0.5.
  h_.Step(90);
  EXPECT_TRUE(skel_->isComplete());
  EXPECT_NEAR(drill_->localEulerAngles().z, 90.f, 1e-4f);
}

TEST_F(SkeletonAnimationTest, MirrorFlipsTheRigAboutTheVerticalAxis) {
  ASSERT_TRUE(skel_->Play("01", true));
  h_.Step(15);  // t = 0.25
  const Vec2 tip_world = tip_->TransformPoint({0.3f, 0.1f});
  skel_->SetMirror(true);
  // Negating a part's x, angle and x scale reflects everything below it. The nested tip must
  // therefore keep its own values, or the two flips would cancel and the point check below would
  // fail.
  EXPECT_NEAR(drill_->localPosition().x, -0.5f, 1e-4f);
  EXPECT_NEAR(drill_->localEulerAngles().z, -22.5f, 1e-2f);
  EXPECT_NEAR(drill_->localScale().x, -1.25f, 1e-3f);
  // Every point of the rig lands on its mirror image.
  const Vec2 mirrored = tip_->TransformPoint({0.3f, 0.1f});
  EXPECT_NEAR(mirrored.x, -tip_world.x, 1e-4f);
  EXPECT_NEAR(mirrored.y, tip_world.y, 1e-4f);
  // The skeleton's own node is left alone, and the mirror keeps up with the clip.
  EXPECT_EQ(skel_->node()->localScale(), Vec3::One());
  h_.Step(15);
  EXPECT_NEAR(drill_->localEulerAngles().z, -45.f, 1e-2f);
  // The body has no key in this clip, so unkeyed parts have to be mirrored too.
  EXPECT_NEAR(body_->localScale().x, -1.f, 1e-4f);
  skel_->SetMirror(false);
  EXPECT_NEAR(drill_->localEulerAngles().z, 45.f, 1e-2f);
  EXPECT_NEAR(body_->localScale().x, 1.f, 1e-4f);
}

TEST_F(SkeletonAnimationTest, DrawOrderBaseShiftsEveryPartKeepingTheirOrder) {
  skel_->SetDrawOrderBase(40);
  EXPECT_EQ(body_->GetComponent<SpriteRenderer>()->sortingOrder, 41);
  EXPECT_EQ(drill_->GetComponent<SpriteRenderer>()->sortingOrder, 42);
  // The base is added to the authored order, not to the last result: 1 - 5 = -4, where adding to
  // 41 would give 36.
  skel_->SetDrawOrderBase(-5);
  EXPECT_EQ(body_->GetComponent<SpriteRenderer>()->sortingOrder, -4);
  EXPECT_EQ(drill_->GetComponent<SpriteRenderer>()->sortingOrder, -3);
}

TEST_F(SkeletonAnimationTest, UnknownClipIsAnErrorAndKeepsPlaying) {
  ASSERT_TRUE(skel_->Play("01", true));
  // Cleared so that only this Play can supply the message; the console is off because the error is
  // expected.
  Log::ClearCaptured();
  Log::SetConsole(false);
  EXPECT_FALSE(skel_->Play("99", true));
  Log::SetConsole(true);
  EXPECT_TRUE(Log::HasCaptured("no animation clip \"99\"", Log::Level::ERROR));
  EXPECT_EQ(skel_->currentClip(), "01");
}

TEST_F(SkeletonAnimationTest, TimeScaleZeroStandsStill) {
  ASSERT_TRUE(skel_->Play("01", true));
  // Moves the clip off zero first, so that a reset would be noticed as well as an advance.
  h_.Step(6);
  const float t = skel_->time();
  h_.world().time().timeScale = 0;
  h_.Step(30);
  EXPECT_EQ(skel_->time(), t);
}

TEST(SkeletonAnimationTemplateTest, ClipsDefaultAndOrderComeFromTheTemplate) {
  Harness h;
  ComponentRegistry::RegisterBuiltins();
  const char* text = R"({"name": "Robot", "components": [{"type": "SkeletonAnimation", "default": "05",
      "drawOrderBase": 10, "mirror": true,
      "clips": {"05": {"duration": 2, "loop": true, "keys": [
        {"part": "arm", "t": 0, "pos": [1, 0], "rot": 0, "scale": [1, 1]},
        {"part": "arm", "t": 2, "pos": [1, 2], "rot": 20, "scale": [3, 1]}]}}}],
    "children": [{"name": "arm", "components": [{"type": "SpriteRenderer", "sortingOrder": 3}]}]})";
  std::string error;
  auto tpl = Template::Parse(text, "Test/robot", "Test/robot", &error);
  ASSERT_NE(tpl, nullptr) << error;
  Node* robot = tpl->Instantiate(nullptr);
  ASSERT_NE(robot, nullptr);
  auto* skel = robot->GetComponent<SkeletonAnimation>();
  ASSERT_NE(skel, nullptr);
  // No Play call was made: the template's default clip starts by itself.
  EXPECT_EQ(skel->currentClip(), "05");
  EXPECT_TRUE(skel->mirror());
  Node* arm = robot->Find("arm");
  EXPECT_EQ(arm->GetComponent<SpriteRenderer>()->sortingOrder, 13);
  h.Step(60);  // t = 1
  // Half way through the 2 s clip the keys give position (1, 1), angle 10 and x scale 2; the
  // mirror then negates x, the angle and the x scale.
  EXPECT_NEAR(arm->localPosition().x, -1.f, 1e-4f);
  EXPECT_NEAR(arm->localPosition().y, 1.f, 1e-3f);
  EXPECT_NEAR(arm->localEulerAngles().z, -10.f, 1e-2f);
  EXPECT_NEAR(arm->localScale().x, -2.f, 1e-3f);
}

TEST(SkeletonAnimationTemplateTest, BadClipDataNamesTheTemplate) {
  Harness h;
  ComponentRegistry::RegisterBuiltins();
  struct Case {
    const char* fields;
    const char* message;
  } cases[] = {
      {R"("default": "07", "clips": {})", "default clip \"07\""},
      {R"("clips": {"01": {"duration": 1, "keys": [{"part": "a", "t": 3}]}})", "outside 0..1"},
      {R"("clips": {"01": {"duration": 1, "keys": [{"t": 0}]}})", "part"},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string(R"({"name": "R", "components": [{"type": "SkeletonAnimation", )") + c.fields + "}]}";
    Log::ClearCaptured();
    Log::SetConsole(false);
    std::string error;
    auto tpl = Template::Parse(text, "Test/bad", "Test/bad", &error);
    Node* n = tpl ? tpl->Instantiate(nullptr) : nullptr;
    Log::SetConsole(true);
    EXPECT_EQ(n, nullptr) << c.fields;
    // The failure may come from Parse, through the error string, or from Instantiate, through the
    // log. The log route must name the template path as well.
    const bool named = error.find(c.message) != std::string::npos ||
                       (Log::HasCaptured(c.message, Log::Level::ERROR) && Log::HasCaptured("Test/bad", Log::Level::ERROR));
    EXPECT_TRUE(named) << c.fields << " / " << error;
  }
}

}  // namespace
}  // namespace engine
