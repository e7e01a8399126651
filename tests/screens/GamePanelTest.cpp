#include "screens/GamePanel.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>

#include <any>
#include <cmath>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "support/DigScreens.h"
#include "support/FirstFrames.h"

namespace {

using Pebblekit::PanelArgs;

// The real scene at the home screen with a profile past the tutorial, the in-game screen open.
class GamePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
  }
  GamePanel* Open() {
    GamePanel* p = s.OpenGamePanel();
    EXPECT_NE(p, nullptr);
    s.h().Step();
    return p;
  }
  engine::Vec3 Local(const std::string& path) {
    engine::Node* n = s.Find(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->localPosition() : engine::Vec3{};
  }
  bool Active(const std::string& path) {
    engine::Node* n = s.Find(path);
    return n && n->activeSelf();
  }

  support::DigScreens s;
};

TEST_F(GamePanelTest, ShowResetsTheHudAndTheWheelStartsTheDig) {
  PlayerDataManager::coin = 12345;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(s.IsCurrent("GamePanel"));
  EXPECT_EQ(p->coin_text->text, "12,345");
  EXPECT_FLOAT_EQ(p->coin_icon->localPosition().x, -22.f * 5 - 50);
  EXPECT_EQ(p->btn_dir->localPosition().y, p->dir_btn_orginal_pos.y - 570.f);
  EXPECT_FALSE(Active("Get"));
  EXPECT_FALSE(p->btn_multiple_get->node()->activeSelf());
  EXPECT_EQ(p->rare_process_list.size(), 8u);
  // The wheel: grows in after 0.3 s, spins 2 s, blinks 1 s, shrinks 0.3 s, then the dig starts.
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_FALSE(GameManager::instance->isOnDig);
  s.Seconds(0.7f);
  EXPECT_TRUE(p->turntable->activeSelf());
  EXPECT_FALSE(p->isClick);
  ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  EXPECT_FALSE(p->turntable->activeSelf());
  EXPECT_TRUE(p->isClick);
  EXPECT_TRUE(p->game_process->activeSelf());
  EXPECT_NE(p->last_prize(), 0);
}


TEST_F(GamePanelTest, BoostersArePackedIntoTheSlotsLeftToRight) {
  struct Case {
    int oil, cargo, drill;
    int oil_slot, cargo_slot, drill_slot;  // -1: hidden
  } cases[] = {{0, 0, 1, -1, -1, 0}, {1, 0, 1, 0, -1, 1}, {0, 1, 1, -1, 0, 1},
               {1, 1, 1, 0, 1, 2},   {2, 0, 0, 0, -1, -1}, {0, -1, 0, -1, -1, -1}};
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->item_pos_list.size(), 3u);
  for (const Case& c : cases) {
    PlayerDataManager::item_oil_up_count = c.oil;
    PlayerDataManager::item_weight_up_count = c.cargo;
    PlayerDataManager::item_golden_drill_count = c.drill;
    p->ShowBoosters();
    const std::pair<engine::Node*, int> icons[] = {
        {p->item_oil_up, c.oil_slot}, {p->item_weight_up, c.cargo_slot}, {p->item_gold_drill, c.drill_slot}};
    for (auto [icon, slot] : icons) {
      EXPECT_EQ(icon->activeSelf(), slot >= 0) << icon->name() << " " << c.oil << c.cargo << c.drill;
      if (slot >= 0) EXPECT_EQ(Pebblekit::AnchoredSlot(icon), p->item_pos_list[slot]) << icon->name();
    }
  }
}

TEST_F(GamePanelTest, DepthGaugeAndBestMarker) {
  PlayerDataManager::best_depth = 1000;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->depth_process_best->activeSelf());
  EXPECT_FLOAT_EQ(p->depth_process_best->localPosition().y, -249.f);
  struct Case {
    int row;
    float y, fill;
  } cases[] = {{0, 351, 0}, {100, -249, 600}, {101, 351 - 600.05f, 600.05f}, {2060, -347, 698}};
  for (const Case& c : cases) {
    p->SetDepthProcess(c.row);
    EXPECT_NEAR(p->depth_process_arrow->localPosition().y, c.y, 1e-3f) << c.row;
    EXPECT_FLOAT_EQ(p->depth_process_arrow->localPosition().x, -40.f);
    EXPECT_NEAR(p->depth_process_fill->sizeDelta.y, c.fill, 1e-3f) << c.row;
  }
  // A best depth under 91 m leaves the marker as the last show left it.
  PlayerDataManager::best_depth = 90;
  p->depth_process_best->SetLocalPosition({0, 123, 0});
  p->node()->SetActive(false);
  p->node()->SetActive(true);
  EXPECT_FLOAT_EQ(p->depth_process_best->localPosition().y, 123.f);
}

