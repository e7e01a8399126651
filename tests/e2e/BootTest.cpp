/*
 * Boots the game from its loading gate and follows it through the title to the home screen.
 * Progress is judged by scene nodes, the current panel and the singletons that exist at each
 * stage, and several tests also require an error-free log. Timing matters: game time moves only
 * when the test steps it, so each group of checks belongs to a known moment of the start-up or of
 * an animation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/render/Camera.h"
#include "engine/Resources.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/LoadingScene.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "platform/DesktopHost.h"
#include "platform/DesktopTools.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"
#include "support/GameBoot.h"

namespace {

using Pebblekit::UICenter;

TEST(BootTest, GateCountsTheBarToFullThenTheTitlePanelIsUp) {
  support::GameBoot boot;
  boot.StartGate();
  engine::World& w = boot.h().world();
  EXPECT_TRUE(DesktopTools::splashShown());
  std::vector<int> bar;  // the fill in percent, each time it changed
  // The condition doubles as a recorder, running as the game is stepped and noting the bar before
  // deciding whether the title is up. The node lookup may give null because the gate is removed
  // before the wait ends.
  const bool up = boot.StepUntil(
      [&] {
        if (engine::Node* p = w.Find("GameGate/ProgressBar")) {
          // Adding 0.5 rounds to the nearest percent; a fill stored as 0.8099999 would otherwise
          // be cut to 80.
          const int v = static_cast<int>(p->GetComponent<engine::Image>()->fillAmount * 100.f + 0.5f);
          if (bar.empty() || bar.back() != v) bar.push_back(v);
        }
        return UICenter::instance && UICenter::instance->IsCurrent("LogoPanel") && w.Find("GameGate") == nullptr;
      },
      900);
  ASSERT_TRUE(up);
  EXPECT_TRUE(Pebblekit::LoadingScene::isInit);
  EXPECT_FALSE(DesktopTools::splashShown());
  EXPECT_EQ(w.Find("GameGate"), nullptr);  // the loading object went away
  // This has to hold before the tail is taken, as end() - 20 on a shorter vector is undefined.
  ASSERT_GE(bar.size(), 20u);
  // The last twenty values are the virtual count 81, 82, ..., 100.
  std::vector<int> tail(bar.end() - 20, bar.end());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(tail[i], 81 + i);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_NE(SDKManager::instance, nullptr);
  EXPECT_NE(MediaManager::intance, nullptr);
  EXPECT_NE(GameManager::instance->lad, nullptr);
  EXPECT_EQ(boot.host().ads().preloads(), 1);
  // The home screen is not created along with the title; its panel is absent until it is needed.
  EXPECT_FALSE(UICenter::instance->panel_dict.ContainsKey("StartPanel"));
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST(BootTest, EverySoundIsDecodedBehindTheBarAndNeverAgain) {
  // Clips outlive a world in the process's audio system: start from none.
  engine::AudioSystem::Get().Close();
  support::GameBoot boot;
  // The counter belongs to the process-wide audio system and is not assumed to start at zero, so
  // only differences are compared.
  const int64_t before = engine::AudioSystem::Get().decodeCount();
  ASSERT_TRUE(boot.Boot());
  const size_t sounds = engine::Resources::ListFolder("audio").size() + engine::Resources::ListFolder("music").size();
  ASSERT_GT(sounds, 2u);
  EXPECT_EQ(engine::AudioSystem::Get().decodeCount() - before, int64_t(sounds)) << "each sound once, by the title";
  // The title's tap, the drop to the home screen and a dig's start play sounds: none is read again.
  const int64_t at_title = engine::AudioSystem::Get().decodeCount();
  auto* start = UICenter::instance->node()->Find("LogoPanel/btn_start")->GetComponent<engine::Button>();
  ASSERT_TRUE(start->SimulateClick());
  boot.h().StepSeconds(3.f);
  EXPECT_GT(engine::AudioSystem::Get().Played().size(), 0u);
  // Asks for the dig's music directly, without playing up to a dig; the count below must stay
  // unchanged even so.
  EXPECT_TRUE(engine::AudioSystem::Get().Play(0, "music/dig"));
  EXPECT_EQ(engine::AudioSystem::Get().decodeCount(), at_title);
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST(BootTest, StartButtonDropsTheCameraAndFadesToTheHomeScreen) {
  support::GameBoot boot;
  ASSERT_TRUE(boot.Boot());
  GameManager* gm = GameManager::instance;
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  // The drop also changes the view: a screen_size of 10 would start at 5 and end at 8.
  EXPECT_NEAR(cam->orthographicSize, gm->screen_size / 2.f, 1e-4f);
  engine::Node* logo_panel = UICenter::instance->node()->Find("LogoPanel");
  auto* start = logo_panel->Find("btn_start")->GetComponent<engine::Button>();
  // The phases before the cross-fade take 1.4 s, so the first stop, at 1.45 s, falls just inside
  // it: the home screen is already current while the mask is still up. The next 0.35 s lead to 1.8
  // s, past the fade's end at 1.7 s, when the mask and the title must be gone.
  ASSERT_TRUE(start->SimulateClick());
  // Press pulse (0.1 s), logo shrink (0.3 s), camera drop (1 s), cross-fade (0.3 s).
  boot.h().StepSeconds(1.45f);
  EXPECT_EQ(logo_panel->Find("logo")->localScale(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(logo_panel->Find("btn_start")->localScale(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(cam->node()->position(), engine::Vec3(0, 0, -5));
  EXPECT_NEAR(cam->orthographicSize, gm->screen_size - 2.f, 1e-3f);
  EXPECT_FALSE(logo_panel->Find("cloud")->activeSelf());
  EXPECT_EQ(UICenter::instance->GetCurrentPanel(), "StartPanel");
  EXPECT_TRUE(UICenter::instance->node()->Find("mask")->activeSelf());
  boot.h().StepSeconds(0.35f);
  EXPECT_FALSE(logo_panel->activeSelf());
  EXPECT_FALSE(UICenter::instance->node()->Find("mask")->activeSelf());
  auto* home = UICenter::instance->panel_dict["StartPanel"].get();
  ASSERT_NE(home, nullptr);
  // Checked after the fade, when the home screen has to accept clicks.
  EXPECT_TRUE(home->isClick);
  EXPECT_EQ(engine::Log::CountErrors(), 0);
}

TEST(BootTest, InstallSourceDecidesTheCashEvent) {
  for (const char* source : {"organic", "non-organic"}) {
    SCOPED_TRACE(source);
    // A new boot for each source, because the install source is handed over at construction and
    // the event is decided during start-up.
    support::GameBoot boot(AdsNetwork::Mode::FILL, source);
    ASSERT_TRUE(boot.Boot());
    boot.h().Step(2);
    // Wrapped in a string so that the text is compared; two char pointers would compare addresses.
    const bool paid = std::string(source) == "non-organic";
    EXPECT_EQ(PlayerDataManager::isDollar, paid);
    EXPECT_EQ(GameManager::instance->isDollarCor, paid);
  }
}

}  // namespace
