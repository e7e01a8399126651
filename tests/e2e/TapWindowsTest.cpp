#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/GroundManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HandDig.h"
#include "support/HomeBoot.h"

// Real taps and keys at the frames where a screen is between two states: a pop-up's delay, a
// button's grow-in, a pop-up's shrink, the wheel before a dig.
namespace {

using PD = PlayerDataManager;
using Pebblekit::Coordinates;
using Pebblekit::UICenter;
using support::Shown;

// Boots to the title with a player past the tutorial; prepare runs before the home screen first shows.
template <typename Prepare>
void ToHome(support::HomeBoot& boot, Prepare prepare) {
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 10;
  prepare();
  ASSERT_TRUE(boot.TitleToHome());
}

engine::Node* ResultsGroup() {
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  return p ? p->node()->Find("Get") : nullptr;
}

// Arrows and WASD on the home screen before the first dig, or during the pre-dig wheel: the
// driller stays on the surface, the first tile stays whole, no dig end runs; once the dig
// runs, the same held key steers.
TEST(TapWindowsTest, KeysStepTheDrillerOnlyInARunningDig) {
  for (const bool wheel : {false, true}) {
    SCOPED_TRACE(wheel ? "during the wheel" : "on the home screen");
    support::HomeBoot boot;
    ToHome(boot, [] {});
    PlayerManager& pm = *PlayerManager::instance;
    const int oil = pm.CURRENT_OIL;
    if (wheel) {
      boot.Tap(support::kHomeFreeArea);
      ASSERT_TRUE(boot.StepUntil(
          [] {
            const GamePanel* p = UICenter::GetPanel<GamePanel>();
            return p && Shown(p->turntable);
          },
          60));
      ASSERT_FALSE(GameManager::instance->isOnDig);
    }
    for (int key : {SDLK_DOWN, SDLK_RIGHT, SDLK_s, SDLK_d}) engine::Input::InjectKey(key, true);
    for (int frame = 0; frame < 60 * 2 && !GameManager::instance->isOnDig; ++frame) {
      boot.h().Step();
      ASSERT_EQ(pm.player_pos, Coordinates(0, 0)) << "frame " << frame;
      ASSERT_NE(GroundManager::instance->JudgeGroundTitle(0, 1), nullptr) << "frame " << frame;
      ASSERT_FALSE(Shown(ResultsGroup())) << "frame " << frame;
    }
    for (int key : {SDLK_RIGHT, SDLK_s, SDLK_d}) engine::Input::InjectKey(key, false);
    if (!wheel) {
      EXPECT_EQ(pm.CURRENT_OIL, oil);
      EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
      engine::Input::InjectKey(SDLK_DOWN, false);
      continue;
    }
    ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    EXPECT_EQ(pm.CURRENT_OIL, pm.GAME_OIL) << "the dig starts with its full oil";
    EXPECT_TRUE(boot.StepUntil([&pm] { return pm.player_pos.y > 0; }, 60 * 2)) << "held down, the key steers in the dig";
    engine::Input::InjectKey(SDLK_DOWN, false);
  }
}

// The offline chest opens a moment after the home screen first shows. A tap that starts a
// dig in that moment wins: the chest does not open over the in-game screen.
TEST(TapWindowsTest, StartUpChestOpensOnlyOverTheHomeScreen) {
  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "a dig started before the chest" : "no tap");
    support::HomeBoot boot;
    ASSERT_TRUE(boot.BootToTitle());
    PD::teach_process = 10;
    PD::logout_award_time = StartPanel::kOfflineChestSeconds + 60;
    boot.TapNode(boot.h().world().Find("GameManager/UIManager/LogoPanel/btn_start"));
    // The first frame the home screen takes taps: the cover is down, the chest not open yet.
    ASSERT_TRUE(boot.StepUntil(
        [] {
          StartPanel* home = UICenter::GetPanel<StartPanel>();
          return home && UICenter::instance->IsCurrent("StartPanel") && home->isClick && !Shown(UICenter::instance->mask);
        },
        600));
    if (tap) boot.Tap(support::kHomeFreeArea);
    boot.h().StepSeconds(1.f);
    if (!tap) {
      EXPECT_TRUE(UICenter::instance->IsCurrent("TreasureChestPanel"));
      continue;
    }
    EXPECT_TRUE(UICenter::instance->IsCurrent("GamePanel"));
    EXPECT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    engine::Node* chest = UICenter::instance->node()->Find("TreasureChestPanel");
    EXPECT_FALSE(Shown(chest));
    EXPECT_FALSE(Shown(UICenter::GetPanel<StartPanel>()->mark)) << "the home screen's cover is not left up";
  }
}

