/*
 * Follows the rating prompt from the home screen to its two ends: closed without rating, or rated
 * and followed by a 0.99 cash offer. SetUp sets up the conditions and waits until the prompt comes
 * up by itself, so each test starts with it on screen. The cash on offer travels in GameManager's
 * get_dollar and dollar_scene, while the address opened is read back from the host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "platform/DesktopHost.h"
#include "screens/EvaluationPanel.h"
#include "screens/GetDollarPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

// During the cash event, after five digs without rating, the home screen asks for a rating.
class EvaluationPanelTest : public support::HomePanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Home([] {
      PD::OpenDollar();
      PD::current_dollar = 2.f;
      PD::SetNonRateCount(5);
    }));
    ASSERT_TRUE(PD::isFirstRate);
    panel = Await<EvaluationPanel>("EvaluationPanel", 60, 0.7f);
    ASSERT_NE(panel, nullptr);
    gm = GameManager::instance;
  }
  // Settings outlive a single test, so an overridden store address would leak into the next one.
  // TearDown also runs after a failed ASSERT.
  void TearDown() override { engine::Settings::Reset(); }

  EvaluationPanel* panel = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(EvaluationPanelTest, ClosingWithoutRatingClearsThePendingCash) {
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  // Showing the prompt has used up the five counted digs.
  EXPECT_EQ(PD::non_rate_count, 0);
  EXPECT_FALSE(s->Shot("evaluation_panel.png").empty());
  // A pending amount is planted first, otherwise the zero checked after closing would prove
  // nothing.
  gm->get_dollar = 0.3f;
  ASSERT_TRUE(s->Tap("EvaluationPanel", "bg/btn_close"));
  ASSERT_TRUE(Left(panel->node(), "StartPanel"));
  EXPECT_EQ(gm->get_dollar, 0.f);
  EXPECT_TRUE(PD::isFirstRate);
  EXPECT_TRUE(s->boot().host().lastUrl().empty());
}

TEST_F(EvaluationPanelTest, RatingOpensTheStoreAndOffersTheBonusASecondLater) {
  ASSERT_TRUE(s->Tap("EvaluationPanel", "bg/btn_rate"));
  s->Seconds(0.15f);
  EXPECT_EQ(s->boot().host().lastUrl(), engine::Settings::Get("store_url"));
  // 0.15 s and 0.7 s make 0.85 s since the tap, just short of the one-second delay, so the offer
  // must not be up yet.
  s->Seconds(0.7f);
  EXPECT_EQ(s->Current(), "EvaluationPanel");  // not yet
  EXPECT_EQ(gm->get_dollar, 0.f);
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "GetDollarPanel"; }, 60));
  EXPECT_EQ(gm->dollar_scene, 1);
  EXPECT_FLOAT_EQ(gm->get_dollar, 0.99f);
  // Tapping the rate button is enough to count as rated; closing the prompt leaves this flag true.
  EXPECT_FALSE(PD::isFirstRate);
  s->Seconds(0.4f);
  EXPECT_FALSE(OverlayBoot::Shown(panel->node()));
  auto* offer = s->Find("GetDollarPanel", "")->GetComponent<GetDollarPanel>();
  EXPECT_EQ(offer->text_get_dollar->text, "+$0.99");
  EXPECT_EQ(offer->bg->localScale(), engine::Vec3::One());
  // Taken by video: the event names the rating.
  ASSERT_TRUE(s->Tap("GetDollarPanel", "bg/btn_get"));
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "StartPanel"; }, 60));
  // The starting 2.00 plus the 0.99 bonus, with a small tolerance for float addition.
  EXPECT_NEAR(PD::current_dollar, 2.99f, 1e-5);
  EXPECT_EQ(Count("dollar_comment"), 1);
  EXPECT_EQ(gm->dollar_scene, 0);
}

TEST_F(EvaluationPanelTest, ARefusedStoreAddressStillOffersTheBonus) {
  engine::Settings::Override("store_url", "market://details?id=com.qx.delvora");
  // Dropping earlier log lines ensures that the error found below comes from this tap.
  engine::Log::ClearCaptured();
  ASSERT_TRUE(s->Tap("EvaluationPanel", "bg/btn_rate"));
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "GetDollarPanel"; }, 120));
  // The refused address never reaches the host, yet the bonus is still offered, so the reward
  // doesn't depend on the store opening.
  EXPECT_TRUE(s->boot().host().lastUrl().empty());
  EXPECT_TRUE(engine::Log::HasCaptured("not an http(s) address", engine::Log::Level::ERROR));
  EXPECT_FLOAT_EQ(gm->get_dollar, 0.99f);
}

}  // namespace
