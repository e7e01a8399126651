/*
 * Drives the controller through a small node tree and a stepped clock, then checks what it leaves
 * in its own fields, in the static player data and in the messages its panels receive. The fixture
 * clears the static data, Boot builds the tree with recording panels, and each step lets the
 * controller's clock tick. Since player data is static and outlives a test, its order matters:
 * values the controller reads while starting are set before Boot, counters under test are zeroed
 * after it.
 */
#include "game/GameManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "data/ProfileEvents.h"
#include "engine/render/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "game/LoadingScene.h"
#include "framework/TimeTools.h"
#include "framework/UICenter.h"
#include "services/LoadingAd.h"
#include "support/Harness.h"

namespace {

using Pebblekit::PanelArgs;
using Pebblekit::PanelBase;

// Stands in for a real panel and keeps the calls in arrival order. The two lists are not parallel:
// ids grows only for calls that carry data, and the first value must then be an int, as any_cast
// throws on another type.
class RecordingPanel : public PanelBase {
 public:
  std::vector<int> methods;
  std::vector<int> ids;
  void CallPanelMethod(int method, const PanelArgs& data) override {
    methods.push_back(method);
    if (!data.empty()) ids.push_back(std::any_cast<int>(data[0]));
  }
};

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::RegisterBuiltins();
    PlayerDataManager::ResetForTests();
    Pebblekit::LoadingScene::isInit = true;  // the one-time set-up is not under test here
    // In these tables 0 means not found, 1 found and 2 collected. They need their full size before
    // an id is judged, because the id is turned into an index.
    PlayerDataManager::normal_item_picture.assign(36, 0);
    PlayerDataManager::rare_item_picture.assign(36, 0);
  }
  void TearDown() override {
    // Only one test wires the listener, but it is static, so it is unhooked after each.
    ProfileEvents::Wire(nullptr);
    PlayerDataManager::ResetForTests();
    Pebblekit::LoadingScene::ResetForTests();
  }

  // The controller with a camera, the navigator and its recording panels, and the overlay.
  void Boot(bool dollar = false) {
    // Set ahead of the tree because the controller picks its clock, plain or cash, when it starts.
    PlayerDataManager::isDollar = dollar;
    root = h.world().CreateRoot("GameManager");
    // Kept inactive while it is built, so that the navigator, panels and overlay are in place when
    // the controller starts.
    root->SetActive(false);
    camera = root->CreateChild("Main Camera")->AddComponent<engine::Camera>();
    engine::Node* ui = root->CreateChild("UIManager");
    ui->AddComponent<Pebblekit::UICenter>();
    for (const char* name : {"StartPanel", "DollarPanel", "GamePanel", "CollectionPanel"})
      panels[name] = ui->CreateChild(name)->AddComponent<RecordingPanel>();
    engine::Node* loading = ui->CreateChild("loading");
    loading->SetActive(false);
    loading->CreateChild("panel")->CreateChild("count")->AddComponent<engine::Text>();
    loading->AddComponent<LoadingAd>();
    gm = root->AddComponent<GameManager>();
    root->SetActive(true);
    h.Step();
  }
  int32_t Now() const { return static_cast<int32_t>(Pebblekit::TimeTools::GetCurrentTimestamp(false)); }
  // The panel must be one that Boot created: for another name the map would insert a null pointer,
  // which is then dereferenced.
  int Count(const char* panel, int method) {
    int n = 0;
    for (int m : panels[panel]->methods) n += m == method;
    return n;
  }

  support::Harness h;
  engine::Node* root = nullptr;
  engine::Camera* camera = nullptr;
  GameManager* gm = nullptr;
  std::map<std::string, RecordingPanel*> panels;
};

TEST_F(GameManagerTest, CameraSizesFollowTheScreenShape) {
  struct Case {
    float w, h, size3, size5;
  };
  // Only the ratio of height to width counts: size3 is 5.4 * h / w and size5 is 9 * h / w. For
  // 1080 x 2340 the ratio is 2.1667, which gives 11.7 and 19.5; 540 x 960 gives the same sizes as
  // 1080 x 1920.
  for (Case c : {Case{1080, 1920, 9.6f, 16.f}, Case{540, 960, 9.6f, 16.f}, Case{1080, 2340, 11.7f, 19.5f}}) {
    float s3 = 0, s5 = 0;
    GameManager::SizeCamera(c.w, c.h, s3, s5);
    EXPECT_NEAR(s3, c.size3, 1e-4f);
    EXPECT_NEAR(s5, c.size5, 1e-4f);
  }
}