// With a golden drill the video button grows in and only then is its multiple raised by two.
// A tap during the grow-in is not taken; the final offer credits the multiple it shows, and the
// dig has one collect: a tap on the plain collect after the video changes nothing.
TEST(TapWindowsTest, GoldenDrillOfferTakesTapsOnlyOnceFinal) {
  support::HomeBoot boot;
  ToHome(boot, [] { PD::item_golden_drill_count = 1; });
  const int64_t coins_before = PD::coin;
  ASSERT_TRUE(support::DigToResults(boot));
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  engine::Node* video = p->btn_multiple_get->node();
  engine::Node* plain = p->btn_normal_get->node();
  int advances = 0;
  int32_t progress = PD::level_coin_mutiple_progress;
  auto home_again = [&] {
    if (PD::level_coin_mutiple_progress != progress) ++advances;
    progress = PD::level_coin_mutiple_progress;
    return UICenter::instance->IsCurrent("StartPanel") && UICenter::GetPanel<StartPanel>()->isClick;
  };
  ASSERT_TRUE(boot.StepUntil([video] { return Shown(video) && video->localScale().x > 0.1f; }, 60 * 60));
  ASSERT_LT(video->localScale().x, 0.9f) << "the tap lands during the grow-in";
  const int64_t haul = p->temp_coin_count;
  ASSERT_GT(haul, 0);
  EXPECT_EQ(PD::coin, coins_before + 2 * haul) << "the golden drill doubles the haul";
  boot.TapNode(video);
  EXPECT_EQ(PD::coin, coins_before + 2 * haul) << "a tap during the grow-in credits nothing";
  EXPECT_EQ(advances, 0);
  ASSERT_TRUE(boot.StepUntil([p, plain] { return p->isClick && plain->localScale().x == 1.f; }, 60 * 5));
  const int shown = p->video_mutiple;
  EXPECT_EQ(p->multiple_text->text, "X" + std::to_string(shown));
  EXPECT_EQ(shown, PD::GetLevelCoinMutiple() + 2);
  boot.TapNode(video);
  boot.TapNode(plain);
  ASSERT_TRUE(boot.StepUntil(home_again, 60 * 6));
  EXPECT_EQ(PD::coin, coins_before + haul * shown) << "credited by the multiple the button showed";
  EXPECT_EQ(advances, 1) << "one collect";
}

// A revive bought by video shrinks its pop-up away; the close button is gone at once, so a tap
// on it during the shrink cannot end the dig the video just bought.
TEST(TapWindowsTest, BoughtReviveCannotBeUndoneDuringTheShrink) {
  support::HomeBoot boot;
  ToHome(boot, [] { PD::fish_line_length_level = 5; });
  boot.Tap(support::kHomeFreeArea);
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  engine::Input::InjectKey(SDLK_DOWN, true);
  ASSERT_TRUE(boot.StepUntil([p] { return Shown(p->revive_close) && p->isClick; }, 60 * 300));
  engine::Input::InjectKey(SDLK_DOWN, false);
  const engine::Vec2 close = support::HomeBoot::CentreOf(p->revive_close);
  boot.TapNode(p->revive_bg->Find("btn_revive"));
  ASSERT_TRUE(boot.StepUntil([p] { return p->revive_bg->localScale().x < 0.9f; }, 60 * 2)) << "the shrink is under way";
  ASSERT_GT(p->revive_bg->localScale().x, 0.1f);
  boot.Tap(close);
  ASSERT_TRUE(boot.StepUntil([p] { return !Shown(p->revive_panel); }, 60 * 2));
  boot.h().StepSeconds(0.5f);
  PlayerManager& pm = *PlayerManager::instance;
  EXPECT_TRUE(GameManager::instance->isOnDig);
  EXPECT_FALSE(p->results_running());
  EXPECT_EQ(pm.CURRENT_OIL, pm.GAME_OIL / 2);
  EXPECT_TRUE(p->isClick);
}

}  // namespace

