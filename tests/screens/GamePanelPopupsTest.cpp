#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "support/DigScreens.h"
#include "support/FirstFrames.h"

namespace {

// The revive and box pop-ups in the real scene, during a dig started by the wheel, with the ads
// network filling every video or none.
class PopupsTest : public ::testing::TestWithParam<AdsNetwork::Mode> {
 protected:
  PopupsTest() : s(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::fish_line_length_level = 5;
    p = s.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    // The first step down is under way; the driller then waits for input.
    ASSERT_TRUE(s.StepUntil([] { return PlayerManager::instance->isMove; }, 60 * 3));
  }
  bool fill() const { return GetParam() == AdsNetwork::Mode::FILL; }
  bool ResultsStarted() {
    return s.StepUntil([this] { return p->results_running(); }, 60 * 12);
  }

  support::DigScreens s;
  GamePanel* p = nullptr;
};

TEST_P(PopupsTest, ReviveByVideoOrDeclined) {
  PlayerManager& pm = *PlayerManager::instance;
  ASSERT_TRUE(pm.isCanRevive);
  pm.GameOver();  // a step ended with the oil used up
  EXPECT_TRUE(p->revive_panel->activeSelf());
  EXPECT_FALSE(p->isClick);
  s.Seconds(0.4f);
  EXPECT_TRUE(p->isClick);
  EXPECT_TRUE(p->revive_close->activeSelf());
  const int game_oil = pm.GAME_OIL, game_weight = pm.GAME_WEIGHT;
  ASSERT_TRUE(s.Click("revive/bg/btn_revive"));
  s.Seconds(0.6f);
  if (fill()) {
    EXPECT_FALSE(p->revive_panel->activeSelf());
    EXPECT_TRUE(p->isClick);
    EXPECT_EQ(pm.CURRENT_OIL, game_oil / 2);
    EXPECT_EQ(pm.CURRENT_WEIGHT, game_weight / 2);
    EXPECT_TRUE(GameManager::instance->isOnDig);
    return;
  }
  // No video: the pop-up stays with its gate open; closing it ends the dig and the results follow.
  EXPECT_TRUE(p->revive_panel->activeSelf());
  EXPECT_TRUE(p->isClick);
  ASSERT_TRUE(s.Click("revive/btn_close"));
  s.Seconds(0.4f);
  EXPECT_FALSE(p->revive_panel->activeSelf());
  EXPECT_FALSE(GameManager::instance->isOnDig);
  // The dig hands over to the results, or first to the box when its first step found one.
  ASSERT_TRUE(s.StepUntil([this] { return p->results_running() || p->get_box->activeSelf(); }, 60 * 12));
  if (p->get_box->activeSelf()) {
    ASSERT_TRUE(PlayerManager::instance->isGetBox);
    s.Seconds(1.1f);
    ASSERT_TRUE(s.Click("get_box/btn_close"));
  }
  EXPECT_TRUE(ResultsStarted());
}

TEST_P(PopupsTest, BoxOpenedByVideoGivesAFragmentThenTheResults) {
  PlayerDataManager::golden_robot_count = 3;
  p->ShowBoxPanel();
  EXPECT_FALSE(p->isClick);
  s.Seconds(0.5f);
  EXPECT_TRUE(p->isClick);
  EXPECT_FALSE(p->box_close->activeSelf());
  s.Seconds(0.6f);
  EXPECT_TRUE(p->box_close->activeSelf());
  ASSERT_TRUE(s.Click("get_box/btn_get"));
  s.Seconds(0.3f);
  if (!fill()) {
    EXPECT_EQ(PlayerDataManager::golden_robot_count, 3);
    EXPECT_TRUE(p->isClick);
    ASSERT_TRUE(s.Click("get_box/btn_close"));
    EXPECT_TRUE(ResultsStarted());
    EXPECT_FALSE(p->get_box->activeSelf());
    return;
  }
  EXPECT_EQ(PlayerDataManager::golden_robot_count, 4);
  EXPECT_EQ(p->box_award_icon->sprite, p->role_2);
  EXPECT_TRUE(p->get_box->Find("box/top_open")->activeSelf());
  EXPECT_TRUE(ResultsStarted());
  EXPECT_FALSE(p->get_box->Find("box/top_open")->activeSelf());
  EXPECT_EQ(p->box_award_icon->node()->localPosition(), p->box_award_icon_pos);
}

// The card comes up at the end of a real step and names what ended it, in the game's language.
TEST(ReviveTitleTest, NamesTheOilOrTheFullCargo) {
  struct Case {
    int32_t oil, weight_left;
    GameLanguage::Language language;
    const char* title;
  } cases[] = {{17, 0, GameLanguage::en, "Cargo full!"},
               {17, 0, GameLanguage::ch, "\u8f7d\u91cd\u5df2\u6ee1\uff01"},
               {0, 3, GameLanguage::en, "Out of fuel!"},
               {0, 0, GameLanguage::ch, "\u71c3\u6cb9\u8017\u5c3d\uff01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::DigScreens s;
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::fish_line_length_level = 5;
    GameLanguage::ChangeLanguage(c.language);
    GamePanel* p = s.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig && PlayerManager::instance->isMove; }, 60 * 9));
    PlayerManager& pm = *PlayerManager::instance;
    // One more unit of each, spent by the step itself (a step costs oil, a find cargo).
    pm.CURRENT_OIL = c.oil + 1;
    pm.CURRENT_WEIGHT = c.weight_left;
    pm.MoveToDown();
    ASSERT_TRUE(s.StepUntil([p] { return p->revive_panel->activeSelf(); }, 60 * 3));
    EXPECT_EQ(pm.CURRENT_OIL, c.oil);
    EXPECT_EQ(s.Find("revive/bg/title")->GetComponent<engine::Text>()->text, c.title);
    // A look at the card once it has grown in.
    s.Seconds(0.5f);
    std::shared_ptr<engine::SdlRenderer> look = engine::SdlRenderer::CreateOffscreen(540, 960);
    auto& rs = s.h().world().Service<engine::RenderSystem>();
    rs.SetRenderer(look);
    s.h().Step();
    const std::string name = std::string("revive_") + std::to_string(c.oil) + "_" + std::to_string(c.weight_left) +
                             (c.language == GameLanguage::ch ? "_zh" : "") + ".png";
    EXPECT_TRUE(look->SaveFrame(std::filesystem::path(testing::TempDir()) / name));
    rs.SetRenderer(nullptr);
    GameLanguage::ChangeLanguage(GameLanguage::en);
  }
}

