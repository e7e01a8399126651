#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "support/DigScreens.h"
#include "support/FirstFrames.h"

namespace {

// The results of a dig in the real scene: the in-game screen is shown, its wheel has started the
// dig, and the haul message arrives as the driller would send it.
class ResultsTest : public ::testing::Test {
 protected:
  explicit ResultsTest(AdsNetwork::Mode ads = AdsNetwork::Mode::FILL) : s(ads) {}
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::best_depth = 5000;
    PlayerDataManager::level_coin_mutiple = 3;
    PlayerDataManager::level_coin_mutiple_progress = 0;
    p = s.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  }
  static int64_t Price(int32_t id) { return GamePanel::ItemPrice(id, id > 10000); }
  static int64_t Haul(const std::vector<int32_t>& normal, const std::vector<int32_t>& rare) {
    int64_t sum = 0;
    for (int32_t id : normal) sum += Price(id);
    for (int32_t id : rare) sum += Price(id);
    return sum;
  }
  void Send(const std::vector<int32_t>& normal, const std::vector<int32_t>& rare, int depth = 230) {
    GameManager::instance->depth = depth;
    Pebblekit::UICenter::instance->CallPanelMethod("GamePanel", CALCGOLD, {std::any(normal), std::any(rare)});
  }
  // Frames until both buttons are up and the gate is open.
  bool ButtonsUp() {
    return s.StepUntil(
        [this] {
          return !p->results_running() && p->isClick && p->btn_normal_get->node()->localScale().x == 1.f &&
                 p->btn_multiple_get->node()->localScale().x == 1.f;
        },
        60 * 20);
  }
  bool Home() {
    // Current at once; the slide that hides this panel ends 0.3 s later.
    return s.StepUntil([this] { return s.IsCurrent("StartPanel") && !p->node()->activeSelf(); }, 60 * 5);
  }

  support::DigScreens s;
  GamePanel* p = nullptr;
};

TEST_F(ResultsTest, ElevenItemsCountAtTheFastPaceAndSlowDownOnTheLastFour) {
  std::vector<int32_t> normal;
  for (int32_t id = 1001; id <= 1011; ++id) normal.push_back(id);
  Send(normal, {});
  const double start = engine::Time::time();
  std::vector<double> counted, landed;
  int64_t last_count = 0;
  int last_flight = static_cast<int>(normal.size());
  for (int i = 0; i < 60 * 10 && static_cast<int>(landed.size()) < 11; ++i) {
    s.h().Step();
    if (p->temp_coin_count != last_count) counted.push_back(engine::Time::time() - start);
    last_count = p->temp_coin_count;
    for (; last_flight > p->results_in_flight(); --last_flight) landed.push_back(engine::Time::time() - start);
  }
  ASSERT_EQ(counted.size(), 11u);
  ASSERT_EQ(landed.size(), 11u);
  const double frame = 1.0 / 60;
  // The depth shows for 1 s, then waits of 0.08 s and 0.18, 0.28, 0.38 s before the last three.
  EXPECT_NEAR(counted[0], 1.0 + 0.08, 2 * frame);
  const double waits[] = {0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.18, 0.28, 0.38};
  for (int i = 1; i < 11; ++i) EXPECT_NEAR(counted[i] - counted[i - 1], waits[i - 1], 2 * frame) << i;
  // Flights of 0.15 s, the last four 0.30, 0.45, 0.60 and 0.75 s.
  const double flights[] = {0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.30, 0.45, 0.60, 0.75};
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(landed[i] - counted[i], flights[i], 2 * frame) << i;
  EXPECT_EQ(p->temp_coin_count, Haul(normal, {}));
  EXPECT_EQ(p->get_gold_text->text, std::to_string(Haul(normal, {})));
}

TEST_F(ResultsTest, AnEmptyDigShowsTheButtonsAfterTheDepthPause) {
  const int64_t coins = PlayerDataManager::coin;
  Send({}, {}, 0);
  s.Seconds(0.9f);
  EXPECT_FALSE(p->btn_multiple_get->node()->activeSelf());
  ASSERT_TRUE(ButtonsUp());
  EXPECT_LT(engine::Time::time(), 1e9);  // (the clock is the harness's)
  EXPECT_EQ(PlayerDataManager::coin, coins);
  // A haul of 0 does not beat a best of 0, and a depth of 0 is no new best either.
  EXPECT_FALSE(p->coin_best->activeSelf());
  EXPECT_FALSE(p->depth_best->activeSelf());
  EXPECT_EQ(p->depth_text->text, "Depth\n0m");
}

