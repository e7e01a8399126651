/*
 * Runs the driller through whole digs in a simulated world and reads the results from its
 * counters, the tile grid and the calls the host recorded. A test sets the host's oil, weight,
 * role or level first, since StartDig begins the dig and its first step down at once. Further
 * steps come from MoveTo calls, touches, keys or held buttons, with frames run in between. Despite
 * its name, isMove is true while the driller is idle and ready for a step, so waiting for it means
 * waiting for the current step to finish.
 */
#include "game/PlayerManager.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "data/LifetimeStats.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/SkeletonAnimation.h"
#include "game/TileData.h"
#include "support/DigWorld.h"

namespace {

using Pebblekit::Coordinates;

class PlayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.host.teach_process = 1;
    w.Settle();
  }
  PlayerManager& p() { return *w.player; }
  TileData* Tile(int x, int y) { return w.ground->JudgeGroundTitle(x, y); }
  // Frames until the driller is idle again.
  int UntilIdle() { return w.StepUntil([this] { return p().isMove; }, 600); }
  // Empties every tile of the first rows so steps only move.
  void ClearItems(int rows) {
    for (int y = 1; y <= rows; ++y)
      for (int x = -2; x <= 2; ++x)
        if (TileData* td = Tile(x, y)) {
          // The item goes back to the pool while the tile still points to it; clearing the pointer
          // first would lose the way to return it. The id is reset as well, so the tile no longer
          // counts as holding anything.
          if (td->item) w.pool->ReturnObject(td->item.get());
          td->item = nullptr;
          td->item_id = 0;
        }
  }
  support::DigWorld w;
};

TEST_F(PlayerManagerTest, CreatedIdleWithTheSelectedBody) {
  EXPECT_TRUE(p().isMove);
  EXPECT_EQ(p().visual_field, 1);
  EXPECT_EQ(p().timings(), StepTimings::Created());
  ASSERT_TRUE(p().body);
  EXPECT_EQ(p().body->name(), "hero1");
  ASSERT_NE(p().body_animation, nullptr);
  for (const char* clip : {"01", "02", "03", "05"}) EXPECT_TRUE(p().body_animation->HasClip(clip)) << clip;
  EXPECT_NEAR(p().orginal.y, 2.6f, 1e-5);
}

TEST(PlayerManagerDigTest, StepTimingsByDigKind) {
  struct Case {
    bool automatic, sprint;
    StepTimings at_start;
  };
  const Case cases[] = {{false, false, StepTimings::Manual()}, {true, false, StepTimings::Fast()}, {false, true, StepTimings::Fast()}};
  for (const Case& c : cases) {
    support::DigWorld fresh;
    fresh.Settle();
    // Both flags have to be set before StartDig, because the timings are compared straight after
    // it. Either flag alone selects the fast set.
    fresh.player->isAuto = c.automatic;
    fresh.player->isSprint = c.sprint;
    fresh.StartDig();
    EXPECT_EQ(fresh.player->timings(), c.at_start) << c.automatic << c.sprint;
  }
}