INSTANTIATE_TEST_SUITE_P(Ads, PopupsTest, ::testing::Values(AdsNetwork::Mode::FILL, AdsNetwork::Mode::NO_FILL),
                         [](const auto& info) { return info.param == AdsNetwork::Mode::FILL ? "fill" : "nofill"; });

// The dig started by the wheel, its first step under way.
bool StartDig(support::DigScreens& in) {
  if (!in.ToHome()) return false;
  PlayerDataManager::teach_process = 10;
  PlayerDataManager::fish_line_length_level = 5;
  if (in.OpenGamePanel() == nullptr) return false;
  return in.StepUntil([] { return GameManager::instance->isOnDig && PlayerManager::instance->isMove; }, 60 * 9);
}

// The pop-ups' steps frame by frame.
class PopupFramesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartDig(s)); }
  support::DigScreens s;
};

// The revive card grows in 0.3 s, then its gate opens and its close button shows; its answer
// shrinks it 0.3 s, then the gate opens, the driller hears the answer and the card goes.
TEST_F(PopupFramesTest, ReviveKeepsItsFrames) {
  GamePanel* p = s.panel();
  PlayerManager& pm = *PlayerManager::instance;
  // The driller takes its one offer before it asks for the card.
  pm.isCanRevive = false;
  for (const bool revive : {true, false}) {
    SCOPED_TRACE(revive ? "revived" : "declined");
    p->ShowRevive();
    support::FirstFrames in(s.h());
    in.Mark("grown", [p] { return p->revive_bg->localScale().x == 1.f; })
        .Mark("gate", [p] { return p->isClick; })
        .Mark("close", [p] { return p->revive_close->activeSelf(); });
    in.Run(30);
    EXPECT_EQ(in.Text(), "grown@18 gate@18 close@18");
    pm.CURRENT_OIL = 0;
    p->HideRevive(revive);
    EXPECT_FALSE(p->revive_close->activeSelf());
    support::FirstFrames out(s.h());
    out.Mark("shrinking", [p] { return p->revive_bg->localScale().x < 1.f; })
        .Mark("gate", [p] { return p->isClick; })
        .Mark("gone", [p] { return !p->revive_panel->activeSelf(); })
        .Mark("revived", [&pm] { return pm.CURRENT_OIL > 0; })
        .Mark("dig-over", [] { return !GameManager::instance->isOnDig; });
    out.Run(30);
    EXPECT_EQ(out.Text(), revive ? "shrinking@1 gate@18 gone@18 revived@18 dig-over@-"
                                 : "shrinking@1 gate@18 gone@18 revived@- dig-over@18");
  }
}