TEST_F(GameManagerTest, StartSetsCameraOffsetsOverlayAndTargetFrameRate) {
  Boot();
  EXPECT_EQ(GameManager::instance, gm);
  EXPECT_NEAR(gm->screen_size, 9.6f, 1e-4f);  // the harness output is 540 x 960
  EXPECT_NEAR(camera->orthographicSize, 16.f, 1e-4f);
  EXPECT_NEAR(gm->game_process_offset, 288.f, 1e-3f);
  EXPECT_NEAR(gm->game_process_offset_5, 206.9f, 0.01f);
  EXPECT_EQ(gm->dollar_timer_text, "00:00:00");
  ASSERT_NE(gm->lad, nullptr);
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(GameManagerTest, PlainClockSavesLastSeenTimeEveryFiveSecondsOfGameTime) {
  Boot();
  PlayerDataManager::last_logout_time = 0;
  h.StepSeconds(4.9f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, 0);
  // 4.9 + 0.15 = 5.05 seconds, just past the five-second mark.
  h.StepSeconds(0.15f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, Now());
  // Paused game time saves nothing, however long the wall clock runs.
  engine::Time::SetTimeScale(0);
  const int32_t saved = PlayerDataManager::last_logout_time;
  h.StepSeconds(20.f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, saved);
  engine::Time::SetTimeScale(1);
  h.StepSeconds(5.f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, Now());
  EXPECT_TRUE(panels["StartPanel"]->methods.empty());
}

TEST_F(GameManagerTest, CashClockTicksTextEverySecondAndSavesEveryFifth) {
  // The extra second is used up by the first tick, which leaves 3725 = 1 * 3600 + 2 * 60 + 5,
  // shown as 1:02:05.
  PlayerDataManager::dollar_finish_time = Now() + 3725 + 1;
  Boot(true);
  EXPECT_TRUE(gm->isDollarCor);
  PlayerDataManager::last_logout_time = 0;
  h.StepSeconds(1.f);
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::DOLLARTIMERTEXT)), 1);
  EXPECT_EQ(Count("DollarPanel", PanelCode(DollarPanelMethod::DOLLARTIMERTEXT)), 1);
  EXPECT_EQ(gm->dollar_timer_text, "1:02:05");
  // Ticks two to four change the text but must not save; the save belongs to tick five.
  h.StepSeconds(3.f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, 0);
  h.StepSeconds(1.f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, Now());
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::DOLLARTIMERTEXT)), 5);
}

TEST_F(GameManagerTest, CashEventEndsOnTheTickItRunsOut) {
  // The first tick still sees one second left. The second sees zero, which already counts as over,
  // so the text becomes empty and the event flag drops in that same tick.
  PlayerDataManager::dollar_finish_time = Now() + 2;
  Boot(true);
  h.StepSeconds(1.f);
  EXPECT_EQ(gm->dollar_timer_text, "0:00:01");
  EXPECT_TRUE(PlayerDataManager::isDollar);
  h.StepSeconds(1.f);
  EXPECT_FALSE(gm->dollar_timer_text.has_value());
  EXPECT_FALSE(PlayerDataManager::isDollar);
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::DOLLAROVER)), 1);
  EXPECT_EQ(Count("DollarPanel", PanelCode(DollarPanelMethod::DOLLAROVER)), 1);
  // The clock goes on saving the last-seen time (every fifth tick) but tells nobody any more.
  h.StepSeconds(8.f);
  EXPECT_EQ(PlayerDataManager::last_logout_time, Now());
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::DOLLAROVER)), 1);
}

TEST_F(GameManagerTest, ClacFinishTimeFormatsHoursMinutesSeconds) {
  Boot();
  // Hours are neither padded nor turned into days: 2592000 seconds is 30 days and reads 720 hours.
  // Zero and negative remainders give no text at all.
  const std::pair<int, const char*> cases[] = {{3725, "1:02:05"}, {45, "0:00:45"}, {1, "0:00:01"},
                                               {2592000, "720:00:00"}, {0, nullptr}, {-30, nullptr}};
  for (auto [left, text] : cases) {
    PlayerDataManager::dollar_finish_time = Now() + left;
    auto r = gm->ClacFinishTime();
    if (text == nullptr)
      EXPECT_FALSE(r.has_value()) << left;
    else
      EXPECT_EQ(r, text) << left;
  }
}