TEST_F(PlayerManagerTest, StepIntoATileAndIntoAnEmptyCell) {
  ClearItems(7);
  w.host.oil = 50;
  w.StartDig();  // the first step down starts at once
  EXPECT_FALSE(p().isMove);
  // Oil is paid when a step begins, not when it lands: 50 is already 49 with the driller still on
  // its way. The logical position has also moved to the target cell, ahead of the node.
  EXPECT_EQ(p().CURRENT_OIL, 49);
  EXPECT_EQ(p().player_pos, Coordinates(0, 1));
  // The index runs seven ahead of the depth, so depth 1 gives 8. The sprint test checks the same
  // relation at depth 14.
  EXPECT_EQ(w.ground->current_index, 8);
  EXPECT_EQ(w.host.depth_process.back(), 1);
  EXPECT_EQ(w.host.vibrations, 1);
  // The camera and the gauge follow the driller while it moves.
  w.h.Step(18);
  const engine::Vec3 at = w.player_node->position();
  // The camera keeps 2.6 below the driller. That is the driller's starting height, so the offset
  // puts the camera at y 0 for a driller that has not left the surface.
  EXPECT_NEAR(w.camera->node()->position().y, at.y - 2.6f, 1e-4);
  EXPECT_EQ(w.camera->node()->position().z, -5);
  // The gauge takes the driller's distance from screen x 540, scaled by 0.75. A driller at screen
  // x 700 would put it at (700 - 540) * 0.75 = 120.
  EXPECT_NEAR(w.host.panel_nodes[GameDisplay::Part::GAME_PROCESS]->localPosition().x,
              (w.camera->WorldToScreen(at).x - 540) * 0.75f, 1e-3);
  // 0.2 s drilling, 0.2 s up to the tile, 0.1 s into the cell.
  const int solid = 18 + UntilIdle();
  // The 18 frames run above belong to the same step and are added back. The expected 0.5 s is 30
  // frames, with two and a half frames of slack.
  EXPECT_NEAR(solid / 60.0, 0.5, 2.5 / 60) << solid;
  EXPECT_EQ(Tile(0, 1), nullptr);
  EXPECT_NEAR(w.player_node->position().y, GroundManager::GetPlayerPos({0, 1}).y, 1e-4);
  EXPECT_NEAR(w.camera->node()->position().y, w.player_node->position().y - 2.6f, 1e-4) << "the step's last frame too";
  EXPECT_EQ(w.host.Count("zuan02"), 1);
  EXPECT_EQ(w.host.Count("Crush02"), 1);

  // Back up is not a step; sideways into the broken cell (via a detour) is empty.
  w.ground->DestroyGroundTile({1, 1});
  // The target cell was broken beforehand, so this step has nothing to drill. It takes half the
  // time of a solid one but still costs one oil, 49 to 48.
  p().MoveToRight();
  EXPECT_EQ(p().CURRENT_OIL, 48);
  const int empty = UntilIdle();
  EXPECT_NEAR(empty / 60.0, 0.25, 2.5 / 60) << empty;
  EXPECT_EQ(p().player_pos, Coordinates(1, 1));
  EXPECT_EQ(p().CURRENT_WEIGHT, w.host.weight);
  EXPECT_TRUE(p().body_animation->mirror());
  // Tiles exist from x -2 to 2, yet the driller may only stand on -1 to 1. A refused step must
  // leave it idle and cost no oil.
  p().MoveToRight();  // the edge of reach
  EXPECT_TRUE(p().isMove);
  EXPECT_EQ(p().CURRENT_OIL, 48);
}

TEST_F(PlayerManagerTest, BusyDrillerRefusesSteps) {
  ClearItems(7);
  w.StartDig();
  // Read after StartDig, so the first step is already paid for. The two requests that follow
  // arrive in mid-step and must change neither the oil nor the target cell.
  const int oil = p().CURRENT_OIL;
  p().MoveToDown();
  p().MoveToLeft();
  EXPECT_EQ(p().CURRENT_OIL, oil);
  EXPECT_EQ(p().player_pos, Coordinates(0, 1));
}

TEST_F(PlayerManagerTest, HardTileBouncesThenBreaks) {
  ClearItems(7);
  // Two hits are needed. The first lowers hp to 1 and sends the driller back to (0, 0); the second
  // breaks the tile and lets it in. Each attempt costs one oil, bounce or not: 10, 9, 8.
  Tile(0, 1)->hp = 2;
  w.host.oil = 10;
  w.StartDig();
  UntilIdle();
  EXPECT_EQ(p().player_pos, Coordinates(0, 0));
  ASSERT_NE(Tile(0, 1), nullptr);
  EXPECT_EQ(Tile(0, 1)->hp, 1);
  EXPECT_EQ(p().CURRENT_OIL, 9);
  // ClearItems emptied the tile beforehand, so the single child can only have come from the hit.
  EXPECT_EQ(Tile(0, 1)->node()->ChildCount(), 1) << "a crack effect";
  EXPECT_NEAR(w.player_node->position().y, GroundManager::GetPlayerPos({0, 0}).y, 1e-4);
  p().MoveToDown();
  UntilIdle();
  EXPECT_EQ(p().player_pos, Coordinates(0, 1));
  EXPECT_EQ(Tile(0, 1), nullptr);
  EXPECT_EQ(p().CURRENT_OIL, 8);
}

