/*
 * Checks the statistics panel at two levels: its axis rounding as a plain static function, and the
 * whole panel inside a booted game. The fixture goes to the home screen, opens the options and
 * from there the statistics, and the tests read texts and bars back from the node tree. The
 * figures live in static LifetimeStats fields, which a test fills in the callback it hands to
 * Open, so they are set before the panel is shown. A bar is expected to stand at plot height times
 * value over axis top.
 */
#include "screens/StatsPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/OptionPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using LS = LifetimeStats;
using support::OverlayBoot;

TEST(StatsPanelAxisTest, TopIsTheNextRoundNumber) {
  // The tops run 1, 2, 5 times a power of ten, and a value that is already such a number is its
  // own top: 5 stays 5, 6 goes to 10, 201 to 500. Zero and negative values give 1, so a chart
  // without data still has a top to divide by.
  const std::pair<int64_t, int64_t> cases[] = {{0, 1},     {1, 1},       {2, 2},   {3, 5},    {5, 5},
                                               {6, 10},    {10, 10},     {11, 20}, {190, 200}, {201, 500},
                                               {999, 1000}, {1001, 2000}, {-4, 1}};
  for (auto [value, top] : cases) EXPECT_EQ(StatsPanel::AxisTop(value), top) << value;
  // The next round number here would be 10^19, beyond the 64-bit range, so the test asks only for
  // a top that is not below the value.
  EXPECT_GE(StatsPanel::AxisTop(INT64_MAX - 1), INT64_MAX - 1);
}

class StatsPanelTest : public support::HomePanelTest {
 protected:
  // Opens the card from the options, with the figures of prepare.
  void Open(const std::function<void()>& prepare) {
    ASSERT_NO_FATAL_FAILURE(Home(prepare));
    // The fixture's own Open hides the inherited template of the same name, hence the qualified
    // calls.
    ASSERT_NE(HomePanelTest::Open<OptionPanel>("StartPanel", "btn_option", "OptionPanel"), nullptr);
    panel = HomePanelTest::Open<StatsPanel>("OptionPanel", "bg/btn_stats", "StatsPanel", 30, 0.3f);
    ASSERT_NE(panel, nullptr);
  }
  std::string Value(const std::string& key) const {
    engine::Node* n = s->Find("StatsPanel", "bg/figures/" + key + "/value");
    return n ? n->GetComponent<engine::Text>()->text : "(none)";
  }
  // A hidden bar counts as height 0, so the tests hold whether a zero value hides its bar or
  // flattens it.
  static float BarHeight(const StatsPanel::Chart& c, size_t i) {
    if (!OverlayBoot::Shown(c.bars[i])) return 0;
    return c.bars[i]->GetComponent<engine::RectTransform>()->sizeDelta.y;
  }

  StatsPanel* panel = nullptr;
};

TEST_F(StatsPanelTest, ShowsTheFiguresAndABarPerRecentDig) {
  ASSERT_NO_FATAL_FAILURE(Open([] {
    LS::digs = 1234;
    LS::deepest = 350;
    LS::best_haul = 98765;
    LS::coins_earned = 2500000;
    LS::coins_spent = 40;
    LS::normal_items = 77;
    LS::golden_items = 3;
    LS::golden_rushes = 2;
    LS::revives = 5;
    LS::seconds_played = 3725;
    for (int i = 1; i <= 30; ++i) LS::recent.push_back({i * 10, i % 3 == 0 ? 0 : i * 100});
  }));
  // 3725 seconds are 1 h 2 min 5 s: the seconds are dropped and the minutes padded to two digits.
  const std::pair<const char*, const char*> figures[] = {
      {"digs", "1,234"},  {"deepest", "350m"}, {"best_haul", "98,765"}, {"earned", "2,500,000"}, {"spent", "40"},
      {"normal", "77"},   {"golden", "3"},     {"rushes", "2"},         {"revives", "5"},          {"played", "1h 02m"}};
  for (auto [key, text] : figures) EXPECT_EQ(Value(key), text) << key;

  // Depths 10..300 against an axis top of 500: bars grow left to right in proportion.
  const float plot_h = panel->depth_chart.plot->GetComponent<engine::RectTransform>()->size().y;
  EXPECT_EQ(panel->depth_chart.top->text, "500m");
  for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(BarHeight(panel->depth_chart, i), plot_h * (i + 1) * 10 / 500, 0.01f) << i;
  EXPECT_FALSE(OverlayBoot::Shown(panel->depth_chart.empty));
  // A dig with no haul has no bar; the others keep their place.
  EXPECT_EQ(panel->haul_chart.top->text, "5,000");
  EXPECT_EQ(BarHeight(panel->haul_chart, 2), 0.f);
  // Index 28 is the 29th dig with a haul of 2900, the largest, which puts the top at 5,000. The
  // height was measured on the depth chart, so this line needs both plots equally tall.
  EXPECT_NEAR(BarHeight(panel->haul_chart, 28), plot_h * 2900 / 5000, 0.01f);
  const std::string shot = s->Shot("stats_panel.png");
  EXPECT_FALSE(shot.empty());

  // Closing goes back to the options it was opened from, over the home screen; the next show
  // writes the figures afresh.
  ASSERT_TRUE(s->Tap("StatsPanel", "bg/btn_close"));
  ASSERT_TRUE(Left(panel->node(), "OptionPanel"));
  EXPECT_TRUE(OverlayBoot::Shown(s->Find("StartPanel", "")));
  s->Seconds(0.25f);
  LS::digs = 1235;
  LS::recent.push_back({400, 1});  // a 31st: the chart shows the last thirty
  ASSERT_TRUE(s->Tap("OptionPanel", "bg/btn_stats"));
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "StatsPanel"; }, 30));
  EXPECT_EQ(Value("digs"), "1,235");
  EXPECT_EQ(panel->depth_chart.top->text, "500m");
  // The oldest dig, of depth 10, has dropped out and the new one takes the last place at 400/500,
  // or 0.8 of the plot.
  EXPECT_NEAR(BarHeight(panel->depth_chart, 29), plot_h * 400 / 500, 0.01f);
}

TEST_F(StatsPanelTest, AFreshProfileSaysThereAreNoDigsYet) {
  ASSERT_NO_FATAL_FAILURE(Open([] {}));
  EXPECT_EQ(Value("digs"), "0");
  EXPECT_EQ(Value("played"), "0s");
  for (const StatsPanel::Chart* c : {&panel->depth_chart, &panel->haul_chart}) {
    EXPECT_TRUE(OverlayBoot::Shown(c->empty));
    for (size_t i = 0; i < c->bars.size(); ++i) EXPECT_EQ(BarHeight(*c, i), 0.f);
  }
}

TEST_F(StatsPanelTest, ReadsInChinese) {
  ASSERT_NO_FATAL_FAILURE(Open([] {
    // Set in the callback, so the language is in force before the panel opens.
    PlayerOptions::SetLanguage(GameLanguage::ch);
    LS::recent.push_back({120, 3400});
  }));
  EXPECT_EQ(s->Find("StatsPanel", "bg/ribbon/Text")->GetComponent<engine::Text>()->text, "统计");
  EXPECT_EQ(s->Find("StatsPanel", "bg/figures/digs/label")->GetComponent<engine::Text>()->text, "挖掘次数");
  EXPECT_FALSE(s->Shot("stats_panel_zh.png").empty());
}

}  // namespace
