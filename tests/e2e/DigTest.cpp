/*
 * Boots the real game scene headless and checks it at two moments: at rest on the surface, and
 * after a whole automatic dig. Each test gets a fresh boot from the fixture, which waits for the
 * scene, its singletons and the ground before the test body runs. The dig test then steps frames
 * until the driller is home again, gathering depth along the way, and compares the end state with
 * the limits the dig started with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/Time.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/GroundManager.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/TileData.h"
#include "support/GameBoot.h"

namespace {

using Pebblekit::Coordinates;

class DigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene parses on a background thread; headless frames can outrun it on a cold cache.
    bool up = boot.Boot();
    for (int i = 0; i < 100 && !up; ++i)
      up = boot.StepUntil([] { return Pebblekit::UICenter::instance && Pebblekit::UICenter::instance->IsCurrent("LogoPanel"); }, 900);
    // These are fatal assertions because the wait below and the test bodies dereference the
    // singletons without checking them.
    ASSERT_TRUE(up);
    ASSERT_NE(PlayerManager::instance, nullptr);
    ASSERT_NE(GroundManager::instance, nullptr);
    ASSERT_NE(ObjectPool::instance, nullptr);
    // The ground lays itself out on its first frame, after a short wait.
    ASSERT_TRUE(boot.StepUntil([] { return GroundManager::instance->ground_list.size() == 7; }, 10));
  }
  // True once the driller is back at the surface after a dig.
  bool Home() const {
    PlayerManager* p = PlayerManager::instance;
    // The end of the dig alone is not enough: the driller must also stand on the origin tile with
    // its draw order back at 15000. The animation pointer is tested before it is read.
    return !GameManager::instance->isOnDig && p->player_pos == Coordinates(0, 0) && p->body_animation &&
           p->body_animation->drawOrderBase() == 15000;
  }
  support::GameBoot boot;
};

TEST_F(DigTest, SceneGroundAndDrillerAreReadyAtTheSurface) {
  GroundManager& g = *GroundManager::instance;
  PlayerManager& p = *PlayerManager::instance;
  ASSERT_EQ(g.ground_list.size(), 7u);
  EXPECT_EQ(g.tiles.size(), 19u);
  int items = 0;
  for (const auto& row : g.ground_list)
    for (const auto& td : row.tile) {
      ASSERT_TRUE(td);
      // Item id 0 marks a tile without an item, so there is no node to check.
      if (td->item_id == 0) continue;
      ++items;
      ASSERT_TRUE(td->item) << td->item_id;
      EXPECT_EQ(td->item->name(), std::to_string(td->item_id));
    }
  // Without this, a ground with no items would pass the loop above unchecked.
  EXPECT_GT(items, 0);
  EXPECT_TRUE(p.isMove);
  ASSERT_TRUE(p.body);
  EXPECT_EQ(p.body->name(), "hero" + std::to_string(PlayerDataManager::current_selsetor_role));
  EXPECT_EQ(p.player_pos, Coordinates(0, 0));
  EXPECT_TRUE(p.node()->Find("yingzi")->activeSelf());
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST_F(DigTest, AutomaticDigRunsToTheSurfaceWithItsHaul) {
  PlayerManager& p = *PlayerManager::instance;
  GameManager& gm = *GameManager::instance;
  // A long dig, so the measurement is of digging rather than of the start and the return.
  PlayerDataManager::fish_line_length = 150;
  PlayerDataManager::fish_line_strength = 60;
  p.isAuto = true;
  const double game_start = engine::Time::time();
  const auto wall_start = std::chrono::steady_clock::now();
  gm.StartGame();
  ASSERT_TRUE(gm.isOnDig);
  const int oil = p.GAME_OIL, weight = p.GAME_WEIGHT;
  EXPECT_GT(oil, 0);
  EXPECT_EQ(p.timings(), StepTimings::Fast());
  // The predicate below also collects data, since the position is back at row 0 once the wait
  // ends. The -1 means not yet reported, so only the depth seen when the dig is first found over
  // is kept.
  int deepest = 0, reported = -1;
  ASSERT_TRUE(boot.StepUntil(
      [&] {
        deepest = std::max(deepest, p.player_pos.y);
        if (reported < 0 && !gm.isOnDig) reported = gm.depth;
        return Home();
      },
      60 * 600));
  const double game_seconds = engine::Time::time() - game_start;
  const double wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("automatic dig: %d oil, %d cargo, depth %d, %.1f s of game time in %.3f s of wall time: %.0fx\n", oil,
              weight, deepest, game_seconds, wall_seconds, game_seconds / wall_seconds);

  EXPECT_GT(deepest, 0);
  EXPECT_TRUE(p.CURRENT_OIL <= 0 || p.CURRENT_WEIGHT <= 0);
  // Depth counts 10 per row: a deepest row of 12 must be reported as 120.
  EXPECT_EQ(reported, deepest * 10);
  for (int32_t id : p.normal_list) EXPECT_TRUE(id >= 1001 && id < 10001) << id;
  for (int32_t id : p.rare_list) EXPECT_GE(id, 10001);
  // Each collected item takes at least one unit of cargo, so the haul cannot outnumber the
  // starting capacity.
  EXPECT_LE(static_cast<int>(p.normal_list.size() + p.rare_list.size()), p.GAME_WEIGHT);
  EXPECT_NEAR(p.node()->position().y, p.orginal.y, 1e-4);
  EXPECT_EQ(p.body->localScale(), p.orginal_scale);
  EXPECT_FALSE(p.isMove);
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

}  // namespace
