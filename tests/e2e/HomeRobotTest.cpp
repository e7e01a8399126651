#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GroundManager.h"
#include "game/PlayerManager.h"
#include "game/TileData.h"
#include "support/HomeLookTest.h"

namespace {

// The robot on the home screen of a first start stands on the grass, drawn over it, exactly as
// it stands after every dig's landing.
class HomeRobotTest : public support::HomeLookTest {};

TEST_F(HomeRobotTest, FirstStartRobotStandsOnTheGrassAsAfterADig) {
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(boot.BootToHome());
  PlayerManager& pm = *PlayerManager::instance;
  // Where and how the landing leaves it (the teleport's last steps).
  EXPECT_NEAR(pm.node()->position().y, GroundManager::GetPlayerPos({0, 0}).y, 1e-5);
  EXPECT_NEAR(pm.node()->position().y, pm.orginal.y, 1e-5);
  EXPECT_FLOAT_EQ(pm.body->localScale().x, pm.orginal_scale.x);
  EXPECT_FLOAT_EQ(pm.body->localScale().y, pm.orginal_scale.y);
  EXPECT_EQ(pm.body_animation->drawOrderBase(), 15000);
  TileData* grass = GroundManager::instance->JudgeGroundTitle(0, 1);
  ASSERT_NE(grass, nullptr);
  engine::Node* track = pm.body->Find("track/pic");
  ASSERT_NE(track, nullptr);
  EXPECT_GT(track->GetComponent<engine::SpriteRenderer>()->sortingOrder, grass->sortingOrder());

  Shot("home_robot.png");
  // The middle of the tracks shows their steel grey, not the grass in front of them.
  const engine::Vec2 at = engine::Camera::main()->WorldToScreen(track->position());
  const float k = 540.f / engine::Camera::kCanvasWidth;
  const engine::Color c = PixelAt(int(at.x * k), int(at.y * k));
  EXPECT_LT(c.g - std::min(c.r, c.b), 0.12f) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