TEST_F(GamePanelTest, MethodCodes) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  auto* ui = Pebblekit::UICenter::instance;
  ui->CallPanelMethod("GamePanel", OPENGOLDTIME);
  EXPECT_TRUE(p->gold_time->activeSelf());
  ui->CallPanelMethod("GamePanel", CLOSEGOLDTIME);
  EXPECT_FALSE(p->gold_time->activeSelf());
  // 1, 5 and codes outside the enum change nothing that shows.
  for (int code : {int{REFRESHGOLDEN}, int{CLOSEBIGTIME}, 8, -1, 99}) {
    ui->CallPanelMethod("GamePanel", code);
    EXPECT_FALSE(p->gold_time->activeSelf()) << code;
    EXPECT_FALSE(p->big_fish_panel->activeSelf()) << code;
  }
  ui->CallPanelMethod("GamePanel", OPENBIGTIME);
  EXPECT_TRUE(p->big_fish_panel->activeSelf());
  EXPECT_FLOAT_EQ(p->big_fish_timer->localPosition().x, 580.f);
  // The wheel follows the cash event when told.
  EXPECT_EQ(p->anglar, 90);
  EXPECT_EQ(p->item_list.size(), 4u);
  PlayerDataManager::isDollar = true;
  ui->CallPanelMethod("GamePanel", JUDGETUNTABLE);
  EXPECT_EQ(p->anglar, 72);
  EXPECT_EQ(p->item_list.size(), 5u);
  EXPECT_TRUE(p->turntable->Find("divider_bar_5")->activeSelf());
  EXPECT_FALSE(p->turntable->Find("divider_bar_4")->activeSelf());
  ASSERT_NE(p->dollar_icon, nullptr);
  // A cash pick-up: the counter flies home and shows the amount drawn for the balance.
  struct Case {
    float balance;
    int lo, hi;
  } cases[] = {{2.99f, 10, 30}, {3.f, 5, 10}, {6.01f, 1, 3}, {6.f, 0, 0}};
  for (const Case& c : cases) {
    PlayerDataManager::current_dollar = c.balance;
    ui->CallPanelMethod("GamePanel", SHOWDOLLAR, {std::any(engine::Vec3{0, 0, 0})});
    const int cents = static_cast<int>(std::lround(GameManager::instance->get_dollar * 100));
    EXPECT_GE(cents, c.lo) << c.balance;
    EXPECT_LE(cents, c.hi) << c.balance;
    EXPECT_TRUE(p->dollar_icon->activeSelf());
    s.Seconds(0.6f);
    EXPECT_EQ(p->dollar_icon->localPosition(), p->dollar_pos);
    char want[16];
    std::snprintf(want, sizeof want, "$%.2f", cents / 100.0);
    EXPECT_EQ(p->dollar_text->text, want);
  }
}