TEST_F(ResultsTest, MultiplesWithAndWithoutAGoldenDrill) {
  struct Case {
    int drills;
    bool video;
    int64_t times;   // how many times the haul is credited in all
    int shown;       // the multiple on the video button
  } cases[] = {{0, false, 1, 3}, {0, true, 3, 3}, {1, false, 2, 5}, {1, true, 5, 5}};
  const std::vector<int32_t> normal = {1001, 1002, 1003}, rare = {10002};
  const int64_t haul = Haul(normal, rare);
  ASSERT_GT(haul, 0);
  for (const Case& c : cases) {
    if (!s.IsCurrent("GamePanel")) {
      PlayerDataManager::level_coin_mutiple_progress = 0;
      GameManager::instance->isOnDig = false;
      Pebblekit::UICenter::instance->OpenPanel("GamePanel", Pebblekit::UIAnimType::ALPHA);
      ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    }
    PlayerDataManager::item_golden_drill_count = c.drills;
    const int64_t before = PlayerDataManager::coin;
    Send(normal, rare);
    ASSERT_TRUE(ButtonsUp()) << c.drills << c.video;
    EXPECT_EQ(PlayerDataManager::item_golden_drill_count, 0);
    EXPECT_EQ(p->coin_multiple, c.drills ? 2 : 1);
    EXPECT_EQ(p->video_mutiple, c.shown);
    EXPECT_EQ(p->multiple_text->text, "X" + std::to_string(c.shown));
    EXPECT_EQ(p->btn_get_text->activeSelf(), c.drills > 0);
    // Credited before either button is pressed.
    EXPECT_EQ(PlayerDataManager::coin, before + haul * (c.drills ? 2 : 1));
    ASSERT_TRUE(s.Click(c.video ? "Get/btn_multiple_get" : "Get/btn_get"));
    ASSERT_TRUE(Home()) << c.drills << c.video;
    EXPECT_EQ(PlayerDataManager::coin, before + haul * c.times) << c.drills << c.video;
    EXPECT_EQ(p->temp_coin_count, 0);
    EXPECT_EQ(PlayerDataManager::level_coin_mutiple_progress, 1);
    EXPECT_FALSE(p->coin_settlement->node()->activeSelf());
    // The fountain's coins are all back at rest.
    for (engine::Node* coin : p->coins) EXPECT_FALSE(coin->activeSelf());
  }
}

TEST_F(ResultsTest, RecordsShowTheirBadges) {
  PlayerDataManager::best_depth = 100;
  PlayerDataManager::best_coin = 0;
  Send({1001}, {}, 230);
  ASSERT_TRUE(ButtonsUp());
  EXPECT_TRUE(p->depth_best->activeSelf());
  EXPECT_TRUE(p->coin_best->activeSelf());
  EXPECT_EQ(PlayerDataManager::best_depth, 230);
  EXPECT_EQ(PlayerDataManager::best_coin, Price(1001));
  EXPECT_EQ(p->depth_text->text, "Depth\n230m");
}

// The coins' fountain frame by frame: out 0.2 s, a half turn 0.3 s, home 0.3 s; the first one
// home pulses the balance (0.4 s) and then the home screen takes over.
TEST_F(ResultsTest, CoinFountainKeepsItsFrames) {
  Send({1001}, {});
  ASSERT_TRUE(ButtonsUp());
  ASSERT_FALSE(p->coins.empty());
  p->OnBtnGetClick(false);
  int turned_at = -1, home_at = -1, current_at = -1;
  for (int f = 1; f <= 120; ++f) {
    s.h().Step();
    if (turned_at < 0 && p->coins[0]->localEulerAngles().y != 0.f) turned_at = f;
    if (home_at < 0 && !p->coins[0]->activeSelf()) home_at = f;
    if (current_at < 0 && s.IsCurrent("StartPanel")) current_at = f;
  }
  EXPECT_EQ(turned_at, 13);
  EXPECT_EQ(home_at, 48);
  EXPECT_EQ(current_at, 72);
  EXPECT_EQ(p->coins[0]->localScale(), engine::Vec3::One());
}