TEST_F(PlayerManagerTest, PickUpsByKind) {
  ClearItems(7);
  w.host.oil = 50;
  w.host.weight = 10;
  Tile(0, 1)->ChangeRareItem(1, 10003);
  Tile(0, 2)->ChangeBaoXiang();
  Tile(0, 3)->ChangeDollar();
  w.StartDig();
  p().isHasDollar = true;
  UntilIdle();
  EXPECT_EQ(p().rare_list, (std::vector<int32_t>{10003}));
  EXPECT_EQ(w.host.rare_item_process, 1);
  EXPECT_EQ(p().CURRENT_WEIGHT, 9);
  EXPECT_EQ(w.host.Count("gold1"), 1);
  EXPECT_EQ(w.host.judged_new, (std::vector<int32_t>{10003}));
  ASSERT_GT(w.ui->ChildCount(), 0);
  p().MoveToDown();
  UntilIdle();
  EXPECT_TRUE(p().isGetBox);
  EXPECT_FALSE(p().isHasDollar);
  EXPECT_EQ(p().CURRENT_WEIGHT, 9) << "the box costs nothing";
  // The box has just cleared this flag, so it is raised again to show that cash clears it too.
  p().isHasDollar = true;
  p().MoveToDown();
  UntilIdle();
  EXPECT_EQ(w.host.dollars.size(), 1u);
  EXPECT_FALSE(p().isHasDollar);
  EXPECT_EQ(p().CURRENT_WEIGHT, 9);
  // The text shows room used out of the total. Of the three pick-ups just the rare item took room,
  // 10 to 9, which makes 1 of 10.
  EXPECT_EQ(w.host.weight_text, "1/10");
  EXPECT_TRUE(p().normal_list.empty());
  w.h.StepSeconds(0.7f);
  EXPECT_EQ(w.pool->FreeCount("fish_icon"), 2) << "both icons flew and came back";
}

TEST_F(PlayerManagerTest, MissingPriceIsLoggedAndTheItemStillCounts) {
  ClearItems(7);
  w.host.normal_prices.erase(1004);
  Tile(0, 1)->item = w.pool->CreateNormalItem("1004", Tile(0, 1)->node());
  Tile(0, 1)->item_id = 1004;
  // Clearing the capture here ties the match below to this dig and not to anything logged during
  // set-up.
  engine::Log::ClearCaptured();
  w.StartDig();
  UntilIdle();
  EXPECT_TRUE(engine::Log::HasCaptured("no price row for item 1004", engine::Log::Level::ERROR));
  EXPECT_EQ(p().normal_list, (std::vector<int32_t>{1004}));
  EXPECT_EQ(p().CURRENT_WEIGHT, w.host.weight - 1);
  EXPECT_TRUE(p().isMove);
}

TEST_F(PlayerManagerTest, GoldenRushTurnsThreeRows) {
  LifetimeStats::ResetForTests();
  ClearItems(7);
  w.host.oil = 6;
  w.host.weight = 4;
  // A rare find raises this progress by one, so starting at 7 makes the next find the eighth,
  // which sets off the rush and puts the progress back to 0.
  w.host.rare_item_process = 7;
  Tile(0, 1)->item = w.pool->CreateNormalItem("1001", Tile(0, 1)->node());
  Tile(0, 1)->item_id = 1001;
  w.StartDig();
  UntilIdle();  // a normal item: weight 3 left, oil 5
  EXPECT_EQ(p().CURRENT_WEIGHT, 3);
  Tile(0, 2)->ChangeRareItem(2, 10007);
  p().MoveToDown();
  const int frames = UntilIdle();
  EXPECT_NEAR(frames / 60.0, 0.4 + 1.5, 0.15) << frames;
  EXPECT_EQ(w.host.rare_item_process, 0);
  // Room goes 4, 3 after the normal item, 2 after the rare one, then 7 are added: 9. The total
  // grows by the same 7, from 4 to 11.
  EXPECT_EQ(p().CURRENT_WEIGHT, 9);
  EXPECT_EQ(p().GAME_WEIGHT, 4 + 7);
  // Two steps took the oil from 6 to 4, so at least 6 must have been added. A lower bound is used
  // instead of an exact value.
  EXPECT_GE(p().CURRENT_OIL, 10);
  EXPECT_EQ(p().rare_process, 5);
  for (int y = 3; y <= 5; ++y)
    for (int x = -2; x <= 2; ++x) {
      ASSERT_NE(Tile(x, y), nullptr);
      // The rows turned are the three below the driller, which stands at y 2, and they all take
      // the id of the find that set off the rush.
      EXPECT_EQ(Tile(x, y)->item_id, 10007) << x << "," << y;
    }
  EXPECT_EQ(w.host.Count("gold_fish"), 3);
  EXPECT_EQ(w.host.game_overs, 0);
  EXPECT_EQ(LifetimeStats::DigGoldenRushes(), 1);
  // Rare finds in the turned rows do not raise the progress again.
  p().MoveToDown();
  UntilIdle();
  EXPECT_EQ(p().rare_list.size(), 2u);
  EXPECT_EQ(w.host.rare_item_process, 0);
  EXPECT_EQ(LifetimeStats::DigGoldenRushes(), 1);
}

