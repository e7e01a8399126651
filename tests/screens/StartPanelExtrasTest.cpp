#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "platform/DesktopHost.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

// A panel template whose node carries no panel component: the navigator cannot open it, the
// same as a panel that is not in the build at all.
void AddBrokenPanel(const std::string& name) {
  const std::string json = R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}]})";
  engine::ComponentRegistry::RegisterBuiltins();
  std::string error;
  if (!engine::Resources::AddTemplate("UIPanel/" + name, json, &error))
    throw std::runtime_error("broken panel " + name + ": " + error);
}

class StartPanelExtrasTest : public ::testing::Test {
 protected:
  void TearDown() override {
    boot.reset();
    engine::Settings::Reset();
  }
  // Boots to the title, waits for the cash event when the install brings it, lets prepare
  // shape the profile, then opens the home screen.
  void Home(bool cash_event, const std::function<void()>& prepare = {}) {
    support::HomeBoot::Options options;
    options.install_source = cash_event ? "non-organic" : "organic";
    boot = std::make_unique<support::HomeBoot>(options);
    ASSERT_TRUE(boot->BootToTitle());
    // The attribution answer comes a few frames after the title is up.
    if (cash_event) ASSERT_TRUE(boot->StepUntil([] { return PD::isDollar; }, 120));
    support::SkipTutorial();
    if (prepare) prepare();
    ASSERT_TRUE(boot->TitleToHome());
    home = boot->home();
    ASSERT_NE(home, nullptr);
  }
  // A tap on the share button, then frames until its press pulse has run and the share begun.
  void PressShare() {
    boot->TapNode(home->btn_share);
    ASSERT_TRUE(boot->StepUntil([this] { return home->isProcessing; }, 20));
  }
  static int SharesLogged() {
    int n = 0;
    for (const auto& line : engine::Log::Captured()) n += line.text.rfind("Share: Let's play", 0) == 0;
    return n;
  }
  std::string Current() const { return UICenter::instance->GetCurrentPanel().value_or(""); }
  void Step(int frames) { boot->h().Step(frames); }
  static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
  // Back the way an overlay closes: the home screen stays shown and takes taps again.
  void OverlayCloses() {
    UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    Step(2);
  }
  // Away to another screen and back, so that the home screen is shown anew.
  void ShowAgain() {
    support::AddPlainPanel("ShopPanel");
    UICenter::instance->OpenPanel("ShopPanel", UIAnimType::NONE);
    Step(1);
    UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    Step(1);
  }
  // The next second of the game controller's cash clock, with the wall clock so many seconds
  // before the end of the event when it ticks.
  void TickWithSecondsLeft(int64_t left) {
    auto ticked = [this] { return !home->text_dollar_timer->text.empty(); };
    home->text_dollar_timer->text.clear();
    ASSERT_TRUE(boot->StepUntil(ticked, 70));
    // The tick just passed; the next one comes a second of frames later and the clock moves with them.
    boot->h().clock().Set(static_cast<double>(PD::dollar_finish_time - left) - 1.0);
    home->text_dollar_timer->text.clear();
    ASSERT_TRUE(boot->StepUntil(ticked, 70));
  }

  std::unique_ptr<support::HomeBoot> boot;
  StartPanel* home = nullptr;
  static constexpr engine::Vec2 kFreeArea{540, 880};
};