// A cash pick-up's counter flies home 0.5 s and only then shows the amount; a new pick-up on the
// way replaces the flight and its amount; hidden meanwhile, it flies on.
TEST_F(GamePanelTest, CashCounterShowsTheAmountAsItLands) {
  PlayerDataManager::isDollar = true;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  p->JudgeTuntable();
  ASSERT_NE(p->dollar_icon, nullptr);
  struct Case {
    const char* what;
    int again_at, hide_at;  // -1: not
    const char* frames;
  } cases[] = {{"one", -1, -1, "home@30 text@30"},
               {"another on the way", 15, -1, "home@44 text@44"},
               {"hidden on the way", -1, 15, "home@30 text@30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->node()->SetActive(true);
    p->dollar_text->text.clear();
    PlayerDataManager::current_dollar = 1.f;
    p->ShowDollar({0, 0, 0});
    support::FirstFrames f(s.h());
    f.Mark("home", [p] { return p->dollar_icon->localPosition() == p->dollar_pos; })
        .Mark("text", [p] { return !p->dollar_text->text.empty(); });
    for (int frame = 1; frame <= 60; ++frame) {
      if (frame == c.again_at) p->ShowDollar({0, 0, 0});
      if (frame == c.hide_at) p->node()->SetActive(false);
      f.Run(1);
    }
    EXPECT_EQ(f.Text(), c.frames);
  }
}

// The pre-dig wheel as it runs in the scene, from the show to the start of the dig.
class LotteryTest : public GamePanelTest {
 protected:
  // Runs one wheel; false when the dig did not start.
  bool Spin(GamePanel* p) {
    if (!s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6)) return false;
    rest = p->turntable->localEulerAngles().z;
    return true;
  }
  float rest = 0;
};

TEST_F(LotteryTest, ForcedCashSectorAndItsPrize) {
  PlayerDataManager::isDollar = true;
  PlayerDataManager::current_dollar = 8.f;
  PlayerDataManager::dollar_bottom = 3;
  PlayerDataManager::non_dollar_count = 3;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Spin(p));
  EXPECT_EQ(p->last_sector(), 4);
  EXPECT_EQ(p->last_prize(), 5);
  EXPECT_TRUE(PlayerManager::instance->isHasDollar);
  EXPECT_EQ(PlayerDataManager::non_dollar_count, 0);
  // The disc came to rest over the cash sector: 72 × 4 + offset − 1800, offset in [−67, −5].
  EXPECT_GE(rest, 72 * 4 - 67 - 1800);
  EXPECT_LE(rest, 72 * 4 - 5 - 1800);
  // The highlight turned by (1 − index) × 72 and blinked out; the wheel is gone.
  EXPECT_FLOAT_EQ(p->turntable_tlit->node()->localEulerAngles().z, (1 - 4) * 72.f);
  EXPECT_FALSE(p->turntable->activeSelf());
}

TEST_F(LotteryTest, TutorialAlwaysLandsOnTheSectorHoldingOne) {
  PlayerDataManager::teach_process = 3;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Spin(p));
  EXPECT_EQ(p->last_sector(), 0);
  EXPECT_EQ(p->last_prize(), 1);
  EXPECT_FLOAT_EQ(GameManager::instance->lottery_weight, 0.5f);
  EXPECT_TRUE(p->lottery_rare->activeSelf());
  EXPECT_GE(rest, -85 - 1800);
  EXPECT_LE(rest, -5 - 1800);
}

TEST_F(LotteryTest, DrawExcludesTheCashSectorAboveTheCapAndForcesItAtTheBottom) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  PlayerDataManager::isDollar = true;
  p->JudgeTuntable();
  ASSERT_EQ(p->item_list.size(), 5u);
  const int32_t cash_min = p->item_list.back().min;
  struct Case {
    float balance;
    int non_dollar, bottom, teach;
    bool forced, excluded;
  } cases[] = {
      {8.01f, 5, 3, 10, false, true},  // above the cap: never the last sector, even at the bottom
      {8.f, 3, 3, 10, true, false},    // at the cap and at the bottom: always the last
      {8.001f, 3, 3, 10, true, false},  // shown as "$8.00": still at the cap
      {2.f, 1, 3, 7, true, false},     // tutorial step 7 forces it too
      {2.f, 1, 3, 10, false, false},   // otherwise a free draw over the whole wheel
  };
  for (const Case& c : cases) {
    PlayerDataManager::current_dollar = c.balance;
    PlayerDataManager::non_dollar_count = c.non_dollar;
    PlayerDataManager::dollar_bottom = c.bottom;
    PlayerDataManager::teach_process = c.teach;
    bool saw_cash = false;
    for (int i = 0; i < 400; ++i) {
      const int32_t v = p->DrawLotteryValue();
      if (c.forced) ASSERT_EQ(v, p->item_list.back().max) << c.balance;
      if (c.excluded) ASSERT_LE(v, p->item_list[3].max) << c.balance;
      saw_cash = saw_cash || v > cash_min;
    }
    EXPECT_EQ(saw_cash, !c.excluded) << c.balance;
  }
  // The ordinary wheel above the cap leaves out its own last sector, the table's second-to-last row.
  PlayerDataManager::isDollar = false;
  p->JudgeTuntable();
  PlayerDataManager::current_dollar = 9.f;
  for (int i = 0; i < 400; ++i) ASSERT_LE(p->DrawLotteryValue(), p->item_list[2].max);
}

