/*
 * Plays the home screen's cash offer through to its end: claimed by video, closed, or left pending
 * when no video comes. Offer seeds the game state, boots to the home screen and waits for the
 * panel; the tests then tap its buttons and check the balance, the pending amount and the screen
 * that follows. That state is reached through statics, so a test that runs several cases drops its
 * session with s.reset() before it seeds the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Resources.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GetDollarPanel.h"
#include "screens/StartPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

// The cash event runs and the last dig found cash: the home screen offers it on its first show.
class GetDollarPanelTest : public support::HomePanelTest {
 protected:
  // The default tutorial step 9 is past the cash step at 7, so the hint stays hidden unless a test
  // asks for it. Each call replaces panel and gm, which belong to the session just booted and must
  // not be used after s.reset().
  void Offer(float amount, int teach = 9, AdsNetwork::Mode ads = AdsNetwork::Mode::FILL, int dollar_scene = 0) {
    ASSERT_NO_FATAL_FAILURE(Home(
        [=] {
          PD::teach_process = teach;
          PD::OpenDollar();
          // A known balance to measure against: claiming 0.49 gives 1.49, while a forfeit or a
          // failed video still leaves 1.
          PD::current_dollar = 1.f;
          GameManager::instance->get_dollar = amount;
          GameManager::instance->dollar_scene = dollar_scene;
        },
        {.ads = ads}));
    ASSERT_TRUE(PD::isDollar);
    panel = Await<GetDollarPanel>("GetDollarPanel");
    ASSERT_NE(panel, nullptr);
    gm = GameManager::instance;
  }
  bool Left(const std::string& to) { return HomePanelTest::Left(panel->node(), to); }

  GetDollarPanel* panel = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(GetDollarPanelTest, OffersThePendingAmount) {
  Offer(0.37f);
  EXPECT_EQ(panel->text_get_dollar->text, "+$0.37");
  EXPECT_EQ(s->Find("GetDollarPanel", "bg/btn_get/Text")->GetComponent<engine::Text>()->text, "Claim");
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  EXPECT_FALSE(OverlayBoot::Shown(panel->teach_7));
  EXPECT_FALSE(s->Shot("get_dollar_panel.png").empty());
}

TEST_F(GetDollarPanelTest, VideoAddsTheAmountAndReportsWhereItCameFrom) {
  struct Case {
    int dollar_scene;
    const char* event;
  } cases[] = {{0, "dollar"}, {1, "dollar_comment"}, {2, "dollar_share"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Offer(0.49f, 9, AdsNetwork::Mode::FILL, c.dollar_scene);
    ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_get"));
    ASSERT_TRUE(Left("StartPanel"));
    EXPECT_NEAR(PD::current_dollar, 1.49f, 1e-5);
    EXPECT_EQ(gm->get_dollar, 0.f);
    EXPECT_EQ(gm->dollar_scene, 0);
    EXPECT_EQ(Count(c.event), 1);
    EXPECT_EQ(s->boot().home()->text_dollar->text, "$1.49");
    EXPECT_TRUE(s->boot().home()->isClick);
    s.reset();
  }
}

TEST_F(GetDollarPanelTest, ClosingForfeitsTheAmount) {
  // Scene 2 rather than the default 0, so that the check for 0 below shows a reset and not a value
  // that never changed.
  Offer(0.37f, 9, AdsNetwork::Mode::FILL, 2);
  ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_close"));
  ASSERT_TRUE(Left("StartPanel"));
  EXPECT_EQ(gm->get_dollar, 0.f);
  EXPECT_EQ(gm->dollar_scene, 0);
  EXPECT_FLOAT_EQ(PD::current_dollar, 1.f);
  // The next show of the home screen has nothing to offer.
  EXPECT_EQ(StartPanel::FirstPopup(PD::isDollar, gm->get_dollar, false, 0), StartPanel::Popup::NONE);
  EXPECT_EQ(Count("dollar"), 0);
}

TEST_F(GetDollarPanelTest, FailedVideoLeavesTheAmountPending) {
  Offer(0.37f, 9, AdsNetwork::Mode::NO_FILL);
  ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_get"));
  // Time for the failed video to report back before the panel is checked; the offer has to survive
  // it and the buttons have to work again, or the close below would do nothing.
  s->Seconds(0.5f);
  EXPECT_EQ(s->Current(), "GetDollarPanel");
  EXPECT_FLOAT_EQ(gm->get_dollar, 0.37f);
  EXPECT_FLOAT_EQ(PD::current_dollar, 1.f);
  EXPECT_TRUE(panel->isClick);
  ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_close"));
  EXPECT_TRUE(Left("StartPanel"));
}

TEST_F(GetDollarPanelTest, CashStepOfTheTutorialEndsWhenThePanelGoesAway) {
  Offer(0.37f, 7);
  EXPECT_TRUE(OverlayBoot::Shown(panel->teach_7));
  ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_get"));
  ASSERT_TRUE(Left("StartPanel"));
  EXPECT_EQ(PD::teach_process, 8);
  // The home screen judged the tutorial again: the next hint points at the cash button.
  EXPECT_TRUE(OverlayBoot::Shown(s->boot().HomeNode("teach_8")));
}

TEST_F(GetDollarPanelTest, NewFindsComeNextOrTheHomeScreenWhenTheyCannot) {
  for (bool openable : {true, false}) {
    SCOPED_TRACE(openable);
    if (openable) {
      support::AddPlainPanel("NewFishPanel");
    } else {
      // A layout without a panel on it cannot be opened.
      ASSERT_TRUE(engine::Resources::AddTemplate(
          "UIPanel/NewFishPanel", R"({"name": "NewFishPanel", "components": [{"type": "RectTransform"}]})"));
    }
    Offer(0.2f);
    // Added while the cash panel is already up, so it is the closing that has to find it and
    // choose the next screen.
    gm->new_fish.Add(1001, 1);
    ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_close"));
    EXPECT_TRUE(Left(openable ? "NewFishPanel" : "StartPanel"));
    s.reset();
  }
}

}  // namespace