TEST_F(GameManagerTest, OpenDollarStartsTheCashClockOnce) {
  Boot();
  PlayerDataManager::dollar_finish_time = Now() + 1000;
  PlayerDataManager::isDollar = true;
  // Both calls notify the panels, but the second finds isDollarCor set and must not start another
  // clock.
  gm->OpenDollar();
  gm->OpenDollar();
  EXPECT_TRUE(gm->isDollarCor);
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::OPENDOLLAR)), 2);
  EXPECT_EQ(Count("GamePanel", JUDGETUNTABLE), 2);
  h.StepSeconds(3.f);
  // One clock: one tick a second, not two.
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::DOLLARTIMERTEXT)), 3);
}

// The wheel's sectors change only between digs: opened during a dig or a turning wheel, the
// check waits for the dig's end; opened over the results it runs at once.
TEST_F(GameManagerTest, OpenDollarDefersTheTurntableCheckOnlyDuringADigOrTheWheel) {
  Boot();
  Pebblekit::UICenter::instance->current_panel = "GamePanel";
  struct Case {
    const char* when;
    bool dig, wheel, deferred;
  };
  for (const Case c : {Case{"dig", true, false, true}, Case{"wheel", false, true, true}, Case{"results", false, false, false}}) {
    SCOPED_TRACE(c.when);
    panels["GamePanel"]->methods.clear();
    gm->isDollarCor = false;
    gm->isOnDig = c.dig;
    gm->isOnWheel = c.wheel;
    gm->OpenDollar();
    EXPECT_EQ(gm->isResetTurntable, c.deferred);
    EXPECT_EQ(Count("GamePanel", JUDGETUNTABLE), c.deferred ? 0 : 1);
    // From the wheel a dig begins before it can end, so the deferred check has to survive
    // StartGame and run in GameOver.
    if (c.wheel) gm->StartGame();
    gm->GameOver();
    EXPECT_FALSE(gm->isOnDig);
    EXPECT_FALSE(gm->isResetTurntable);
    EXPECT_EQ(Count("GamePanel", JUDGETUNTABLE), 1);
    // A second end shows that the first one used up the deferred flag: the count stays at one.
    gm->GameOver();
    EXPECT_EQ(Count("GamePanel", JUDGETUNTABLE), 1);
  }
}

TEST_F(GameManagerTest, ProfileOpeningTheEventReachesTheController) {
  // Wired while no controller exists yet, so the listener has to reach the instance at the time of
  // the event.
  ProfileEvents::Wire(&GameManager::ProfileListener());
  Boot();
  PlayerDataManager::OpenDollar();
  EXPECT_TRUE(gm->isDollarCor);
  EXPECT_EQ(Count("StartPanel", PanelCode(StartPanelMethod::OPENDOLLAR)), 1);
}

TEST_F(GameManagerTest, StartGameRunsOncePerDig) {
  Boot();
  gm->StartGame();
  EXPECT_TRUE(gm->isOnDig);
  // A repeated start is harmless: one GameOver is still enough to end the dig.
  gm->StartGame();
  EXPECT_TRUE(gm->isOnDig);
  gm->GameOver();
  EXPECT_FALSE(gm->isOnDig);
}