TEST_F(LotteryTest, PrizeResetsComeFirstEvenForAnUnknownPrize) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Spin(p));
  GameManager& gm = *GameManager::instance;
  PlayerManager& pm = *PlayerManager::instance;
  gm.get_dollar = 0.3f;
  gm.lottery_oil = 0.5f;
  gm.lottery_weight = 0.5f;
  pm.visual_field = 2;
  pm.isSprint = true;
  pm.isHasDollar = true;
  p->GetLotteryAward(42);
  EXPECT_EQ(gm.get_dollar, 0.f);
  EXPECT_EQ(gm.lottery_oil, 0.f);
  EXPECT_EQ(gm.lottery_weight, 0.f);
  EXPECT_EQ(pm.visual_field, 1);
  EXPECT_FALSE(pm.isSprint);
  EXPECT_FALSE(pm.isHasDollar);
  p->GetLotteryAward(4);
  EXPECT_EQ(pm.visual_field, 2);
  s.Seconds(0.4f);
  EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, gm.screen_size_5);
}

// The wheel's steps in the frames they take from the show: it comes 0.3 s after, grows in 0.3 s,
// spins 2 s, blinks its highlight five times 0.2 s, shrinks 0.3 s; then the gate opens and the dig
// starts in the same frame.
void MarkWheel(support::FirstFrames& f, GamePanel* p) {
  engine::Node* wheel = p->turntable;
  engine::Image* tlit = p->turntable_tlit;
  f.Mark("growing", [wheel] { return wheel->localScale().x > 0.f; })
      .Mark("grown", [wheel] { return wheel->localScale().x == 1.f; })
      .Mark("spinning", [wheel] { return wheel->localEulerAngles().z != 0.f; })
      .Mark("landed", [tlit] { return tlit->node()->activeSelf(); })
      .Mark("blinking", [tlit] { return tlit->color.a < 1.f; })
      .Mark("shrinking", [&f, wheel] { return f.Seen("landed") && wheel->localScale().x < 1.f; })
      .Mark("gone", [&f, wheel] { return f.Seen("growing") && !wheel->activeSelf(); })
      .Mark("gate", [&f, p] { return f.Seen("landed") && p->isClick; })
      .Mark("dig", [] { return GameManager::instance->isOnDig; });
}

constexpr const char* kWheelFrames =
    "growing@17 grown@34 spinning@35 landed@154 blinking@155 shrinking@215 gone@232 gate@232 dig@232";

TEST_F(LotteryTest, WheelKeepsItsFrames) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  support::FirstFrames f(s.h());
  MarkWheel(f, p);
  f.Run(300);
  EXPECT_EQ(f.Text(), kWheelFrames);
}

// Hidden mid-wheel, the wheel plays on to the dig as its tweens do; with the screen gone (the
// scene ending) nothing of it runs on.
TEST_F(LotteryTest, WheelHiddenPlaysOnAndWheelGoneEndsThere) {
  struct Case {
    const char* during;  // the step under way
    int frame;
  } cases[] = {{"grow", 25}, {"spin", 100}, {"blink", 180}, {"shrink", 225}};
  for (const Case& c : cases) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::string(c.during) + (destroy ? " destroyed" : " hidden"));
      support::DigScreens local;
      ASSERT_TRUE(local.ToHome());
      PlayerDataManager::teach_process = 10;
      GamePanel* p = local.OpenGamePanel();
      ASSERT_NE(p, nullptr);
      local.h().Step();
      const int routines = local.h().world().RunningRoutineCount();
      support::FirstFrames f(local.h());
      f.Run(c.frame);
      if (destroy) {
        engine::Node::Destroy(p->node());
        f.Mark("dig", [] { return GameManager::instance->isOnDig; });
        f.Run(300 - c.frame);
        EXPECT_EQ(f.Text(), "dig@-");
        EXPECT_LE(local.h().world().RunningRoutineCount(), routines);
        continue;
      }
      MarkWheel(f, p);
      p->node()->SetActive(false);
      f.Run(300 - c.frame);
      EXPECT_EQ(f.At("dig"), 232);
      EXPECT_EQ(f.At("gone"), 232);
    }
  }
}