TEST_F(StartPanelExtrasTest, CashButtonCountsDownTheEvent) {
  Home(true);
  ASSERT_NE(home->btn_dollar, nullptr);
  EXPECT_TRUE(Shown(home->btn_dollar->node()));
  EXPECT_EQ(home->text_dollar->text, "$0.00");
  // The first read of the event's end stored thirty days from the opening, a few frames into the boot.
  EXPECT_NEAR(PD::dollar_finish_time, 1'767'225'600 + 2'592'000, 30);
  const std::pair<int64_t, const char*> cases[] = {
      {2'592'000, "720:00:00"}, {90'061, "25:01:01"}, {3725, "1:02:05"}, {600, "0:10:00"}, {9, "0:00:09"},
      {1, "0:00:01"},
  };
  for (auto [left, text] : cases) {
    SCOPED_TRACE(left);
    TickWithSecondsLeft(left);
    EXPECT_EQ(home->text_dollar_timer->text, text);
    EXPECT_TRUE(Shown(home->btn_dollar->node()));
  }
  // The last second runs out: the cash button goes, the share button stays.
  boot->h().clock().Set(static_cast<double>(PD::dollar_finish_time) - 0.4);
  boot->h().StepSeconds(1.1f);
  EXPECT_FALSE(PD::isDollar);
  EXPECT_FALSE(Shown(home->btn_dollar->node()));
  EXPECT_TRUE(Shown(home->btn_share));
}

TEST_F(StartPanelExtrasTest, CashButtonStaysAwayWhileTheEventIsOff) {
  Home(false);
  EXPECT_EQ(home->btn_dollar, nullptr);
  // The controller's cash codes reach a screen with nothing bound and change nothing.
  for (StartPanelMethod code : {StartPanelMethod::OPENDOLLAR, StartPanelMethod::DOLLARTIMERTEXT,
                                StartPanelMethod::SHOWDOLLAR, StartPanelMethod::DOLLAROVER})
    home->CallPanelMethod(static_cast<int>(code), {});
  boot->h().StepSeconds(1.5f);
  EXPECT_EQ(home->btn_dollar, nullptr);
  EXPECT_FALSE(Shown(boot->HomeNode("btn_dollar")));
  EXPECT_FALSE(Shown(boot->HomeNode("btn_share")));

  // The event opens while the screen is up: the controller tells it and starts its clock.
  PD::OpenDollar();
  ASSERT_TRUE(PD::isDollar);
  Step(1);
  ASSERT_NE(home->btn_dollar, nullptr);
  EXPECT_TRUE(Shown(home->btn_dollar->node()));
  EXPECT_TRUE(Shown(home->btn_share));
  TickWithSecondsLeft(3725);
  EXPECT_EQ(home->text_dollar_timer->text, "1:02:05");
}

TEST_F(StartPanelExtrasTest, EventEndedBeforeTheScreenBindsNothing) {
  Home(false, [] {
    PD::OpenDollar();
    PD::DollarOver();
  });
  EXPECT_EQ(home->btn_dollar, nullptr);
  EXPECT_FALSE(Shown(boot->HomeNode("btn_dollar")));
  EXPECT_FALSE(Shown(boot->HomeNode("btn_share")));
}

TEST_F(StartPanelExtrasTest, ShareTextEndsWithTheInstallLink) {
  engine::Settings::Override("install_link", "https://delvora.test/get");
  EXPECT_EQ(StartPanel::ShareText(), "Let's play Delvora and win $10! https://delvora.test/get");
}

TEST_F(StartPanelExtrasTest, FirstShareOfTheEventPaysOnce) {
  support::AddPlainPanel("GetDollarPanel");
  engine::Settings::Override("install_link", "https://delvora.test/get");
  Home(true);
  ASSERT_TRUE(PD::isFirstShare);
  ASSERT_TRUE(Shown(home->share_dollar_icon));
  PressShare();
  EXPECT_TRUE(home->isClick);  // open until the chooser comes up
  EXPECT_TRUE(boot->host().lastShared().empty());
  boot->h().StepSeconds(0.35f);
  EXPECT_EQ(boot->host().lastShared(), "Let's play Delvora and win $10! https://delvora.test/get");
  EXPECT_FALSE(home->isClick);
  EXPECT_EQ(Current(), "StartPanel");
  boot->h().StepSeconds(1.1f);
  EXPECT_FALSE(home->isProcessing);
  EXPECT_EQ(Current(), "GetDollarPanel");
  EXPECT_FLOAT_EQ(GameManager::instance->get_dollar, 0.49f);
  EXPECT_EQ(GameManager::instance->dollar_scene, 2);
  EXPECT_FALSE(Shown(home->share_dollar_icon));
  EXPECT_FALSE(PD::isFirstShare);
  EXPECT_TRUE(home->isStart);

  // The cash panel takes the amount and closes; the next share pays nothing.
  GameManager::instance->get_dollar = 0;
  GameManager::instance->dollar_scene = 0;
  OverlayCloses();
  PressShare();
  boot->h().StepSeconds(1.5f);
  EXPECT_FALSE(home->isProcessing);
  EXPECT_EQ(Current(), "StartPanel");
  EXPECT_EQ(GameManager::instance->get_dollar, 0);
  EXPECT_EQ(GameManager::instance->dollar_scene, 0);
  EXPECT_TRUE(home->isClick);
}

TEST_F(StartPanelExtrasTest, BonusPaidInAnEarlierSessionIsNotPromised) {
  Home(true, [] { PD::SetIsFirstShare(); });
  ASSERT_NE(home->share_dollar_icon, nullptr);
  EXPECT_FALSE(Shown(home->share_dollar_icon));
}

TEST_F(StartPanelExtrasTest, ShareAfterTheEventKeepsTheBonus) {
  support::AddPlainPanel("GetDollarPanel");
  Home(true);
  PD::DollarOver();
  home->CallPanelMethod(static_cast<int>(StartPanelMethod::DOLLAROVER), {});
  ASSERT_TRUE(Shown(home->btn_share));
  PressShare();
  boot->h().StepSeconds(1.5f);
  EXPECT_FALSE(boot->host().lastShared().empty());
  EXPECT_EQ(Current(), "StartPanel");
  EXPECT_TRUE(PD::isFirstShare);
  EXPECT_TRUE(Shown(home->share_dollar_icon));
  EXPECT_EQ(GameManager::instance->get_dollar, 0);
  EXPECT_TRUE(home->isClick);
}

TEST_F(StartPanelExtrasTest, ShareWaitsForTheFocusAndRunsOneAtATime) {
  support::AddPlainPanel("GetDollarPanel");
  Home(true);
  engine::Log::ClearCaptured();
  PressShare();
  home->OnApplicationFocus(false);  // the chooser and the app picked in it have the focus
  boot->h().StepSeconds(3.f);
  EXPECT_TRUE(home->isProcessing);
  EXPECT_EQ(Current(), "StartPanel");
  // A second tap while the first share runs only opens the gate again.
  home->OpenClick();
  boot->TapNode(home->btn_share);
  Step(8);
  EXPECT_TRUE(home->isClick);
  home->OnApplicationFocus(true);
  Step(2);
  EXPECT_FALSE(home->isProcessing);
  EXPECT_EQ(Current(), "GetDollarPanel");
  Step(120);
  EXPECT_EQ(SharesLogged(), 1);
}

TEST_F(StartPanelExtrasTest, ShareCutShortByLeavingTheScreenCanRunAgain) {
  Home(true);
  PressShare();
  ShowAgain();
  EXPECT_FALSE(home->isProcessing);
  EXPECT_TRUE(PD::isFirstShare);
}

TEST_F(StartPanelExtrasTest, RatingRequestConditions) {
  struct Case {
    bool cash_event;
    bool rated_before;
    int32_t count;  // digs since the last request, as the dig starts leave it
    bool asks;
    int32_t count_after;
  } cases[] = {
      {true, false, 5, true, 0},  {true, false, 4, false, 4},  {true, false, 12, true, 0},
      {false, false, 7, false, 7}, {true, true, 5, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cash_event << c.rated_before << c.count);
    support::AddPlainPanel("EvaluationPanel");
    Home(c.cash_event, [&c] {
      if (c.rated_before) PD::SetIsFirstRate();
      PD::SetNonRateCount(c.count);  // stored only while the event runs and no rating was given
      if (!c.cash_event) PD::non_rate_count = c.count;
    });
    EXPECT_EQ(home->mark->activeSelf(), c.asks);
    Step(3);
    EXPECT_EQ(Current(), c.asks ? "EvaluationPanel" : "StartPanel");
    EXPECT_FALSE(home->mark->activeSelf());
    EXPECT_TRUE(home->isStart);
    EXPECT_EQ(PD::non_rate_count, c.count_after);
    boot.reset();
  }
}

TEST_F(StartPanelExtrasTest, NewItemsAfterTheCashAndBeforeTheRating) {
  for (const char* name : {"GetDollarPanel", "NewFishPanel", "EvaluationPanel"}) support::AddPlainPanel(name);
  Home(true, [] {
    GameManager::instance->get_dollar = 0.3f;
    GameManager::instance->new_fish.Add(1001, 1);
    GameManager::instance->new_fish.Add(10002, 1);
    PD::SetNonRateCount(5);
  });
  Step(3);
  EXPECT_EQ(Current(), "GetDollarPanel");
  // The cash panel pays and hands over to the new item screen itself.
  GameManager::instance->get_dollar = 0;
  UICenter::instance->OpenPanel("NewFishPanel", UIAnimType::NONE);
  Step(1);
  // Each item flown in pops the album button and shows its marker; then the screen hands back.
  home->collection_new->SetActive(false);
  for (int item = 0; item < 2; ++item) {
    SCOPED_TRACE(item);
    GameManager::instance->GetANewFish();
    UICenter::instance->CallPanelMethod("StartPanel", static_cast<int>(StartPanelMethod::SHOWNEWCOLLECT));
    boot->h().StepSeconds(0.35f);
    EXPECT_TRUE(Shown(home->collection_new));
    EXPECT_EQ(home->btn_collection->node()->localScale(), engine::Vec3::One());
  }
  home->isStart = false;
  OverlayCloses();
  UICenter::instance->CallPanelMethod("StartPanel", static_cast<int>(StartPanelMethod::CANSTARTGAME));
  EXPECT_TRUE(home->isStart);
  EXPECT_TRUE(home->isClick);
  // The rating request waits for the next show.
  Step(30);
  EXPECT_EQ(Current(), "StartPanel");
  ShowAgain();
  Step(30);
  EXPECT_EQ(Current(), "EvaluationPanel");
  EXPECT_EQ(PD::non_rate_count, 0);
}

TEST_F(StartPanelExtrasTest, NewItemScreenOpensAfterTheCoverDelay) {
  support::AddPlainPanel("NewFishPanel");
  Home(false);
  GameManager::instance->new_fish.Add(1003, 1);
  home->isStart = false;
  ShowAgain();
  EXPECT_TRUE(home->mark->activeSelf());
  EXPECT_FALSE(home->isStart);
  boot->h().StepSeconds(0.25f);
  EXPECT_EQ(Current(), "StartPanel");
  boot->h().StepSeconds(0.1f);
  EXPECT_EQ(Current(), "NewFishPanel");
  EXPECT_FALSE(home->mark->activeSelf());
  EXPECT_TRUE(home->isStart);
  EXPECT_FALSE(home->isClick);  // the overlay has the taps
}

TEST_F(StartPanelExtrasTest, PendingPopupStaysShutWhenTheHomeScreenWasLeftFirst) {
  support::AddPlainPanel("NewFishPanel");
  Home(false);
  GameManager::instance->new_fish.Add(1003, 1);
  ShowAgain();
  boot->h().StepSeconds(0.1f);
  GameManager::instance->isOnDig = true;  // a dig began inside the opener's delay
  boot->h().StepSeconds(0.35f);
  EXPECT_EQ(Current(), "StartPanel");
  EXPECT_FALSE(home->mark->activeSelf());
  GameManager::instance->isOnDig = false;
}

TEST_F(StartPanelExtrasTest, AMissingPanelNeverLeavesTheScreenUnclickable) {
  const char* buttons[][2] = {
      {"btn_option", "OptionPanel"},        {"btn_collection", "CollectionPanel"},
      {"btn_player_shop", "ShopPanel"},     {"btn_turntable", "TurntablePanel"},
      {"btn_offine_income", "TreasureChestPanel"}, {"btn_dollar", "DollarPanel"},
  };
  for (auto [button, panel] : buttons) AddBrokenPanel(panel);
  Home(true);
  boot->HomeNode("btn_offine_income")->SetActive(true);
  for (auto [button, panel] : buttons) {
    SCOPED_TRACE(button);
    engine::Log::ClearCaptured();
    boot->TapNode(boot->HomeNode(button));
    Step(12);
    EXPECT_EQ(Current(), "StartPanel");
    EXPECT_TRUE(home->isClick);
    EXPECT_TRUE(engine::Log::HasCaptured(std::string("panel ") + panel + " did not open", engine::Log::Level::ERROR));
  }
  boot->Tap(kFreeArea);
  EXPECT_EQ(Current(), "GamePanel");
}

TEST_F(StartPanelExtrasTest, AMissingCashPanelAfterTheFirstShareReopensTheGate) {
  AddBrokenPanel("GetDollarPanel");
  Home(true);
  PressShare();
  boot->h().StepSeconds(1.5f);
  EXPECT_FALSE(PD::isFirstShare);
  EXPECT_EQ(Current(), "StartPanel");
  EXPECT_TRUE(home->isClick);
}

}  // namespace