TEST_F(PlayerManagerTest, SprintStepCountAndCost) {
  w.host.oil = 20;
  w.host.weight = 5;
  p().isSprint = true;
  w.StartDig();
  // The sprint makes one step more than half_length: 13 here, and the driller ends at y 14 with
  // auto_count 14.
  EXPECT_EQ(p().half_length, 13);
  w.StepUntil([this] { return p().isMove; }, 60 * 30);
  EXPECT_EQ(p().player_pos.y, 14);
  EXPECT_EQ(p().auto_count, 14);
  EXPECT_EQ(p().CURRENT_OIL, 20);
  // The tiles were not emptied for this test, so room staying at 5 must hold whatever lay in the
  // path. Oil is likewise untouched by all 14 steps.
  EXPECT_EQ(p().CURRENT_WEIGHT, 5);
  EXPECT_FALSE(p().isSprint);
  EXPECT_EQ(p().timings(), StepTimings::Manual());
  EXPECT_EQ(w.ground->current_index, 7 + 14);
  for (int y = 1; y <= 14; ++y) EXPECT_EQ(Tile(0, y), nullptr) << y;
}

TEST_F(PlayerManagerTest, DragReadsSegmentsFromOneFinger) {
  ClearItems(7);
  w.StartDig();
  UntilIdle();
  using engine::Input;
  using engine::TouchPhase;
  Input::InjectTouch(1, TouchPhase::BEGAN, {540, 900});
  w.h.Step();
  Input::InjectTouch(1, TouchPhase::MOVED, {540, 800});  // 100: not yet
  w.h.Step();
  EXPECT_TRUE(p().isMove);
  // The finger is now 200 below its start and 20 to the side. The larger axis decides the
  // direction, so this reads as a step down.
  Input::InjectTouch(1, TouchPhase::MOVED, {560, 700});
  w.h.Step();
  EXPECT_FALSE(p().isMove);
  EXPECT_EQ(p().player_pos, Coordinates(0, 2));
  UntilIdle();
  // Distance counts afresh from (560, 700), where the last step fired: 140 right and 10 down, so a
  // step right. From the first touch it would be 160 right and 210 down, which would read as
  // another step down.
  Input::InjectTouch(1, TouchPhase::MOVED, {700, 690});
  w.h.Step();
  EXPECT_EQ(p().player_pos, Coordinates(1, 2));
  UntilIdle();
  Input::InjectTouch(1, TouchPhase::ENDED, {700, 690});
  w.h.Step();
  // Two fingers: nothing is read, and the down button does not hold.
  Input::InjectTouch(1, TouchPhase::BEGAN, {300, 900});
  Input::InjectTouch(2, TouchPhase::BEGAN, {700, 900});
  w.h.Step();
  Input::InjectTouch(1, TouchPhase::MOVED, {300, 600});
  w.h.Step();
  p().OnDownEnter();
  EXPECT_FALSE(p().isDown);
  EXPECT_EQ(p().player_pos, Coordinates(1, 2));
}

