/*
 * Checks the offline-income chest, first its two arithmetic rules, then the panel as the home
 * screen opens it. The fixture writes absence time, income and multiple into the static profile
 * before the home screen appears, then waits for the panel to come up unasked. From there a test
 * either closes the chest, which keeps the award, or takes the video, which pays the multiplied
 * amount, clears the absence time and sends the coins flying before the home screen returns. The
 * last tests pin the frame of each stage and cut the sequence by hiding or destroying the panel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "screens/TreasureChestPanel.h"
#include "support/FirstFrames.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

TEST(TreasureChestRulesTest, MultiplierIsEvenAndAtLeastTwo) {
  // Odd multiples go up to the next even number, 3 to 4 and 5 to 6, and anything below two,
  // negatives included, becomes 2.
  const std::pair<int32_t, int32_t> cases[] = {{3, 4}, {2, 2}, {5, 6}, {8, 8}, {1, 2}, {0, 2}, {-3, 2}};
  for (auto [in, out] : cases) EXPECT_EQ(TreasureChestPanel::EvenMultiple(in), out) << in;
}

TEST(TreasureChestRulesTest, BaseAmountIsOfflineMinutesTimesIncome) {
  // 7200 s are 120 minutes, times 30 makes 3600. The odd second of 3601 adds nothing, 59 s at an
  // income of 1 pay 0, and a negative income pays 0 rather than taking coins away.
  struct Case {
    int32_t seconds, income;
    int64_t amount;
  } cases[] = {
      {7200, 30, 3600}, {3601, 30, 1800}, {59, 1, 0}, {0, 500, 0}, {7200, -5, 0},
      // 43200 × 100000 overflows 32 bits; the award must not wrap negative.
      {43200, 100000, 72'000'000}, {43200, 2'000'000'000, 1'440'000'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(TreasureChestPanel::BaseAmount(c.seconds, c.income), c.amount) << c.seconds;
}

class TreasureChestPanelTest : public support::HomePanelTest {
 protected:
  // The home screen opens the chest by itself 0.32 s after its first show.
  void Open(int32_t away, int32_t income, int32_t award_multiple,
            AdsNetwork::Mode ads = AdsNetwork::Mode::FILL) {
    // Qualified because the fixture's own Home(), a check of the current panel, hides the
    // inherited one that boots the game. The values are captured by copy.
    ASSERT_NO_FATAL_FAILURE(HomePanelTest::Home(
        [=] {
          PD::logout_award_time = away;
          PD::offline_income = income;
          PD::level_coin_mutiple = award_multiple;
        },
        {.ads = ads}));
    panel = Await<TreasureChestPanel>("TreasureChestPanel");
    ASSERT_NE(panel, nullptr);
  }
  std::string Text(const std::string& path) const {
    auto* t = s->Find("TreasureChestPanel", path)->GetComponent<engine::Text>();
    return t ? t->text : "<none>";
  }
  bool Home() const { return s->Current() == "StartPanel"; }
  engine::Node* ChestButton() const { return s->boot().HomeNode("btn_offine_income"); }

  TreasureChestPanel* panel = nullptr;
};

TEST_F(TreasureChestPanelTest, ShowsTheAwardAndTheMultipleOnOpening) {
  Open(7200, 30, 3);
  // 7200 s at 30 a minute make 3600, and the configured multiple of 3 is rounded up to 4.
  EXPECT_EQ(panel->temp_coin, 3600);
  EXPECT_EQ(panel->multiple, 4);
  EXPECT_EQ(Text("bg/coin"), "3,600");
  EXPECT_EQ(Text("bg/btn_get/multiple/Text"), "X4");
  EXPECT_EQ(Text("bg/btn_get/Text"), "Claim");
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  EXPECT_EQ(panel->coins.size(), 10u);
  EXPECT_NE(panel->start_coin_transform, nullptr);
  EXPECT_FALSE(OverlayBoot::Shown(s->Find("TreasureChestPanel", "coins")));
  EXPECT_TRUE(OverlayBoot::Shown(s->Find("StartPanel", "")));  // superimposed over the home screen
  EXPECT_FALSE(s->Shot("treasure_chest.png").empty());
}

TEST_F(TreasureChestPanelTest, ClosingKeepsTheAwardForLater) {
  Open(7200, 30, 2);
  // Read after opening and before the tap, so the comparison below covers just what closing does.
  const int64_t coin = PD::coin;
  ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_close"));
  ASSERT_TRUE(s->StepUntil([this] { return Home(); }, 60));
  EXPECT_FALSE(OverlayBoot::Shown(s->Find("TreasureChestPanel", "")));
  EXPECT_EQ(PD::coin, coin);
  EXPECT_EQ(PD::logout_award_time, 7200);
  EXPECT_TRUE(OverlayBoot::Shown(ChestButton()));
  EXPECT_TRUE(s->boot().home()->isClick);

  // The chest button brings the same amount back.
  s->boot().TapNode(ChestButton());
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "TreasureChestPanel"; }, 30));
  s->Seconds(0.25f);
  EXPECT_EQ(Text("bg/coin"), "3,600");
  // Closing shrank the content, so reopening has to bring it back to full size as well as show the
  // amount.
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  EXPECT_TRUE(panel->isClick);
}

TEST_F(TreasureChestPanelTest, VideoPaysTheMultipliedAwardAndFliesTheCoins) {
  struct Case {
    int32_t award_multiple;
    int64_t paid;
  } cases[] = {{3, 3600 * 4}, {2, 3600 * 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.award_multiple);
    // Each case boots a game of its own, which is why the loop body ends by resetting the session.
    Open(7200, 30, c.award_multiple);
    const int64_t coin = PD::coin;
    ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_get"));
    // The absence time dropping to 0 marks the payment. The balance is already complete at that
    // moment: 3600 × 4 = 14,400 more in the first case, 7,200 in the second. The flying coins are
    // only for show.
    ASSERT_TRUE(s->StepUntil([this] { return PD::logout_award_time == 0; }, 30));
    EXPECT_EQ(PD::coin, coin + c.paid);
    EXPECT_FALSE(OverlayBoot::Shown(ChestButton()));  // the home screen was told at once
    EXPECT_TRUE(OverlayBoot::Shown(s->Find("TreasureChestPanel", "bg/chest/open")));
    // The content shrinks away, then the coins burst out and fly to the counter.
    ASSERT_TRUE(s->StepUntil([this] { return panel->coins_in_flight() == 10; }, 30));
    EXPECT_EQ(panel->bg->localScale(), (engine::Vec3{0, 0, 0}));
    s->Seconds(0.25f);
    int spread = 0;
    // The coins fly out for 0.2 s to about 400 units, so after 0.25 s each of them must be more
    // than 300 from its start.
    for (engine::Node* coin_node : panel->coins) spread += coin_node->localPosition().Length() > 300.f ? 1 : 0;
    EXPECT_EQ(spread, 10);
    EXPECT_EQ(s->Current(), "TreasureChestPanel");
    ASSERT_TRUE(s->StepUntil([this] { return Home(); }, 60));
    EXPECT_EQ(panel->coins_in_flight(), 0);
    // Landed coins are hidden and put back at their start, ready for another burst.
    for (engine::Node* coin_node : panel->coins) {
      EXPECT_FALSE(coin_node->activeSelf());
      EXPECT_EQ(coin_node->localPosition().x, 0.f);
    }
    EXPECT_FALSE(OverlayBoot::Shown(s->Find("TreasureChestPanel", "")));
    s->Seconds(0.5f);
    EXPECT_EQ(s->boot().home()->coin_text->text, Pebblekit::Tools::GetCoinString(coin + c.paid));
    const auto events = s->Events();
    // Ten coins land, but the sound event may occur just once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "gold3"), 1);
    s.reset();
  }
}

TEST_F(TreasureChestPanelTest, FailedVideoChangesNothingAndKeepsTheButtonsUsable) {
  // With no video to show, neither balance nor absence time may change, so the award can still be
  // claimed later.
  Open(7200, 30, 2, AdsNetwork::Mode::NO_FILL);
  const int64_t coin = PD::coin;
  ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_get"));
  s->Seconds(0.5f);
  EXPECT_EQ(PD::coin, coin);
  EXPECT_EQ(PD::logout_award_time, 7200);
  EXPECT_EQ(s->Current(), "TreasureChestPanel");
  EXPECT_TRUE(panel->isClick);
  EXPECT_EQ(panel->bg->localScale(), engine::Vec3::One());
  const auto events = s->Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "gold3"), 0);
  // Still usable: the close button answers.
  ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_close"));
  EXPECT_TRUE(s->StepUntil([this] { return Home(); }, 60));
}

// The burst frame by frame from the paid video: the content shrinks, then each coin flies
// out 0.2 s, turns half round 0.3 s and flies home 0.3 s; the first one home ends the burst and
// the home screen takes over.
void MarkBurst(support::FirstFrames& f, TreasureChestPanel* panel) {
  // The marks read the panel and its first coin while frames run, so both must outlive the run.
  // The test that destroys the panel therefore marks only the home screen.
  engine::Node* coin = panel->coins[0];
  // No coin is in flight before the burst either, so "landed" also requires that the burst has
  // been seen. The distance and scale limits sit just short of the end values to allow for
  // rounding.
  f.Mark("shrunk", [panel] { return panel->bg->localScale().x == 0.f; })
      .Mark("burst", [panel] { return panel->coins_in_flight() == 10; })
      .Mark("out", [coin] { return coin->localPosition().Length() > 399.f; })
      .Mark("turning", [coin] { return coin->localEulerAngles().y != 0.f; })
      .Mark("turned", [coin] { return coin->localScale().x < -0.999f; })
      .Mark("landed", [&f, panel] { return f.Seen("burst") && panel->coins_in_flight() == 0; });
}

TEST_F(TreasureChestPanelTest, BurstKeepsItsFrames) {
  Open(7200, 30, 3);
  ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_get"));
  ASSERT_TRUE(s->StepUntil([] { return PD::logout_award_time == 0; }, 30));
  support::FirstFrames f(s->h());
  MarkBurst(f, panel);
  f.Mark("home", [this] { return Home(); });
  f.Run(120);
  // The 0.2 s flight out takes 12 frames, from 11 to 23; the turn and the flight home, 0.3 s each,
  // take 36 more, to 59.
  EXPECT_EQ(f.Text(), "shrunk@11 burst@11 out@23 turning@24 turned@39 landed@59 home@59");
}

// Hidden while the content shrinks or mid-burst, the coins fly on and the home screen still takes
// over; with the panel gone nothing of the burst runs on.
TEST_F(TreasureChestPanelTest, BurstHiddenFliesOnAndGoneEndsThere) {
  // The four cuts fall into the four stages: frame 5 in the shrinking, 18 in the flight out, 30 in
  // the turn and 50 in the flight home.
  for (const int at : {5, 18, 30, 50}) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::to_string(at) + (destroy ? " destroyed" : " hidden"));
      Open(7200, 30, 3);
      ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_get"));
      ASSERT_TRUE(s->StepUntil([] { return PD::logout_award_time == 0; }, 30));
      support::FirstFrames f(s->h());
      f.Run(at);
      if (destroy) {
        engine::Node::Destroy(panel->node());
        f.Mark("home", [this] { return Home(); });
        f.Run(120 - at);
        // A dash stands for a mark that was not reached within the 120 frames.
        EXPECT_EQ(f.Text(), "home@-");
      } else {
        f.Mark("home", [this] { return Home(); });
        panel->node()->SetActive(false);
        f.Run(120 - at);
        // The same frame as in the uncut run, so hiding the panel neither stops nor delays the
        // burst.
        EXPECT_EQ(f.Text(), "home@59");
      }
      s.reset();
    }
  }
}

// Closing shrinks the content, then the home screen takes over; hidden on the way it still does,
// gone on the way it does not.
TEST_F(TreasureChestPanelTest, CloseShrinksThenGoesHome) {
  struct Case {
    const char* what;
    int hide_at, destroy_at;  // -1: not
    const char* frames;
  } cases[] = {{"shown", -1, -1, "shrinking@5 home@16"}, {"hidden", 10, -1, "shrinking@5 home@16"}, {"gone", -1, 10, "shrinking@5 home@-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(7200, 30, 2);
    ASSERT_TRUE(s->Tap("TreasureChestPanel", "bg/btn_close"));
    support::FirstFrames f(s->h());
    f.Mark("shrinking", [this] { return panel->bg->localScale().x < 1.f; });
    f.Mark("home", [this] { return Home(); });
    for (int frame = 1; frame <= 30; ++frame) {
      // The cut comes before the frame is run. Frame 10 lies between the start of the shrinking at
      // 5 and the home screen at 16, so it hits the middle of the closing.
      if (frame == c.hide_at) panel->node()->SetActive(false);
      if (frame == c.destroy_at) engine::Node::Destroy(panel->node());
      f.Run(1);
    }
    EXPECT_EQ(f.Text(), c.frames);
    s.reset();
  }
}

}  // namespace