// The collect buttons after the count, frame by frame from the haul: the video button grows in
// 0.3 s, then the plain one; with a golden drill its icon flies 0.6 s onto the video button, which
// swells 0.25 s and settles 0.25 s before the raised multiple shows and the gate opens.
// A best haul out of reach: no record badge and its pause before the buttons.
constexpr int64_t kNoCoinRecord = 1'000'000'000;

void MarkCollectOffer(support::FirstFrames& f, GamePanel* p) {
  engine::Node* offer = p->btn_multiple_get->node();
  engine::Node* plain = p->btn_normal_get->node();
  engine::Node* drill = p->item_gold_drill;
  const engine::Vec3 drill_rest = drill->position();
  f.Mark("offer", [offer] { return offer->activeSelf(); })
      .Mark("offer-up", [offer] { return offer->localScale().x == 1.f; })
      .Mark("plain-growing", [plain] { return plain->localScale().x > 0.f; })
      .Mark("drill-flying", [drill, drill_rest] { return drill->position() != drill_rest; })
      .Mark("drill-home", [&f, drill] { return f.Seen("drill-flying") && !drill->activeSelf(); })
      .Mark("swollen", [offer] { return offer->localScale().x >= 1.2f - 1e-5f; })
      .Mark("settled", [&f, offer] { return f.Seen("swollen") && offer->localScale().x == 1.f; })
      .Mark("raised", [p] { return p->btn_get_text->activeSelf(); })
      .Mark("gate", [&f, p] { return f.Seen("offer") && p->isClick; });
}

TEST_F(ResultsTest, CollectOfferKeepsItsFrames) {
  struct Case {
    int drills;
    const char* frames;
  } cases[] = {
      {0, "offer@91 offer-up@108 plain-growing@109 drill-flying@- drill-home@- swollen@- settled@- raised@- gate@108"},
      {1, "offer@91 offer-up@108 plain-growing@109 drill-flying@109 drill-home@144 swollen@159 settled@174 raised@174 gate@174"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drills);
    if (!s.IsCurrent("GamePanel")) {
      GameManager::instance->isOnDig = false;
      Pebblekit::UICenter::instance->OpenPanel("GamePanel", Pebblekit::UIAnimType::ALPHA);
      ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    }
    PlayerDataManager::item_golden_drill_count = c.drills;
    PlayerDataManager::best_coin = kNoCoinRecord;
    Send({1001}, {});
    support::FirstFrames f(s.h());
    MarkCollectOffer(f, p);
    f.Run(260);
    EXPECT_EQ(f.Text(), c.frames);
    EXPECT_EQ(p->multiple_text->text, "X" + std::to_string(p->video_mutiple));
    ASSERT_TRUE(s.Click("Get/btn_get"));
    ASSERT_TRUE(Home());
  }
}

// Each item's icon rises for its flight time, then the haul so far shows and it counts as landed;
// hidden meanwhile, the one in flight still lands.
TEST(ResultsItemTest, ItemIconLandsAsItsFlightEnds) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    support::DigScreens local;
    ASSERT_TRUE(local.ToHome());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::best_depth = 5000;
    GamePanel* p = local.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(local.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    GameManager::instance->depth = 230;
    p->CallPanelMethod(CALCGOLD, {std::any(std::vector<int32_t>{1001, 1002}), std::any(std::vector<int32_t>{})});
    p->get_gold_text->text = "-";
    support::FirstFrames f(local.h());
    f.Mark("first-up", [p] { return p->temp_coin_count > 0; })
        .Mark("first-landed", [p] { return p->results_in_flight() == 1; })
        .Mark("shown", [p] { return p->get_gold_text->text != "-"; })
        .Mark("both-landed", [p] { return p->results_in_flight() == 0; });
    f.Run(70);
    if (hide) p->node()->SetActive(false);
    f.Run(20);
    EXPECT_EQ(f.Text(), "first-up@66 first-landed@89 shown@89 both-landed@-");
    if (!hide) {
      f.Run(40);
      EXPECT_EQ(f.At("both-landed"), 95);
    }
  }
}

