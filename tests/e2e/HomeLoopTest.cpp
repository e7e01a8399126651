#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HandDig.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;

constexpr engine::Vec2 kFreeArea = support::kHomeFreeArea;
using support::Shown;

// A whole dig started by a tap on the home screen and steered by holding "down", the revive
// declined, the box closed, the haul collected; true once the home screen takes taps again.
bool DigByHand(support::HomeBoot& boot) { return support::DigToResults(boot) && support::CollectAndGoHome(boot); }

// Rendered at 540x960: the top bar hugs the top and the tracks the bottom of the canvas.
TEST(HomeLoopTest, HomeScreenDrawsItsBarsAtTheEdges) {
  support::HomeBoot boot({.backend = support::Harness::Backend::OFFSCREEN});
  ASSERT_TRUE(boot.BootToTitle());
  support::SkipTutorial();
  PD::item_oil_up_count = 1;
  PD::item_golden_drill_count = 2;
  ASSERT_TRUE(boot.TitleToHome());
  boot.h().Step(10);
  const auto shot = std::filesystem::path(testing::TempDir()) / "home.png";
  ASSERT_TRUE(boot.h().SaveFrame(shot));
  // Output pixels are half the canvas units: the dark coin counter at the top, a pale card face below.
  const engine::Color counter = boot.h().Pixel(370, 48);
  EXPECT_LT(counter.r + counter.g + counter.b, 1.f);
  const engine::Color card = boot.h().Pixel(60, 885);
  EXPECT_GT(card.r + card.g + card.b, 2.1f);
  const engine::Rect coin = boot.HomeNode("coin")->GetComponent<engine::RectTransform>()->WorldRect();
  const engine::Rect level = boot.HomeNode("Level")->GetComponent<engine::RectTransform>()->WorldRect();
  EXPECT_NEAR(coin.y, 96 - 50, 1);
  EXPECT_NEAR(level.y + level.h, 1920 - 40, 1);
}

TEST(HomeLoopTest, FirstStartWalksTheTutorialThroughItsFirstSteps) {
  support::HomeBoot boot;
  ASSERT_TRUE(boot.BootToHome());
  StartPanel* home = boot.home();
  ASSERT_EQ(PD::teach_process, 0);
  // Step 0: only the free area, the coins and the options are there; the first dig shows the hint.
  EXPECT_FALSE(Shown(home->Level));
  EXPECT_FALSE(Shown(home->btn_collection->node()));
  EXPECT_FALSE(Shown(home->btn_auto->node()));
  boot.Tap(kFreeArea);
  ASSERT_EQ(UICenter::instance->GetCurrentPanel(), "GamePanel");
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  ASSERT_TRUE(boot.StepUntil([p] { return Shown(p->teach1->node()) && p->teach1->interactable; }, 60 * 8));
  EXPECT_EQ(PD::teach_process, 0);
  boot.Tap({200, 300});  // anywhere
  EXPECT_EQ(PD::teach_process, 1);
  EXPECT_FALSE(Shown(p->teach1->node()));
  // The rest of that dig by hand, then home: step 1 shows the upgrade hint and the tracks.
  engine::Input::InjectKey(SDLK_DOWN, true);
  ASSERT_TRUE(boot.StepUntil([] { return !GameManager::instance->isOnDig; }, 60 * 120));
  engine::Input::InjectKey(SDLK_DOWN, false);
  ASSERT_TRUE(boot.StepUntil(
      [p] { return !p->results_running() && p->isClick && p->btn_normal_get->node()->localScale().x == 1.f; },
      60 * 60));
  boot.TapNode(p->btn_normal_get->node());
  ASSERT_TRUE(boot.StepUntil([home] { return UICenter::instance->IsCurrent("StartPanel") && home->isClick; }, 60 * 5));
  EXPECT_TRUE(Shown(home->Level));
  EXPECT_TRUE(Shown(home->teach_2->node()));
  EXPECT_FALSE(Shown(home->btn_collection->node()));
  ASSERT_TRUE(boot.StepUntil([home] { return home->teach_2->interactable; }, 60 * 3));
  boot.TapNode(home->teach_2->node());
  EXPECT_EQ(PD::teach_process, 2);
  EXPECT_FALSE(Shown(home->teach_2->node()));
  EXPECT_TRUE(Shown(home->teach_3));
  EXPECT_TRUE(Shown(home->btn_collection->node()));
  EXPECT_FALSE(Shown(home->btn_auto->node()));
  EXPECT_EQ(UICenter::instance->GetCurrentPanel(), "StartPanel");
  // Step 2 ends by opening the collection.
  support::AddPlainPanel("CollectionPanel");
  boot.TapNode(home->btn_collection->node());
  boot.h().Step(30);
  EXPECT_EQ(PD::teach_process, 3);
  EXPECT_EQ(UICenter::instance->GetCurrentPanel(), "CollectionPanel");
}

TEST(HomeLoopTest, VideoUpgradeOfferedAfterTwoStartsWithNothingAffordable) {
  support::HomeBoot boot;
  ASSERT_TRUE(boot.BootToTitle());
  support::SkipTutorial();
  PD::ChangeCoin(-PD::coin);
  // Prices out of reach of a few shallow digs; the oil of each dig stays that of level 1.
  PD::fish_line_length_level = 50;
  PD::fish_line_strength_level = 50;
  PD::offline_income_level = 50;
  ASSERT_TRUE(boot.TitleToHome());
  StartPanel* home = boot.home();
  auto offered = [home] { return Shown(home->btn_video_length->node()) || Shown(home->btn_video_strength->node()); };
  ASSERT_TRUE(DigByHand(boot));
  EXPECT_EQ(home->non_coin_count, 1);
  EXPECT_FALSE(offered());
  ASSERT_TRUE(DigByHand(boot));
  ASSERT_TRUE(offered());
  EXPECT_EQ(home->non_coin_count, 0);
  const bool length = Shown(home->btn_video_length->node());
  EXPECT_TRUE(Shown(length ? home->length_point : home->strength_point));
  const int64_t coins = PD::coin;
  boot.TapNode((length ? home->btn_video_length : home->btn_video_strength)->node());
  boot.h().Step(20);
  EXPECT_EQ(length ? PD::fish_line_length_level : PD::fish_line_strength_level, 51);
  EXPECT_EQ(PD::coin, coins);
  EXPECT_FALSE(offered());
  EXPECT_TRUE(home->isClick);
}

}  // namespace