// The box grows in 0.4 s and opens its gate, its close button 1 s after the show; once opened the
// award rises 0.5 s (1.2 s after), settles 1 s, and the box shrinks 0.4 s before it closes, puts
// the award back and asks for the results.
void MarkBoxAward(support::FirstFrames& f, GamePanel* p) {
  engine::Node* icon = p->box_award_icon->node();
  const float rest = p->box_award_icon_pos.y;
  engine::Node* box = p->get_box;
  f.Mark("rising", [icon, rest] { return icon->localPosition().y > rest; })
      .Mark("risen", [icon, rest] { return icon->localPosition().y == rest + 140.f; })
      .Mark("settled", [&f, icon, rest] { return f.Seen("risen") && icon->localPosition().y == rest + 120.f; })
      .Mark("shrinking", [&f, box] { return f.Seen("settled") && box->localScale().x < 1.f; })
      .Mark("closed", [&f, box] { return f.Seen("shrinking") && !box->activeSelf(); })
      .Mark("gate", [&f, p] { return f.Seen("shrinking") && p->isClick; })
      .Mark("lid-shut", [&f, box] { return f.Seen("rising") && !box->Find("box/top_open")->activeSelf(); })
      .Mark("award-back", [&f, p] {
        return f.Seen("rising") && p->box_award_icon->node()->localPosition() == p->box_award_icon_pos;
      });
}

TEST_F(PopupFramesTest, BoxKeepsItsFrames) {
  GamePanel* p = s.panel();
  p->ShowBoxPanel();
  support::FirstFrames in(s.h());
  in.Mark("grown", [p] { return p->get_box->localScale().x == 1.f; })
      .Mark("gate", [p] { return p->isClick; })
      .Mark("close", [p] { return p->box_close->activeSelf(); });
  in.Run(70);
  EXPECT_EQ(in.Text(), "grown@24 gate@24 close@60");
  PlayerDataManager::has_golden_robot = false;
  p->CloseClick();
  p->GetBoxAward();
  support::FirstFrames f(s.h());
  MarkBoxAward(f, p);
  f.Mark("results", [p] { return p->results_running(); });
  f.Run(240);
  EXPECT_EQ(f.Text(),
            "rising@72 risen@101 settled@161 shrinking@162 closed@185 gate@185 lid-shut@185 award-back@185 results@185");
}

// Hidden mid-way, the award's steps play on to the closed box as their tweens do; with the
// screen gone nothing of them runs on.
TEST(PopupGoneTest, BoxAwardHiddenPlaysOnAndGoneEndsThere) {
  for (const int at : {90, 130, 175}) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::to_string(at) + (destroy ? " destroyed" : " hidden"));
      support::DigScreens local;
      ASSERT_TRUE(StartDig(local));
      GamePanel* p = local.panel();
      p->ShowBoxPanel();
      local.h().Step(70);
      p->GetBoxAward();
      support::FirstFrames f(local.h());
      if (destroy) {
        f.Run(at);
        const int routines = local.h().world().RunningRoutineCount();
        engine::Node::Destroy(p->node());
        f.Run(240 - at);
        EXPECT_LE(local.h().world().RunningRoutineCount(), routines);
        continue;
      }
      MarkBoxAward(f, p);
      f.Run(at);
      p->node()->SetActive(false);
      f.Run(240 - at);
      EXPECT_EQ(f.At("closed"), 185);
      EXPECT_EQ(f.At("award-back"), 185);
    }
  }
}

// The piece goes to the first robot of golden, boom, wind not owned yet; none once all three are.
class BoxAwardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    p = s.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    s.h().Step();
  }
  support::DigScreens s;
  GamePanel* p = nullptr;
};

TEST_F(BoxAwardTest, AwardOrderIsGoldenBoomWind) {
  struct Case {
    bool golden, boom, wind;
    int which;  // 2, 3, 4 or 0 for none
  } cases[] = {{false, false, false, 2}, {true, false, false, 3}, {false, true, false, 2},
               {true, true, false, 4},   {true, false, true, 3},  {true, true, true, 0}};
  for (const Case& c : cases) {
    PlayerDataManager::golden_robot_count = PlayerDataManager::boom_robot_count = 0;
    PlayerDataManager::wind_robot_count = 0;
    PlayerDataManager::has_golden_robot = c.golden;
    PlayerDataManager::has_boom_robot = c.boom;
    PlayerDataManager::has_wind_robot = c.wind;
    p->box_award_icon->sprite = nullptr;
    p->GetBoxAward();
    EXPECT_EQ(PlayerDataManager::golden_robot_count, c.which == 2 ? 1 : 0) << c.which;
    EXPECT_EQ(PlayerDataManager::boom_robot_count, c.which == 3 ? 1 : 0) << c.which;
    EXPECT_EQ(PlayerDataManager::wind_robot_count, c.which == 4 ? 1 : 0) << c.which;
    const std::shared_ptr<engine::Sprite> want = c.which == 2 ? p->role_2 : c.which == 3 ? p->role_3
                                                 : c.which == 4 ? p->role_4 : nullptr;
    EXPECT_EQ(p->box_award_icon->sprite, want) << c.which;
    // Even with nothing to give the box opens.
    EXPECT_TRUE(p->get_box->Find("box/top_open")->activeSelf());
    s.Seconds(3.f);
  }
}

}  // namespace