TEST_F(PlayerManagerTest, HeldButtonsAndKeys) {
  ClearItems(7);
  w.StartDig();
  UntilIdle();
  p().OnLeftEnter();
  EXPECT_EQ(w.host.panel_nodes[GameDisplay::Part::BTN_LEFT]->localScale(), engine::Vec3::One());
  UntilIdle();
  w.h.Step(2);
  EXPECT_EQ(p().player_pos, Coordinates(-1, 1));
  UntilIdle();
  w.h.Step(2);
  EXPECT_FALSE(p().isLeft) << "the edge of reach clears the hold";
  // The hold was already cleared at the edge, but letting go must still put the button back to its
  // resting scale.
  p().OnLeftExit();
  EXPECT_EQ(w.host.panel_nodes[GameDisplay::Part::BTN_LEFT]->localScale(), p().orginal12);

  engine::Input::InjectKey(SDLK_s, true);
  w.h.Step(2);
  EXPECT_TRUE(p().isDown);
  EXPECT_EQ(p().player_pos, Coordinates(-1, 2));
  // The key is released while the step to (-1, 2) is running. That step finishes, and no further
  // one may follow it.
  engine::Input::InjectKey(SDLK_s, false);
  UntilIdle();
  w.h.Step(2);
  EXPECT_FALSE(p().isDown);
  EXPECT_EQ(p().player_pos, Coordinates(-1, 2));
  engine::Input::InjectKey(SDLK_RIGHT, true);
  w.h.Step(2);
  EXPECT_EQ(p().player_pos, Coordinates(0, 2));
  engine::Input::InjectKey(SDLK_RIGHT, false);
}

TEST(PlayerManagerDigTest, LuckyAtSevenOilFromLevelTen) {
  for (int level : {9, 10}) {
    support::DigWorld fresh;
    fresh.host.line_level = level;
    // The first step leaves 8, where luck must still be off, and the second leaves 7. Levels 9 and
    // 10 sit on either side of the level condition.
    fresh.host.oil = 9;
    fresh.Settle();
    fresh.StartDig();
    fresh.StepUntil([&] { return fresh.player->isMove; });
    EXPECT_FALSE(fresh.player->isLucky);
    fresh.player->MoveToDown();  // leaves 7
    fresh.StepUntil([&] { return fresh.player->isMove || fresh.host.game_overs; });
    EXPECT_EQ(fresh.player->isLucky, level >= 10) << level;
  }
}

TEST_F(PlayerManagerTest, StartBonusOfTheWindRobots) {
  w.host.role = 4;
  w.host.oil = 100;
  w.host.weight = 20;
  w.StartDig();
  EXPECT_GE(p().GAME_OIL, 130);
  EXPECT_LE(p().GAME_OIL, 180);
  // A draw of 5 would add 50 oil and 10 room, and 50 / 10 equals 10 / 2. Separate draws would soon
  // break this equality. The oil limits above correspond to draws from 3 to 8.
  EXPECT_EQ((p().GAME_OIL - 100) / 10, (p().GAME_WEIGHT - 20) / 2) << "one draw for both";
}

TEST_F(PlayerManagerTest, BlastBreaksNeighboursOfTheDownwardPath) {
  w.host.role = 3;
  w.host.oil = 200;
  w.host.weight = 200;
  w.StartDig();
  UntilIdle();
  // Reaching depth 40 takes 39 more steps if none bounces. The limit of 60 leaves room for hard
  // tiles, which use up an attempt without moving the driller deeper.
  for (int i = 0; i < 60 && p().player_pos.y < 40; ++i) {
    p().MoveToDown();
    UntilIdle();
  }
  ASSERT_EQ(p().player_pos.y, 40);
  // The driller goes straight down x 0, so gaps in the columns at -1 and 1 are counted as the
  // blasts' work.
  int broken_sides = 0;
  for (int y = 1; y <= 40; ++y)
    for (int x : {-1, 1}) broken_sides += Tile(x, y) == nullptr;
  // About three steps in ten fire (a hard row may take one without breaking).
  EXPECT_GT(broken_sides, 5);
  EXPECT_LT(broken_sides, 22);
  // Every broken tile makes this sound once, whoever broke it: 40 on the path plus the sides.
  // Twelve broken sides would give 52.
  EXPECT_EQ(w.host.Count("Crush02"), 40 + broken_sides);
}