// Drawn in the software renderer: the wheel over the scene, then the results over the dig. Frames
// are drawn only for the pictures; the rest runs without a renderer.
class GamePanelLookTest : public GamePanelTest {
 protected:
  void SetUp() override {
    GamePanelTest::SetUp();
    renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
  }
  // Draws one frame offscreen and keeps it as a PNG in the temp folder.
  void Shot(const std::string& name) {
    auto& rs = s.h().world().Service<engine::RenderSystem>();
    rs.SetRenderer(renderer);
    s.h().Step();
    const auto dir = std::filesystem::temp_directory_path() / "delvora-screens";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->SaveFrame(dir / name));
    rs.SetRenderer(nullptr);
  }
  engine::Color PixelAt(int x, int y) {
    SDL_Surface* surf = renderer->surface();
    const Uint32 px = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + x * 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, surf->format, &r, &g, &b, &a);
    return engine::Color::Rgb8(r, g, b, a);
  }
  std::shared_ptr<engine::SdlRenderer> renderer;
};

TEST_F(GamePanelLookTest, WheelAndResultsDrawOverTheScene) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  s.Seconds(0.9f);  // the wheel is up and spinning
  Shot("wheel.png");
  // The wheel's red pointer hangs over the top of the wheel (canvas (540, 440) from the top, half scale).
  const engine::Color pointer = PixelAt(270, 220);
  EXPECT_GT(pointer.r, 0.7f);
  EXPECT_LT(pointer.g, 0.5f);
  EXPECT_LT(pointer.b, 0.5f);
  ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  s.Seconds(1.f);
  Shot("dig.png");
  p->CallPanelMethod(CALCGOLD, {std::any(std::vector<int32_t>{1001, 1002, 1003}), std::any(std::vector<int32_t>{10001})});
  s.Seconds(3.5f);
  Shot("results.png");
  // The results frame's cream content area covers the middle of the screen, beside the buttons.
  const engine::Color cream = PixelAt(100, 420);
  EXPECT_GT(cream.r, 0.8f);
  EXPECT_GT(cream.g, 0.8f);
}

}  // namespace

namespace {

// The HUD's chained scalings, frame by frame: each step starts the frame after the one before
// completes, and the coin label's text changes at the top of its pulse.
TEST_F(GamePanelTest, RarePulseAndCoinPulseKeepTheirFrames) {
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  p->ShowRareProcess();
  auto scale = [p] { return p->rare_process->localScale().x; };
  struct Mark {
    int frame;  // after the call
    float scale;
  };
  int at = 0;
  for (const Mark m : {Mark{30, 1.3f}, Mark{54, 1.f}, Mark{78, 1.2f}, Mark{108, 1.f}}) {
    s.h().Step(m.frame - at);
    at = m.frame;
    EXPECT_FLOAT_EQ(scale(), m.scale) << "frame " << m.frame;
    s.h().Step();
    ++at;
    if (m.frame < 108) EXPECT_NE(scale(), m.scale) << "the next step moves in frame " << at;
    else EXPECT_FLOAT_EQ(scale(), 1.f);
  }

  PlayerDataManager::coin = 777;
  p->coin_text->text = "0";
  int called_at = -1, frame = 0;
  p->ShowCoin(true, [&] { called_at = frame; });
  for (frame = 1; frame <= 30; ++frame) {
    s.h().Step();
    if (frame == 11) EXPECT_EQ(p->coin_text->text, "0");
    if (frame == 12) EXPECT_EQ(p->coin_text->text, "777");
  }
  EXPECT_EQ(called_at, 24);
}

}  // namespace
