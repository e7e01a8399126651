/*
 * Checks how cash amounts are written, then drives the cash panel from the home screen by taps and
 * by the event clock. SetUp puts the running event and a 1.20 balance into PlayerDataManager's
 * static state and fills home. Open needs that pointer to tap the button, and fills panel in turn,
 * so a test calls Open before it reads panel or waits with BackHome.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/TimeTools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/DollarPanel.h"
#include "screens/OverlayTools.h"
#include "screens/StartPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

// The cases cover zero padding (6.05 keeps its 0), rounding (12345.678 ends in .68) and a tiny
// negative, where -0.001 must lose its minus sign as well as its digits.
TEST(CashTextTest, TwoDecimalsAfterTheSign) {
  const std::pair<float, std::string> cases[] = {
      {1.2f, "$1.20"}, {0.f, "$0.00"}, {6.05f, "$6.05"}, {0.99f, "$0.99"}, {-0.001f, "$0.00"}, {12345.678f, "$12345.68"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(OverlayTools::CashText("$", value), text) << value;
  EXPECT_EQ(OverlayTools::CashText("+$", 0.49f), "+$0.49");
}

// The cash event is running and the tutorial is past its cash steps.
class DollarPanelTest : public support::HomePanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Home([] {
      PD::OpenDollar();
      PD::current_dollar = 1.2f;
    }));
    ASSERT_TRUE(PD::isDollar);
    home = boot->home();
    ASSERT_NE(home->btn_dollar, nullptr);
  }
  void Open() {
    boot->TapNode(home->btn_dollar->node());
    panel = Await<DollarPanel>("DollarPanel", 30);
    ASSERT_NE(panel, nullptr);
  }
  bool BackHome(int frames = 60) { return Left(panel->node(), "StartPanel", frames); }

  StartPanel* home = nullptr;
  DollarPanel* panel = nullptr;
};

TEST_F(DollarPanelTest, ShowsTheBalanceAndTheTimeLeftEverySecond) {
  Open();
  EXPECT_EQ(panel->dollar_text->text, "$1.20");
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  EXPECT_TRUE(panel->isClick);
  // The extra 0.1 s carries the clock past its first tick, so the one second waited below is
  // enough for another change of text.
  s->Seconds(1.1f);
  const std::string first = panel->timer_text->text;
  EXPECT_EQ(first, GameManager::instance->dollar_timer_text.value_or(""));
  EXPECT_NE(first, "00:00:00");
  s->Seconds(1.f);
  EXPECT_NE(panel->timer_text->text, first);
  EXPECT_FALSE(s->Shot("dollar_panel.png").empty());
}

TEST_F(DollarPanelTest, CloseGoesHomeAndTheNextShowHasTheNewBalance) {
  Open();
  ASSERT_TRUE(s->Tap("DollarPanel", "bg/btn_close"));
  ASSERT_TRUE(BackHome());
  // The closed panel is hidden, not destroyed, so its node can still be read here.
  EXPECT_EQ(panel->bg->localScale(), (engine::Vec3{0, 0, 0}));
  EXPECT_TRUE(home->isClick);
  // SaveCurrentDollar adds to the balance instead of replacing it: 1.20 + 0.50 gives the 1.70
  // expected below.
  PD::SaveCurrentDollar(0.5f);
  Open();
  EXPECT_EQ(panel->dollar_text->text, "$1.70");
}

TEST_F(DollarPanelTest, EventOverClosesOnlyAShownPanel) {
  Open();
  ASSERT_TRUE(s->Tap("DollarPanel", "bg/btn_close"));
  ASSERT_TRUE(BackHome());
  // Hidden: nothing happens, and the next opening still shows the last balance.
  panel->CallPanelMethod(PanelCode(DollarPanelMethod::DOLLAROVER), {});
  // Twenty frames give a wrongly started close time to show up.
  s->Step(20);
  EXPECT_EQ(s->Current(), "StartPanel");
  Open();
  EXPECT_EQ(panel->dollar_text->text, "$1.20");
  panel->CallPanelMethod(99, {});  // unknown codes are ignored
  EXPECT_EQ(s->Current(), "DollarPanel");
  // Shown: the controller's clock runs the event out and the panel closes by itself.
  PD::dollar_finish_time = static_cast<int32_t>(Pebblekit::TimeTools::GetCurrentTimestamp(false)) + 2;
  // The finish time lies two seconds ahead, so the wait is longer than the default 60 frames.
  ASSERT_TRUE(BackHome(60 * 4));
  EXPECT_FALSE(PD::isDollar);
  // The last text written while the event ran stays on the label; closing doesn't overwrite it
  // with zero.
  EXPECT_EQ(panel->timer_text->text, "0:00:01");
  EXPECT_FALSE(OverlayBoot::Shown(home->btn_dollar->node()));
}

}  // namespace