namespace {

// The waiting overlay over a video that never answers, asked for by a tap on the home screen's
// automatic-dig button: the count below the caption goes 8, 7, ... while the caption keeps its
// words, and at the end the request fails and the home screen takes taps again.
TEST(TapWindowsTest, WaitingOverlayCountsDownBesideItsCaption) {
  support::HomeBoot boot({.ads = AdsNetwork::Mode::SILENT});
  ToHome(boot, [] { PD::auto_count = 0; });
  engine::Node* overlay = UICenter::instance->node()->Find("loading");
  ASSERT_NE(overlay, nullptr);
  auto* caption = overlay->Find("panel/label")->GetComponent<engine::Text>();
  auto* count = overlay->Find("panel/count")->GetComponent<engine::Text>();
  const std::string words = caption->text;
  boot.TapNode(UICenter::GetPanel<StartPanel>()->btn_auto->node());
  ASSERT_TRUE(boot.StepUntil([overlay] { return Shown(overlay); }, 60));
  EXPECT_EQ(count->text, "8");
  for (const char* expected : {"7", "6", "5"}) {
    boot.h().StepSeconds(1.f);
    EXPECT_EQ(count->text, expected);
    EXPECT_EQ(caption->text, words);
  }
  EXPECT_FALSE(UICenter::GetPanel<StartPanel>()->isClick);
  ASSERT_TRUE(boot.StepUntil([overlay] { return !Shown(overlay); }, 60 * 6));
  EXPECT_TRUE(UICenter::GetPanel<StartPanel>()->isClick);
  EXPECT_EQ(PD::auto_count, 0);
}

}  // namespace

namespace {

// The cash event opens (the attribution's answer arrives) while the results of a dig are on
// screen. The very next dig's wheel already has the cash sector; only a dig or a wheel under way
// keeps the sectors it was drawn with.
TEST(TapWindowsTest, CashEventOpenedOverTheResultsReachesTheNextWheel) {
  support::HomeBoot boot;
  ToHome(boot, [] {});
  ASSERT_FALSE(PD::isDollar);
  ASSERT_TRUE(support::DigToResults(boot));
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  ASSERT_EQ(p->item_list.size(), 4u);
  boot.h().world().messages().Post("SDKManager", "onConversionDataSuccess", R"({"af_status": "Non-organic"})");
  boot.h().Step();
  ASSERT_TRUE(PD::isDollar);
  ASSERT_TRUE(support::CollectAndGoHome(boot));
  boot.Tap(support::kHomeFreeArea);
  ASSERT_TRUE(boot.StepUntil([p] { return Shown(p->turntable); }, 60));
  EXPECT_EQ(p->item_list.size(), 5u) << "the cash sector is on the wheel";
  EXPECT_EQ(p->anglar, 72);
}

}  // namespace

namespace {

// The results fly one pooled icon per find; the pool's icons flew the dig's own pick-ups just
// before. An item whose picture is missing flies without one (and says so in the log), not
// with the picture of the icon's last use.
TEST(TapWindowsTest, ResultsIconWithoutAPictureShowsNone) {
  support::HomeBoot boot;
  ToHome(boot, [] {});
  ASSERT_TRUE(support::DigToResults(boot));
  const PlayerManager& pm = *PlayerManager::instance;
  ASSERT_FALSE(pm.normal_list.empty());
  const int32_t first = pm.normal_list.front();
  ASSERT_TRUE(PD::item_icon.Remove(first));
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  engine::Node* flying = nullptr;
  ASSERT_TRUE(boot.StepUntil(
      [p, &flying] {
        for (int i = 0; i < p->node()->ChildCount() && flying == nullptr; ++i) {
          engine::Node* c = p->node()->GetChild(i);
          if (c->name() == "fish_icon" && c->activeSelf()) flying = c;
        }
        return flying != nullptr;
      },
      60 * 5));
  EXPECT_EQ(flying->GetComponent<engine::Image>()->sprite, nullptr);
  EXPECT_TRUE(engine::Log::HasCaptured("no icon for item " + std::to_string(first), engine::Log::Level::ERROR));
}

}  // namespace