// One room left and a blasting driller held down by the keyboard. A blast fires before the
// step's own tile is dealt with, so it can take the last room on a step that then bounces off a
// hard tile, or breaks a tile holding a find: either way the dig ends at that step. The find
// the drill met with no room left is collected all the same, with its icon and its credit, and
// the cargo shows one over ("2/1"). Seeds vary whether and when the blast fires; some must fire
// for the case.
TEST(PlayerManagerDigTest, BlastTakingTheLastRoomEndsTheDig) {
  struct Case {
    const char* path;
    int path_hp;
  };
  for (const Case c : {Case{"hard tile: every step bounces", 1000}, Case{"soft tile holding a find", 1}}) {
    int blasted_runs = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
      support::DigWorld w(seed);
      w.host.role = 3;
      w.host.oil = 40;
      w.host.weight = 1;
      w.Settle();
      for (int x : {-1, 0, 1}) {
        TileData* td = w.ground->JudgeGroundTitle(x, 1);
        ASSERT_NE(td, nullptr);
        if (td->item) w.pool->ReturnObject(td->item.get());
        td->item = nullptr;
        td->ChangeRareItem(1, 10003 + x + 1);
        // With 40 oil and one hit per step, 1000 hp cannot be worn down, so the middle tile
        // outlasts the dig in the first case.
        td->hp = x == 0 ? c.path_hp : 1;
      }
      w.StartDig();
      engine::Input::InjectKey(SDLK_DOWN, true);
      w.StepUntil([&] { return w.host.game_overs > 0; }, 60 * 60);
      engine::Input::InjectKey(SDLK_DOWN, false);
      PlayerManager& p = *w.player;
      const bool blasted = w.ground->JudgeGroundTitle(-1, 1) == nullptr || w.ground->JudgeGroundTitle(1, 1) == nullptr;
      blasted_runs += blasted;
      const bool over = blasted && c.path_hp == 1;
      EXPECT_EQ(w.host.game_overs, 1) << c.path << ", seed " << seed;
      // Room starts at 1. A blast's find brings it to 0 and the path's own find then to -1; with
      // just one of the two it ends at 0. For the hard tile this relies on a blast firing before
      // 40 oil are spent, since a dig that ran dry would still have room 1 and no finds.
      EXPECT_EQ(p.CURRENT_WEIGHT, over ? -1 : 0) << c.path << ", seed " << seed;
      EXPECT_EQ(p.rare_list.size(), over ? 2u : 1u) << c.path << ", seed " << seed;
      // Every find flew up with its sound and icon.
      EXPECT_EQ(w.host.Count("gold1"), static_cast<int>(p.rare_list.size())) << c.path << ", seed " << seed;
      EXPECT_EQ(w.host.weight_text, over ? "2/1" : "1/1") << c.path << ", seed " << seed;
      EXPECT_EQ(w.ground->JudgeGroundTitle(0, 1) == nullptr, c.path_hp == 1) << c.path << ", seed " << seed;
      if (blasted) EXPECT_GT(p.CURRENT_OIL, 0) << c.path << ", seed " << seed << ": ended by the room, not the oil";
    }
    EXPECT_GT(blasted_runs, 0) << c.path;
  }
}

TEST(PlayerManagerDigTest, ReviveOnceFromLevelFive) {
  struct Case {
    int level;
    int offers;
  };
  for (const Case c : {Case{4, 0}, Case{5, 1}}) {
    support::DigWorld fresh;
    fresh.host.line_level = c.level;
    fresh.host.oil = 2;
    fresh.host.weight = 15;
    fresh.Settle();
    fresh.StartDig();
    // The wait also ends when the driller is idle, because the first step leaves one oil and does
    // not finish the dig. The second step spends it and brings either the offer or the end.
    fresh.StepUntil([&] { return fresh.host.revive_offers + fresh.host.game_overs > 0 || fresh.player->isMove; });
    if (fresh.player->isMove) fresh.player->MoveToDown();
    fresh.StepUntil([&] { return fresh.host.revive_offers + fresh.host.game_overs > 0; });
    EXPECT_EQ(fresh.host.revive_offers, c.offers) << c.level;
    EXPECT_EQ(fresh.host.game_overs, 1 - c.offers) << c.level;
    if (c.offers == 0) continue;
    LifetimeStats::ResetForTests();
    fresh.player->Revive();
    EXPECT_EQ(LifetimeStats::DigRevives(), 1);
    EXPECT_EQ(fresh.player->CURRENT_OIL, 1);
    // The amounts after a revive fit half of what the dig started with, rounded down: 2 / 2 is 1
    // oil and 15 / 2 is 7 room.
    EXPECT_EQ(fresh.player->CURRENT_WEIGHT, 7);
    EXPECT_TRUE(fresh.player->isMove);
    // This step spends the single oil given by the revive. The dig must now end outright, with the
    // offer count still at one.
    fresh.player->MoveToDown();
    fresh.StepUntil([&] { return fresh.host.game_overs > 0; });
    EXPECT_EQ(fresh.host.revive_offers, 1);
    EXPECT_EQ(fresh.host.game_overs, 1);
  }
}

