/*
 * Checks the object pool from outside, through a DigWorld that supplies the pool, its node and the
 * frame stepping. Objects are filed by name: creating one places it under the caller's parent, and
 * returning one switches it off and moves it under the pool's own node, where FreeCount sees it.
 * The later tests need frames to pass, because scene-placed children join the pool with a delay,
 * SelfDestroy hands its object back on a timer and ObRotate turns a little per frame.
 */
#include "game/ObjectPool.h"

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ObRotate.h"
#include "game/SelfDestroy.h"
#include "support/DigWorld.h"

namespace {

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.Settle();
    parent = w.root->CreateChild("parent");
  }
  support::DigWorld w;
  engine::Node* parent = nullptr;
};

TEST_F(ObjectPoolTest, ReturnedObjectsComeBackOldestFirst) {
  engine::Node* a = w.pool->CreateObject("boom", {1, 2, 0}, parent);
  engine::Node* b = w.pool->CreateObject("boom", {3, 4, 0}, parent);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name(), "boom");
  EXPECT_EQ(a->localPosition(), (engine::Vec3{1, 2, 0}));
  w.pool->ReturnObject(a);
  w.pool->ReturnObject(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->parent(), w.pool->node());
  EXPECT_EQ(w.pool->FreeCount("boom"), 2);
  // Both are free here and a went back first, so a must come out first. Last-in, first-out reuse
  // would give b.
  EXPECT_EQ(w.pool->CreateObject("boom", {5, 6, 0}, parent), a);
  EXPECT_EQ(w.pool->CreateObject("boom", {7, 8, 0}, parent), b);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->parent(), parent);
  EXPECT_EQ(a->localPosition(), (engine::Vec3{5, 6, 0}));
  EXPECT_EQ(w.pool->FreeCount("boom"), 0);
}

TEST_F(ObjectPoolTest, ReuseTakesTheParentsRotationAndKeepsScale) {
  engine::Node* a = w.pool->CreateObject("boom", {0, 0, 0}, parent);
  a->SetLocalEulerAngles({0, 0, 40});
  a->SetLocalScale({2, 2, 2});
  w.pool->ReturnObject(a);
  parent->SetLocalEulerAngles({0, 0, 30});
  engine::Node* again = w.pool->CreateObject("boom", {0, 0, 0}, parent);
  ASSERT_EQ(again, a);
  // The object went back with 40 degrees of its own. A world angle of 30 shows that its local
  // rotation was cleared on reuse; left alone it would read 70.
  EXPECT_NEAR(a->worldRotationZ(), 30, 1e-4);
  EXPECT_EQ(a->localScale(), (engine::Vec3{2, 2, 2}));
}

TEST_F(ObjectPoolTest, ReturningTwiceListsOnce) {
  engine::Node* a = w.pool->CreateObject("boom", {0, 0, 0}, parent);
  w.pool->ReturnObject(a);
  w.pool->ReturnObject(a);
  EXPECT_EQ(w.pool->FreeCount("boom"), 1);
  EXPECT_EQ(w.pool->CreateObject("boom", {0, 0, 0}, parent), a);
  // With a handed out and the list empty, this request has to make a new object. A duplicate entry
  // would give a to two owners.
  EXPECT_NE(w.pool->CreateObject("boom", {0, 0, 0}, parent), a);
}

TEST_F(ObjectPoolTest, MissingItemTemplateGivesNullAndMakesNothing) {
  const int before = parent->ChildCount();
  EXPECT_EQ(w.pool->CreateNormalItem("4242", parent), nullptr);
  EXPECT_EQ(w.pool->CreateRareItem("1001", parent), nullptr);
  EXPECT_EQ(parent->ChildCount(), before);
}

TEST_F(ObjectPoolTest, ItemsSitLowAndSlightlyOffCentre) {
  for (int i = 0; i < 30; ++i) {
    engine::Node* item = w.pool->CreateNormalItem("1001", parent);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), "1001");
    EXPECT_FLOAT_EQ(item->localPosition().y, -0.85f);
    EXPECT_LE(std::abs(item->localPosition().x), 0.21f);
    w.pool->ReturnObject(item);
  }
  EXPECT_EQ(w.pool->FreeCount("1001"), 1);  // one object served all thirty
}

TEST(ObjectPoolSceneTest, ScenePlacedChildrenJoinThePoolAfterHalfASecond) {
  // The test builds its own world because the fixture's SetUp has already run Settle before a test
  // body could add children.
  support::DigWorld fresh;
  fresh.pool->node()->CreateChild("fish_icon");
  fresh.pool->node()->CreateChild("fish_icon");
  fresh.h.Step(1);
  EXPECT_EQ(fresh.pool->FreeCount("fish_icon"), 0);
  fresh.h.StepSeconds(0.5f);
  EXPECT_EQ(fresh.pool->FreeCount("fish_icon"), 2);
}

TEST_F(ObjectPoolTest, SelfDestroyReturnsAfterOneAndAHalfSecondsEveryActivation) {
  // The second round checks that the timer starts again on reuse. Each round brackets the limit:
  // still active at 1.4 s, gone at 1.55 s.
  for (int round = 0; round < 2; ++round) {
    engine::Node* fx = w.pool->CreateObject("break", {0, 0, 0}, parent);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->GetComponent<SelfDestroy>(), nullptr);
    w.h.StepSeconds(1.4f);
    EXPECT_TRUE(fx->activeSelf()) << round;
    w.h.StepSeconds(0.15f);
    EXPECT_FALSE(fx->activeSelf()) << round;
    EXPECT_EQ(fx->parent(), w.pool->node());
  }
}

TEST_F(ObjectPoolTest, ObRotateTurnsEightHundredDegreesASecondClockwise) {
  engine::Node* spin = parent->CreateChild("spin");
  spin->AddComponent<ObRotate>();
  w.h.Step(1);  // Start
  const float before = spin->localEulerAngles().z;
  w.h.Step(6);  // 0.1 s
  float turned = spin->localEulerAngles().z - before;
  // The angle may be reported wrapped: a turn of -80 from 0 can read as 280, and 280 - 360 gives
  // -80 again.
  if (turned > 0) turned -= 360;
  EXPECT_NEAR(turned, -80, 0.5);
}

}  // namespace