// A new best depth: its badge pops in as the results' 1 s fade-in ends, hidden or not meanwhile.
TEST(ResultsRecordTest, DepthRecordBadgeComesAsTheFadeInEnds) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    support::DigScreens local;
    ASSERT_TRUE(local.ToHome());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::best_depth = 100;
    PlayerDataManager::best_coin = kNoCoinRecord;
    GamePanel* p = local.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(local.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    GameManager::instance->depth = 230;
    p->CallPanelMethod(CALCGOLD, {std::any(std::vector<int32_t>{1001}), std::any(std::vector<int32_t>{})});
    support::FirstFrames f(local.h());
    f.Mark("faded-in", [p] { return p->coin_settlement->alpha == 1.f; })
        .Mark("rainbow", [p] { return p->depth_rainbow->activeSelf(); })
        .Mark("badge", [p] { return p->depth_best->activeSelf(); })
        .Mark("badge-up", [&f, p] { return f.Seen("badge") && p->depth_best->localScale().x == 1.f; });
    f.Run(30);
    if (hide) p->node()->SetActive(false);
    f.Run(60);
    EXPECT_EQ(f.Text(), "faded-in@60 rainbow@60 badge@60 badge-up@78");
  }
}

// Hidden during the drill's flight or the swell, the offer plays on to the raised multiple as its
// tweens do; with the screen gone nothing of it runs on.
TEST_F(ResultsTest, CollectOfferHiddenPlaysOnAndGoneEndsThere) {
  for (const int at : {120, 150, 165}) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::to_string(at) + (destroy ? " destroyed" : " hidden"));
      support::DigScreens local;
      ASSERT_TRUE(local.ToHome());
      PlayerDataManager::teach_process = 10;
      PlayerDataManager::best_depth = 5000;
      PlayerDataManager::best_coin = kNoCoinRecord;
      PlayerDataManager::level_coin_mutiple = 3;
      GamePanel* q = local.OpenGamePanel();
      ASSERT_NE(q, nullptr);
      ASSERT_TRUE(local.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
      PlayerDataManager::item_golden_drill_count = 1;
      GameManager::instance->depth = 230;
      q->CallPanelMethod(CALCGOLD, {std::any(std::vector<int32_t>{1001}), std::any(std::vector<int32_t>{})});
      support::FirstFrames f(local.h());
      if (destroy) {
        f.Run(at);
        const int routines = local.h().world().RunningRoutineCount();
        engine::Node::Destroy(q->node());
        f.Run(100);
        EXPECT_LT(local.h().world().RunningRoutineCount(), routines);
        continue;
      }
      MarkCollectOffer(f, q);
      f.Run(at);
      q->node()->SetActive(false);
      f.Run(260 - at);
      EXPECT_EQ(f.At("raised"), 174);
      EXPECT_EQ(q->multiple_text->text, "X5");
    }
  }
}

// The video of the results not filled: the results stay with both buttons and the plain collect works.
class ResultsNoFillTest : public ResultsTest {
 protected:
  ResultsNoFillTest() : ResultsTest(AdsNetwork::Mode::NO_FILL) {}
};

TEST_F(ResultsNoFillTest, AFailedVideoLeavesTheResultsOpen) {
  const int64_t before = PlayerDataManager::coin;
  const int64_t haul = Haul({1001, 1002}, {});
  Send({1001, 1002}, {});
  ASSERT_TRUE(ButtonsUp());
  ASSERT_TRUE(s.Click("Get/btn_multiple_get"));
  ASSERT_TRUE(s.StepUntil([this] { return p->isClick; }, 60));
  s.Seconds(0.5f);
  EXPECT_TRUE(s.IsCurrent("GamePanel"));
  EXPECT_TRUE(p->coin_settlement->node()->activeSelf());
  EXPECT_EQ(PlayerDataManager::coin, before + haul);
  ASSERT_TRUE(s.Click("Get/btn_get"));
  ASSERT_TRUE(Home());
  EXPECT_EQ(PlayerDataManager::coin, before + haul);
}

}  // namespace
