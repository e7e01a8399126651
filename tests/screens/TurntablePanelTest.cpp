/*
 * Checks the prize wheel from its rules up to its pictures. The rules turn config rows into
 * weighted segments, pick a segment for a drawn number and compute the angle to stop at. The
 * fixture then plays the wheel in a booted game: a click closes the gate isClick, the wheel turns,
 * the segment blinks, and only then is the prize granted, turntable_process moved on and the gate
 * opened again. That static counter selects the stage, one free and two by video, and after the
 * third spin the home screen's button waits out a cooldown. The last test draws the wheel and
 * samples pixels.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Config_Lottery.h"
#include "data/Config_Resources.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/TimeTools.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "screens/TurntablePanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"
#include "support/HomePanelTest.h"
#include "support/HomeLookTest.h"

namespace {

using Pebblekit::LotteryItem;
using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;
using TP = TurntablePanel;

float Mod360(float a) {
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by a full turn:
  // -90 becomes 270.
  const float m = std::fmod(a, 360.f);
  return m < 0 ? m + 360.f : m;
}

// Under the pointer at the top: the wheel-local angle (counter-clockwise from up) for a rest angle.
float PointerAngle(float rest) { return Mod360(-rest); }

// How far inside segment i of a wheel of n segments a local angle lies: segment i spans
// [-A i, A - A i]; negative when outside.
float Inside(float local, int i, int n) {
  const float a = 360.f / n;
  const float from = Mod360(-a * i);
  const float d = Mod360(local - from);
  return std::min(d, a - d) * (d <= a ? 1.f : -1.f);
}

// Builds config rows in which only the given stage has weights and prizes, so a list built from
// another stage's columns would not match. Prizes count up from 2001 and show which row a segment
// came from.
std::vector<Config_Lottery> Rows(std::vector<int32_t> weights, int stage) {
  std::vector<Config_Lottery> rows;
  for (size_t i = 0; i < weights.size(); ++i) {
    Config_Lottery r;
    r.id = static_cast<int32_t>(i + 1);
    (stage == 0 ? r.first : stage == 1 ? r.second : r.third) = weights[i];
    (stage == 0 ? r.item_id_1 : stage == 1 ? r.item_id_2 : r.item_id_3) = 2001 + static_cast<int32_t>(i);
    rows.push_back(r);
  }
  return rows;
}

// The result points into the given rows, so they must stay alive and must not be resized while it
// is used. The tests keep them in a named local for that reason.
std::vector<const Config_Lottery*> Ptrs(const std::vector<Config_Lottery>& rows) {
  std::vector<const Config_Lottery*> out;
  for (const auto& r : rows) out.push_back(&r);
  return out;
}

TEST(TurntablePanelRulesTest, ListTakesTheStagesWeightAndPrize) {
  for (int stage = 0; stage < 3; ++stage) {
    const auto rows = Rows({10, 0, 30, 20, 40}, stage);
    const auto list = TP::BuildItemList(Ptrs(rows), stage);
    // Each entry holds its index, the lower and upper bound of its share, and its prize. The
    // bounds are running sums: weights 10, 0, 30 give 0 to 10, 10 to 10 and 10 to 40. A weight of
    // 0 makes both bounds equal.
    const std::vector<LotteryItem> expected = {
        {0, 0, 10, 2001}, {1, 10, 10, 2002}, {2, 10, 40, 2003}, {3, 40, 60, 2004}, {4, 60, 100, 2005}};
    EXPECT_EQ(list, expected) << stage;
  }
}

TEST(TurntablePanelRulesTest, FreeAndVideoDrawsSplitTheBoundariesDifferently) {
  const auto rows = Rows({10, 0, 30, 20, 40}, 0);
  const auto list = TP::BuildItemList(Ptrs(rows), 0);
  // The free rule includes the lower bound and excludes the upper, the video rule does the
  // reverse. So 40 goes to segment 3 when free and to 2 by video, and 100 finds nothing when free
  // but the last segment by video. A video draw of 0 still gets the first segment that has a
  // weight.
  struct Case {
    int32_t r, free_segment, video_segment;
  } cases[] = {{0, 0, 0},  {9, 0, 0},   {10, 2, 0},  {11, 2, 2},  {39, 2, 2},  {40, 3, 2},
               {41, 3, 3}, {59, 3, 3},  {60, 4, 3},  {61, 4, 4},  {99, 4, 4},  {100, -1, 4}};
  for (const Case& c : cases) {
    const LotteryItem* f = TP::FindFreeSegment(list, c.r);
    const LotteryItem* v = TP::FindVideoSegment(list, c.r);
    EXPECT_EQ(f ? f->id : -1, c.free_segment) << c.r;
    EXPECT_EQ(v ? v->id : -1, c.video_segment) << c.r;
  }
  // An empty segment is never drawn by either rule, in the middle of the wheel or first.
  for (const auto& weights : {std::vector<int32_t>{10, 0, 30, 20, 40}, std::vector<int32_t>{0, 10, 30, 20, 40}}) {
    const auto rows_of = Rows(weights, 0);
    const auto wheel = TP::BuildItemList(Ptrs(rows_of), 0);
    // Index of the zero weight in the wheel at hand: 0 in the second list, 1 in the first.
    const int32_t empty = weights[0] == 0 ? 0 : 1;
    for (int32_t r = 0; r <= 100; ++r) {
      const LotteryItem* f = TP::FindFreeSegment(wheel, r);
      const LotteryItem* v = TP::FindVideoSegment(wheel, r);
      // Nothing found is allowed here, since the free rule has no segment for 100. The video rule
      // must find one for every number from 0 to 100.
      EXPECT_TRUE(f == nullptr || f->id != empty) << r;
      ASSERT_NE(v, nullptr) << r;
      EXPECT_NE(v->id, empty) << r;
    }
  }
}

TEST(TurntablePanelRulesTest, StagesHaveTheirSegmentsAndOffsets) {
  EXPECT_EQ(TP::SegmentCount(0), 5);
  EXPECT_EQ(TP::SegmentCount(1), 4);
  EXPECT_EQ(TP::SegmentCount(2), 3);
  EXPECT_EQ(TP::SegmentAngle(0), 72);
  EXPECT_EQ(TP::SegmentAngle(1), 90);
  EXPECT_EQ(TP::SegmentAngle(2), 120);
  // The offset runs from 5 degrees short of a whole segment back to -5, so 72 degrees give -67 to
  // -5. The 5 degrees at each end keep the pointer off the dividing lines.
  EXPECT_EQ(TP::OffsetRange(0), std::make_pair(-67, -5));
  EXPECT_EQ(TP::OffsetRange(1), std::make_pair(-85, -5));
  EXPECT_EQ(TP::OffsetRange(2), std::make_pair(-115, -5));
  // 216 - 40 - 1800 = -1624. The 1800 are five full turns, which do not change where the wheel
  // rests: here at 176 degrees.
  EXPECT_FLOAT_EQ(TP::TargetAngle(0, 3, -40), 72 * 3 - 40 - 1800);
  EXPECT_FLOAT_EQ(TP::TargetAngle(2, 1, -5), 120 - 5 - 1800);
}

// Every segment of every stage, at both ends of the offset range: the pointer rests at least
// 5 degrees inside the drawn segment.
TEST(TurntablePanelRulesTest, PointerRestsInsideTheDrawnSegment) {
  for (int stage = 0; stage < 3; ++stage) {
    // For the first stage the offsets tried are -67, -36 and -5.
    const auto [lo, hi] = TP::OffsetRange(stage);
    for (int seg = 0; seg < TP::SegmentCount(stage); ++seg)
      for (int offset : {lo, (lo + hi) / 2, hi}) {
        // For stage 0, segment 1 and offset -5 the target is 72 - 5 - 1800 = -1733, which rests at
        // 67 degrees. The local angle under the pointer is then 293, five past the segment's edge
        // at 288.
        const float local = PointerAngle(Mod360(TP::TargetAngle(stage, seg, offset)));
        EXPECT_GE(Inside(local, seg, TP::SegmentCount(stage)), 5.f - 1e-3f)
            << "stage " << stage << " segment " << seg << " offset " << offset;
      }
  }
}

class TurntablePanelTest : public support::HomePanelTest {
 protected:
  void Open(const std::function<void()>& prepare = {}, AdsNetwork::Mode ads = AdsNetwork::Mode::FILL) {
    ASSERT_NO_FATAL_FAILURE(Home(
        [&prepare] {
          // Sound is switched on because the spin test counts the clips played.
          PD::isAudio = true;
          // By default prepare is an empty function, and calling that would throw.
          if (prepare) prepare();
        },
        {.ads = ads}));
    ASSERT_TRUE(Enter());
  }
  // Through the home screen's wheel button, until the zoom has ended.
  bool Enter() {
    if (!HomePanelTest::Enter("btn_turntable", "TurntablePanel")) return false;
    panel = UICenter::GetPanel<TP>();
    // Drops what was played on the way here, so later counts cover the wheel alone.
    engine::AudioSystem::Get().ClearPlayed();
    return true;
  }
  static bool HomeReady() {
    // Being the current panel is not enough: the home screen must also take clicks, and the mask
    // must be gone.
    return UICenter::instance->IsCurrent("StartPanel") && UICenter::GetPanel<StartPanel>()->isClick &&
           !UICenter::instance->mask->activeSelf();
  }
  engine::Node* At(const std::string& path) const { return panel->node()->Find(path); }
  static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
  static bool Click(engine::Node* n) {
    // A missing node or button gives false, so a wrong path fails the caller's assertion.
    auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
    return b && b->SimulateClick();
  }
  // The press pulse, the whole turn and the blink, then a frame more.
  void WholeSpin() { Seconds(0.1f + TP::kSpinSeconds + TP::kBlinkSeconds * TP::kBlinkSteps + 0.05f); }
  // What the profile holds of each prize, to see which one a spin granted.
  struct Holdings {
    int32_t oil, weight, drill;
    int64_t coin;
  };
  static Holdings Hold() {
    return {PD::item_oil_up_count, PD::item_weight_up_count, PD::item_golden_drill_count, PD::coin};
  }
  // Checks every holding and not just the one granted, so a spin that also paid a second prize
  // would fail. Prizes that are items have a coin value of 0, and the balance must then stay as it
  // was.
  static void ExpectGranted(const Holdings& before, int32_t prize) {
    const Holdings now = Hold();
    EXPECT_EQ(now.oil - before.oil, prize == TP::OIL_UP ? 1 : 0);
    EXPECT_EQ(now.weight - before.weight, prize == TP::WEIGHT_UP ? 1 : 0);
    EXPECT_EQ(now.drill - before.drill, prize == TP::GOLDEN_DRILL ? 1 : 0);
    EXPECT_EQ(now.coin - before.coin, TP::PrizeCoins(prize));
  }
  void BackHome() {
    // The popup's claim button is what leads home after a spin, so the popup has to be open when
    // this is called.
    ASSERT_TRUE(Click(At("Get/bg/btn_get")));
    ASSERT_TRUE(boot->StepUntil([] { return HomeReady(); }, 120));
  }

  TP* panel = nullptr;
};

// A free spin frame by frame: the turn, then the drawn segment blinks, then the prize. The
// wheel hidden mid-turn still ends with the prize; destroyed, it ends quietly.
TEST_F(TurntablePanelTest, SpinKeepsItsFrames) {
  enum class Cut { NONE, HIDE, DESTROY };
  for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
    SCOPED_TRACE(static_cast<int>(cut));
    Open();
    TP* p = panel;
    // Guards each access to the panel in the marks, which go on being evaluated after the DESTROY
    // case has removed the node.
    const engine::Ref<engine::Node> alive(p->node());
    // The stage counter moves on when the prize is granted, so any change from this value marks
    // that frame.
    const int32_t process = PD::turntable_process;
    support::FirstFrames f(boot->h());
    // The gate is open before the click too, so its mark also requires the changed counter. The
    // popup mark reads activeSelf and can therefore be met while the panel around it is hidden.
    f.Mark("turning", [&] { return alive && p->spinning(); })
        .Mark("lit", [&] { return alive && !p->spinning() && p->tlit_1->node()->activeSelf(); })
        .Mark("prize", [&] { return PD::turntable_process != process; })
        .Mark("popup", [&] { return alive && p->get_panel->activeSelf(); })
        .Mark("gate", [&] { return alive && p->isClick && PD::turntable_process != process; });
    ASSERT_TRUE(Click(p->btn_get));
    // Frame 120 lies well inside the turn, which lasts from frame 6 to 306.
    f.Run(120);
    if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
    f.Run(300);
    // The press pulse of 0.1 s takes 6 frames, the turn 300 and the blink 90. Hiding the wheel
    // must not shift any of them, so that case expects the same frames as the uncut one.
    EXPECT_EQ(f.Text(), cut == Cut::DESTROY ? "turning@6 lit@- prize@- popup@- gate@-"
                                            : "turning@6 lit@306 prize@396 popup@396 gate@396");
    boot = nullptr;
    s.reset();
  }
}

TEST_F(TurntablePanelTest, OpensOnTheFreeStage) {
  Open();
  EXPECT_EQ(UICenter::instance->last_panel, "StartPanel");
  EXPECT_TRUE(Shown(panel->btn_get));
  EXPECT_FALSE(Shown(panel->btn_video_get));
  EXPECT_TRUE(Shown(panel->divider_bars[0]));
  EXPECT_FALSE(Shown(panel->divider_bars[1]));
  EXPECT_FALSE(Shown(panel->divider_bars[2]));
  EXPECT_FALSE(Shown(panel->get_panel));
  EXPECT_FALSE(Shown(panel->tlit_1->node()));
  auto text = [this](const char* path) { return At(path)->GetComponent<engine::Text>()->text; };
  EXPECT_EQ(text("btn_get/Text"), "Spin");
  EXPECT_EQ(text("btn_video_get/Text"), "Spin");
  EXPECT_EQ(text("Get/bg/btn_get/Text"), "Claim");
  // Segment i shows row i's prize of the stage.
  EXPECT_EQ(text("turntable/divider_bar_5/p2/Text"), "+$" + std::to_string(TP::PrizeCoins(TP::COINS)));
  EXPECT_EQ(text("turntable/divider_bar_5/p0/Text"), "+1");
}

TEST_F(TurntablePanelTest, FreeSpinLandsOnTheDrawnSegmentAndGrantsItsPrize) {
  Open();
  const Holdings before = Hold();
  ASSERT_TRUE(Click(panel->btn_get));
  // The turn begins 6 frames after the click, so after 8 it is under way.
  Step(8);
  ASSERT_TRUE(panel->spinning());
  // Kept to show further down that a click during the turn does not draw a new target.
  const float target = panel->last_target();
  // The spin button looks as shut as the gate is: greyed and not interactable until the prize.
  auto spin_ready = [this] {
    return !panel->btn_get->GetComponent<engine::Image>()->grey &&
           panel->btn_get->GetComponent<engine::Button>()->interactable;
  };
  EXPECT_FALSE(spin_ready());
  EXPECT_TRUE(panel->btn_get->GetComponent<engine::Image>()->grey);
  // The gate stays closed while the wheel turns: neither leaving nor a second spin.
  Click(panel->btn_close);
  // The results of the clicks during the turn are not asserted; what counts is that the panel
  // stays and the target does not change.
  Seconds(1.f);
  EXPECT_TRUE(UICenter::instance->IsCurrent("TurntablePanel"));
  Click(panel->btn_get);
  Seconds(1.f);
  EXPECT_EQ(panel->last_target(), target);
  // With the two seconds above this adds up to one whole turn. The 8 frames stepped first outlast
  // the 6 of the press pulse, so the wheel has just stopped and the blink has only begun.
  Seconds(TP::kSpinSeconds - 2.f);
  ASSERT_FALSE(panel->spinning());
  const int seg = panel->last_segment();
  const float rest = panel->turntable->localEulerAngles().z;
  EXPECT_NEAR(rest, Mod360(panel->last_target()), 1e-3);
  EXPECT_GE(Inside(PointerAngle(rest), seg, 5), 5.f - 1e-3f);
  // Each tick plays one clip, so both counts reach the same maximum, while the closing sound comes
  // once.
  EXPECT_EQ(panel->ticks(), TP::kMaxTicks);
  EXPECT_EQ(PlayedCount("mouseOver"), TP::kMaxTicks);
  EXPECT_EQ(PlayedCount("over"), 1);
  // The highlight covers the drawn segment and blinks; the prize comes after the blink.
  ASSERT_TRUE(Shown(panel->tlit_1->node()));
  // The highlight covers one segment and is turned to the drawn one: 72 degrees for segment 0, 0
  // for segment 1, -72 for segment 2.
  EXPECT_FLOAT_EQ(panel->tlit_1->node()->localEulerAngles().z, 72.f - 72.f * seg);
  // Still the free stage: stopping the wheel grants nothing until the blink is over.
  EXPECT_EQ(PD::turntable_process, 0);
  EXPECT_FALSE(spin_ready()) << "still shut while the segment blinks";
  Seconds(TP::kBlinkSeconds * TP::kBlinkSteps + 0.05f);
  EXPECT_TRUE(spin_ready());
  EXPECT_NEAR(panel->tlit_1->color.a, 0.f, 1e-4);
  EXPECT_EQ(PD::turntable_process, 1);
  EXPECT_EQ(PlayedCount("get_new_fish"), 1);
  ExpectGranted(before, panel->last_prize());
  EXPECT_TRUE(panel->isClick);
  ASSERT_TRUE(Shown(panel->get_panel));
  const std::pair<int32_t, engine::Node*> icons[] = {{TP::OIL_UP, panel->oil_icon},
                                                     {TP::GOLD_PACKAGE, panel->gold_package_icon},
                                                     {TP::COINS, panel->coin_icon},
                                                     {TP::WEIGHT_UP, panel->weight_icon},
                                                     {TP::GOLDEN_DRILL, panel->drill_icon}};
  for (auto [id, icon] : icons) EXPECT_EQ(Shown(icon), id == panel->last_prize()) << id;
  EXPECT_EQ(panel->count_text->text, TP::PrizeLabel(panel->last_prize()));
  // The row of the segment drawn holds the prize granted.
  const auto& rows = LoadConfigData::_Config_LotteryManager.GetList();
  // Segment and row share their index, and the free stage takes its prize from the first item
  // column.
  EXPECT_EQ(rows.at(seg)->item_id_1, panel->last_prize());
}

// Seeds give different draws: each lands inside its segment and the segment's prize is granted.
TEST_F(TurntablePanelTest, DrawsOverSeedsStayConsistent) {
  Open();
  std::vector<int> seen(5, 0);
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // A granted spin moves the stage on, so each round goes back to the free stage and has the
    // panel show it before drawing again.
    PD::turntable_process = 0;
    panel->ShowStage();
    engine::Random::Seed(seed);
    const Holdings before = Hold();
    // Closes the gate by hand, since the draw is called directly and not through the button. The
    // press pulse is skipped as well.
    panel->CloseClick();
    panel->OnLotteryByFree();
    Seconds(TP::kSpinSeconds + TP::kBlinkSeconds * TP::kBlinkSteps + 0.1f);
    const int seg = panel->last_segment();
    // Without a draw the segment is -1, which must not be used as an index.
    ASSERT_GE(seg, 0);
    ++seen[seg];
    EXPECT_GE(Inside(PointerAngle(panel->turntable->localEulerAngles().z), seg, 5), 5.f - 1e-3f);
    ExpectGranted(before, panel->last_prize());
  }
  // Three different segments out of five over twelve fixed seeds are enough to show that the seed
  // really affects the draw.
  EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 3);
}

TEST_F(TurntablePanelTest, WholeCycleEndsInTheCooldownAndTheFreeStageReturns) {
  Open();
  ASSERT_TRUE(Click(panel->btn_get));
  WholeSpin();
  ASSERT_EQ(PD::turntable_process, 1);
  BackHome();
  ASSERT_TRUE(Enter());
  EXPECT_FALSE(Shown(panel->btn_get));
  EXPECT_TRUE(Shown(panel->btn_video_get));
  EXPECT_TRUE(Shown(panel->divider_bars[1]));
  EXPECT_FALSE(Shown(panel->divider_bars[0]));
  EXPECT_FALSE(Shown(panel->get_panel));
  // The first spin left the wheel turned; entering again must show the new stage from angle 0.
  EXPECT_FLOAT_EQ(panel->turntable->localEulerAngles().z, 0.f);
  EXPECT_TRUE(panel->stage_dots[0]->grey);
  EXPECT_FALSE(panel->stage_dots[1]->grey);

  for (int stage = 1; stage <= 2; ++stage) {
    SCOPED_TRACE(stage);
    const Holdings before = Hold();
    ASSERT_TRUE(Click(panel->btn_video_get));
    WholeSpin();
    ASSERT_FALSE(panel->spinning());
    // Stage 1 leads to 2, and stage 2 wraps round to 0, the free stage.
    EXPECT_EQ(PD::turntable_process, (stage + 1) % 3);
    const int seg = panel->last_segment();
    EXPECT_LT(seg, TP::SegmentCount(stage));
    EXPECT_GE(Inside(PointerAngle(panel->turntable->localEulerAngles().z), seg, TP::SegmentCount(stage)), 5.f - 1e-3f);
    const engine::Image* tlit = stage == 1 ? panel->tlit_2 : panel->tlit_3;
    const float a = static_cast<float>(TP::SegmentAngle(stage));
    // The same rule as on the free stage with this stage's angle: segment 0 lies at 90 or 120
    // degrees, segment 1 at 0.
    EXPECT_FLOAT_EQ(tlit->node()->localEulerAngles().z, a - a * seg);
    ExpectGranted(before, panel->last_prize());
    const auto& rows = LoadConfigData::_Config_LotteryManager.GetList();
    EXPECT_EQ(stage == 1 ? rows.at(seg)->item_id_2 : rows.at(seg)->item_id_3, panel->last_prize());
    BackHome();
    // Only after the second stage's spin: after the third the home button is shut by the cooldown,
    // and entering would fail.
    if (stage == 1) ASSERT_TRUE(Enter());
  }
  // Third spin: back to the free stage, the wheel waits 300 s.
  const int64_t now = Pebblekit::TimeTools::GetCurrentTimestamp(false);
  EXPECT_EQ(PD::turntable_process, 0);
  // The waiting time was set when the prize was granted, a little before now was read, so the end
  // may lie slightly under 300 s ahead but not above.
  EXPECT_GT(PD::turntable_time, now + 295);
  EXPECT_LE(PD::turntable_time, now + 300);
  auto* home_button = boot->HomeNode("btn_turntable")->GetComponent<engine::Button>();
  Step(40);
  EXPECT_FALSE(home_button->interactable);
  // Moves the clock past the 300 s without running their frames; the steps after it let the home
  // screen notice, clear the time and open the button.
  boot->h().clock().Advance(301);
  Step(40);
  EXPECT_EQ(PD::turntable_time, 0);
  EXPECT_TRUE(home_button->interactable);
  ASSERT_TRUE(Enter());
  EXPECT_TRUE(Shown(panel->btn_get));
  EXPECT_TRUE(Shown(panel->divider_bars[0]));
  EXPECT_FALSE(panel->stage_dots[0]->grey);
}

TEST_F(TurntablePanelTest, FailedVideoLeavesTheStageAndTheButtonsUsable) {
  Open([] { PD::turntable_process = 1; }, AdsNetwork::Mode::NO_FILL);
  const Holdings before = Hold();
  ASSERT_TRUE(Click(panel->btn_video_get));
  Seconds(0.5f);
  EXPECT_FALSE(panel->spinning());
  // No segment was drawn at all, so the failed video stopped the spin before the draw.
  EXPECT_EQ(panel->last_segment(), -1);
  EXPECT_EQ(PD::turntable_process, 1);
  EXPECT_TRUE(panel->isClick);
  EXPECT_EQ(Hold().coin, before.coin);
  EXPECT_EQ(Hold().oil, before.oil);
  // The button takes a click again; the next failure reopens the gate again.
  ASSERT_TRUE(Click(panel->btn_video_get));
  Step();
  // The gate being shut one frame after the click proves that the second click was accepted.
  // Without this check, a button that ignored it would pass as well.
  EXPECT_FALSE(panel->isClick);
  Seconds(0.5f);
  EXPECT_TRUE(panel->isClick);
  EXPECT_EQ(PD::turntable_process, 1);
}

TEST_F(TurntablePanelTest, UnansweredVideoTimesOutAndReopensTheGate) {
  Open([] { PD::turntable_process = 2; }, AdsNetwork::Mode::SILENT);
  ASSERT_TRUE(Click(panel->btn_video_get));
  // The gate must still be shut after 4 s and open after 9, so the time-out has to lie between the
  // two.
  Seconds(4.f);
  EXPECT_FALSE(panel->isClick);
  Seconds(5.f);
  EXPECT_TRUE(panel->isClick);
  EXPECT_FALSE(panel->spinning());
  EXPECT_EQ(PD::turntable_process, 2);
}

TEST_F(TurntablePanelTest, SpinOfTheWrongStageKeepsThePanelUsable) {
  Open([] { PD::turntable_process = 1; });
  // Shuts the gate as a click on the button would. The free draw is refused on a video stage and
  // has to open the gate again, or the panel would take no more clicks.
  panel->CloseClick();
  panel->OnLotteryByFree();
  EXPECT_TRUE(panel->isClick);
  EXPECT_FALSE(panel->spinning());
  EXPECT_EQ(PD::turntable_process, 1);
}

TEST_F(TurntablePanelTest, CloseAndReturnGoHomeKeepingTheStage) {
  Open([] { PD::turntable_process = 2; });
  ASSERT_TRUE(Click(panel->btn_close));
  ASSERT_TRUE(boot->StepUntil([] { return HomeReady(); }, 120));
  EXPECT_FALSE(panel->node()->activeSelf());
  // The home screen must be back at full size once the change of panels has ended.
  EXPECT_FLOAT_EQ(UICenter::GetPanel<StartPanel>()->node()->localScale().x, 1.f);
  EXPECT_EQ(PD::turntable_process, 2);
  ASSERT_TRUE(Enter());
  EXPECT_TRUE(Shown(panel->divider_bars[2]));
  EXPECT_TRUE(Shown(panel->btn_video_get));
}

TEST_F(TurntablePanelTest, CoinPrizesFollowTheBestFindsAndTheLineStrength) {
  Open();
  // Set after opening on purpose: prize amounts are computed from the profile at each call and not
  // kept from when the panel was shown.
  PD::max_normal_item_id = 1003;
  PD::max_rare_item_id = 1002;
  PD::fish_line_strength = 7;
  const auto* normal = LoadConfigData::_Config_ResourcesManager.GetData(1003);
  const auto* rare = LoadConfigData::_Config_ResourcesManager.GetData(1002);
  ASSERT_TRUE(normal && rare);
  EXPECT_EQ(TP::PrizeCoins(TP::COINS), int64_t{normal->normal_price} * 7);
  EXPECT_EQ(TP::PrizeCoins(TP::GOLD_PACKAGE), int64_t{rare->rare_price} * 7);
  EXPECT_EQ(TP::PrizeLabel(TP::COINS), "+$" + std::to_string(normal->normal_price * 7));
  EXPECT_EQ(TP::PrizeCoins(TP::OIL_UP), 0);
  // An id that is no prize gets an empty label.
  EXPECT_EQ(TP::PrizeLabel(42), "");
  // Past the 32-bit range the amount is held at the top; an unknown item row pays nothing.
  PD::fish_line_strength = 2'000'000'000;
  // The cap is 2^31 - 1. The row's price must be at least 2 for the product to pass it, as 2 ×
  // 2,000,000,000 already does.
  EXPECT_EQ(TP::PrizeCoins(TP::COINS), 2'147'483'647);
  PD::max_normal_item_id = 999;
  EXPECT_EQ(TP::PrizeCoins(TP::COINS), 0);
}

}  // namespace

namespace {

// Drawn in the software renderer: the wheel in the middle of the screen, then the prize popup.
// Frames are drawn only for the pictures; the rest runs without a renderer.
class TurntablePanelLookTest : public support::HomeLookTest {};

TEST_F(TurntablePanelLookTest, WheelAndPrizeDraw) {
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(boot.BootToTitle());
  support::SkipTutorial();
  ASSERT_TRUE(boot.TitleToHome());
  UICenter::instance->OpenPanel("TurntablePanel", UIAnimType::MINTOMAX);
  // Gives the opening zoom time to finish, since the pixel positions below hold only at full size.
  boot.h().StepSeconds(0.5f);
  Shot("turntable.png");
  // Output pixels are half the canvas units; the red pointer hangs over the wheel's top.
  const engine::Color pointer = PixelAt(270, 480 - (120 + 420) / 2);
  // The sample lies at y = 480 - 270 = 210: 540 canvas units above the middle of the screen,
  // halved.
  EXPECT_GT(pointer.r, 0.7f);
  EXPECT_LT(pointer.g, 0.5f);
  // Segment 1 lies right of the top at rest: the blue one (20 degrees past the top, 300 units out).
  const engine::Color blue = PixelAt(270 + 51, 480 - 60 - 141);
  // 300 units are 150 pixels; at 20 degrees that is 51 across and 141 up from the wheel's centre,
  // which itself lies 60 pixels above the middle. Blue is compared with red because only the hue
  // matters, not the exact shade.
  EXPECT_GT(blue.b, blue.r + 0.2f);
  UICenter::GetPanel<TP>()->CloseClick();
  UICenter::GetPanel<TP>()->OnLotteryByFree();
  // Called directly, the spin has no press pulse, so this stops just after the turn and the
  // picture shows the wheel at rest before the prize popup.
  boot.h().StepSeconds(TP::kSpinSeconds + 0.1f);
  Shot("turntable_landed.png");
  boot.h().StepSeconds(TP::kBlinkSeconds * TP::kBlinkSteps + 0.5f);
  Shot("turntable_prize.png");
  ASSERT_TRUE(UICenter::GetPanel<TP>()->get_panel->activeSelf());
}

}  // namespace