TEST(PlayerManagerDigTest, DigEndTeleportsHomeAndHandsOverTheLists) {
  for (bool box : {false, true}) {
    support::DigWorld fresh;
    fresh.host.oil = 3;
    fresh.Settle();
    if (box) fresh.ground->JudgeGroundTitle(0, 2)->ChangeBaoXiang();
    fresh.StartDig();
    for (int i = 0; i < 3 && fresh.host.game_overs == 0; ++i) {
      fresh.StepUntil([&] { return fresh.player->isMove || fresh.host.game_overs > 0; });
      if (fresh.host.game_overs == 0) fresh.player->MoveToDown();
    }
    // StepUntil gives a negative number when its frame limit passes first, so this fails if the
    // dig never reaches its result.
    ASSERT_EQ(fresh.StepUntil([&] { return fresh.host.calc_golds + fresh.host.box_panels > 0; }, 60 * 10) >= 0, true);
    // Three oil buy three steps, and three rows are reported as a depth of 30, in a single call.
    EXPECT_EQ(fresh.host.depths, (std::vector<int>{30}));
    EXPECT_EQ(fresh.player->player_pos, Coordinates(0, 0));
    EXPECT_EQ(fresh.host.box_panels, box ? 1 : 0);
    EXPECT_EQ(fresh.host.calc_golds, box ? 0 : 1);
    EXPECT_EQ(fresh.host.calc_normal, box ? std::vector<int32_t>{} : fresh.player->normal_list);
    EXPECT_NEAR(fresh.player_node->position().y, 2.6f, 1e-5);
    EXPECT_EQ(fresh.player->body->localScale(), fresh.player->orginal_scale);
    EXPECT_EQ(fresh.player->body_animation->drawOrderBase(), 15000);
    EXPECT_FALSE(fresh.player->isMove);
    if (box) {
      // With a box, the box panel comes first and the lists are held back. They reach the host
      // when CalcGold is called.
      fresh.player->CalcGold();
      EXPECT_EQ(fresh.host.calc_golds, 1);
    }
  }
}

TEST_F(PlayerManagerTest, AutomaticDigRunsToItsEnd) {
  w.host.oil = 40;
  w.host.weight = 12;
  for (int id = 1001; id <= 1036; ++id) w.host.values[id] = id - 1000;
  p().isAuto = true;
  w.StartDig();
  const int frames = w.StepUntil([this] { return w.host.calc_golds > 0; }, 60 * 120);
  ASSERT_GE(frames, 0);
  EXPECT_EQ(w.host.game_overs, 1);
  // A manual dig vibrates on its first step; an automatic one must not vibrate at all.
  EXPECT_EQ(w.host.vibrations, 0);
  const size_t collected = p().normal_list.size() + p().rare_list.size();
  EXPECT_EQ(w.host.calc_normal, p().normal_list);
  EXPECT_EQ(w.host.calc_rare, p().rare_list);
  // The dig ends when either supply runs out, and which one goes first depends on what was dug up,
  // so the check accepts both.
  EXPECT_TRUE(p().CURRENT_OIL <= 0 || p().CURRENT_WEIGHT <= 0);
  EXPECT_LE(static_cast<int>(collected), 12);
  EXPECT_GT(collected, 0u);
}

}  // namespace