TEST_F(GameManagerTest, NewItemRegistry) {
  Boot();
  PlayerDataManager::normal_item_picture[2] = 1;  // 1003 already found
  // Index is id - 1001 for normal things and id - 10001 for rare ones, so 1005 is normal 4 and
  // 10002 is rare 1. Repeats and the already found 1003 are dropped, as are 10000, 99999 and 101,
  // which fall outside both tables. What remains keeps the order of discovery.
  for (int id : {1005, 10002, 1005, 1003, 10000, 10002, 1001, 99999, 101})
    gm->JudgeIsNew(id);
  EXPECT_EQ(gm->new_fish.Keys().ToVector(), (std::vector<int32_t>{1005, 10002, 1001}));
  EXPECT_TRUE(gm->JudgeHasNew());

  gm->RegisterNewFish();
  EXPECT_EQ(PlayerDataManager::normal_item_picture[4], 1);
  EXPECT_EQ(PlayerDataManager::normal_item_picture[0], 1);
  EXPECT_EQ(PlayerDataManager::rare_item_picture[1], 1);
  EXPECT_EQ(PlayerDataManager::new_fish_count, 3);
  EXPECT_EQ(panels["CollectionPanel"]->ids, (std::vector<int>{1005, 10002, 1001}));
  EXPECT_EQ(gm->new_fish.Count(), 3);  // the registry keeps its entries

  // Each call takes the oldest entry out, and 0 says that none is left.
  EXPECT_EQ(gm->GetANewFish(), 1005);
  EXPECT_EQ(gm->GetANewFish(), 10002);
  EXPECT_EQ(gm->GetANewFish(), 1001);
  EXPECT_EQ(gm->GetANewFish(), 0);
  EXPECT_FALSE(gm->JudgeHasNew());
}

// Finds of a dig whose new-item screen never showed stay pending into the next dig. Its end
// registers only what is new: an entry collected in the album meanwhile (2) stays collected,
// one still found (1) stays found, and neither counts as new again.
TEST_F(GameManagerTest, PendingFindsAreRegisteredOnce) {
  Boot();
  for (int id : {1005, 10002}) gm->JudgeIsNew(id);
  gm->RegisterNewFish();
  ASSERT_EQ(PlayerDataManager::new_fish_count, 2);
  PlayerDataManager::normal_item_picture[4] = 2;  // 1005 collected in the album
  // Collecting 1005 lowered the count from two to one, so only 1007 may raise it, back to two.
  PlayerDataManager::new_fish_count = 1;
  gm->JudgeIsNew(1007);  // the next dig's own first find
  gm->RegisterNewFish();
  EXPECT_EQ(PlayerDataManager::normal_item_picture[4], 2);
  EXPECT_EQ(PlayerDataManager::rare_item_picture[1], 1);
  EXPECT_EQ(PlayerDataManager::normal_item_picture[6], 1);
  EXPECT_EQ(PlayerDataManager::new_fish_count, 2);
  EXPECT_EQ(panels["CollectionPanel"]->ids, (std::vector<int>{1005, 10002, 1007}));
}

TEST_F(GameManagerTest, OilAndCargoWithBoostersAndLotteryBonuses) {
  Boot();
  struct Case {
    int capacity;
    float lottery;
    int boosters;
    int expected;
  };
  // The bonuses add up on the base and do not multiply: 33 with a lottery of 0.5 and one booster
  // is 33 * 2.5 = 82.5, which ends as 82. With two boosters in stock a call uses one, hence 80 and
  // not 120.
  for (Case c : {Case{40, 0.5f, 0, 60}, Case{40, 0.f, 0, 40}, Case{40, 0.f, 2, 80}, Case{33, 0.5f, 1, 82}}) {
    SCOPED_TRACE(c.expected);
    PlayerDataManager::fish_line_length = c.capacity;
    PlayerDataManager::fish_line_strength = c.capacity;
    PlayerDataManager::item_oil_up_count = c.boosters;
    PlayerDataManager::item_weight_up_count = c.boosters;
    gm->lottery_oil = c.lottery;
    gm->lottery_weight = c.lottery;
    EXPECT_EQ(gm->GetOil(), c.expected);
    EXPECT_EQ(gm->GetWeight(), c.expected);
    EXPECT_EQ(PlayerDataManager::item_oil_up_count, c.boosters > 0 ? c.boosters - 1 : 0);
    EXPECT_EQ(PlayerDataManager::item_weight_up_count, c.boosters > 0 ? c.boosters - 1 : 0);
  }
}

TEST_F(GameManagerTest, DepthIsReadOnce) {
  Boot();
  gm->SetDepth(17);
  // Depth is set in rows and read as ten times that; reading resets it, so the second read gives
  // 0.
  EXPECT_EQ(gm->GetDepth(), 170);
  EXPECT_EQ(gm->GetDepth(), 0);
}

TEST_F(GameManagerTest, GarbageChanceBeyondTheTableIsTwenty) {
  Boot();
  // An index past the last entry must give the fallback and not read outside the table.
  EXPECT_EQ(gm->GetGarbageProbability(100), 20);
  EXPECT_EQ(gm->GetGarbageProbability(250), 20);
}

}  // namespace
