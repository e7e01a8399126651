#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/PlayerManager.h"
#include "screens/ShopPanel.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"
#include "support/HomePanelTest.h"
#include "support/HomeLookTest.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;
using SP = ShopPanel;

TEST(ShopPanelRulesTest, RobotsAreBrowsedCyclically) {
  // Each pair is checked in both directions, so {5, 1} covers the step from the last robot to the
  // first and the step back.
  const std::pair<int, int> next[] = {{1, 2}, {2, 3}, {4, 5}, {5, 1}};
  for (auto [r, n] : next) {
    EXPECT_EQ(SP::Next(r), n);
    EXPECT_EQ(SP::Prev(n), r);
  }
}

TEST(ShopPanelRulesTest, RowSlotsAroundTheMiddleRobot) {
  // The slot is the shortest signed way round a ring of five, from -2 to 2. Robot 1 around 5 is 1
  // - 5 = -4, plus 5 gives 1; robot 4 around 1 is 3, minus 5 gives -2.
  struct Case {
    int r, c, slot;
  } cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, -2}, {5, 1, -1}, {1, 5, 1}, {2, 5, 2}, {3, 5, -2}, {4, 3, 1}};
  for (const Case& c : cases) EXPECT_EQ(SP::SlotOf(c.r, c.c), c.slot) << c.r << " around " << c.c;
  // Places and sizes mirror around the middle: 300 units out at 0.8, then 540 units out at 0.6.
  const std::tuple<int, float, float> slots[] = {{-2, -540, 0.6f}, {-1, -300, 0.8f}, {0, 0, 1}, {1, 300, 0.8f}, {2, 540, 0.6f}};
  for (auto [slot, x, s] : slots) {
    EXPECT_FLOAT_EQ(SP::SlotX(slot), x);
    EXPECT_FLOAT_EQ(SP::SlotScale(slot), s);
  }
}

TEST(ShopPanelRulesTest, WordsFillAndSwipeAngles) {
  // Each robot owns four consecutive word ids from 60 on: robot 5 starts at 60 + 4 * 4 = 76.
  EXPECT_EQ(SP::Words(1), (std::array<int32_t, 4>{60, 61, 62, 63}));
  EXPECT_EQ(SP::Words(5), (std::array<int32_t, 4>{76, 77, 78, 79}));
  // The bar is 1048 units wide when full. 7 of 15 gives about 489, and 12 of 10 is capped at the
  // full width.
  EXPECT_FLOAT_EQ(SP::FillWidth(7, 15), 1048.f * 7 / 15);
  EXPECT_FLOAT_EQ(SP::FillWidth(0, 10), 0);
  EXPECT_FLOAT_EQ(SP::FillWidth(12, 10), 1048.f);
  // The angle to the rightward direction, without a sign: straight down gives 90 and not -90, and
  // only a leftward drag comes near 180.
  EXPECT_NEAR(SP::SwipeAngle({120, 0}), 0, 1e-4);
  EXPECT_NEAR(SP::SwipeAngle({-120, 0}), 180, 1e-4);
  EXPECT_NEAR(SP::SwipeAngle({100, 100}), 45, 1e-4);
  EXPECT_NEAR(SP::SwipeAngle({0, -150}), 90, 1e-4);
}

class ShopPanelTest : public support::HomePanelTest {
 protected:
  void Open(const std::function<void()>& prepare = {}) {
    ASSERT_NO_FATAL_FAILURE(Home([&prepare] {
      PD::isAudio = true;
      if (prepare) prepare();
    }));
    ASSERT_TRUE(Enter());
  }
  // Through the home screen's shop button, until the slide has ended.
  bool Enter() {
    if (!HomePanelTest::Enter("btn_player_shop", "ShopPanel")) return false;
    panel = UICenter::GetPanel<SP>();
    engine::AudioSystem::Get().ClearPlayed();
    return true;
  }
  bool Leave() {
    Click(At("btn_close"));
    return boot->StepUntil(
        [] { return UICenter::instance->IsCurrent("StartPanel") && !UICenter::instance->mask->activeSelf(); }, 120);
  }
  engine::Node* At(const std::string& path) const { return panel->node()->Find(path); }
  static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
  static void Click(engine::Node* n) {
    auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
    ASSERT_NE(b, nullptr);
    b->SimulateClick();
  }
  std::string TextOf(const char* path) const { return At(path)->GetComponent<engine::Text>()->text; }
  // Frames until the crane and the row rest and the gate is open again.
  bool Settle() {
    return boot->StepUntil([this] { return panel->isClick && !panel->crane_running() && !panel->row_running(); },
                           60 * 8);
  }
  void ExpectStandsAlone(int32_t r) {
    for (int32_t i = 1; i <= SP::kRobots; ++i) {
      engine::Node* n = panel->role[i - 1];
      EXPECT_EQ(n->parent(), panel->heros) << i;
      EXPECT_EQ(n->activeSelf(), i == r) << i;
    }
    const engine::Vec3 p = panel->role[r - 1]->localPosition();
    EXPECT_NEAR(p.x, panel->role_orgin_pos.x, 0.01f);
    EXPECT_NEAR(p.y, panel->role_orgin_pos.y, 0.01f);
    EXPECT_EQ(panel->shown_role(), r);
    EXPECT_EQ(panel->current_role, r);
  }
  // How a change under way is cut short: not at all, by leaving the shop, by destroying it.
  enum class Cut { NONE, HIDE, DESTROY };
  static constexpr Cut kCuts[] = {Cut::NONE, Cut::HIDE, Cut::DESTROY};
  // Starts a change, runs `before` frames of f, cuts the change so, and runs `after` frames more.
  void RunCut(support::FirstFrames& f, Cut cut, const std::function<void()>& start, int before, int after) {
    start();
    f.Run(before);
    if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(panel->node());
    f.Run(after);
  }
  static bool Near(float a, float b) { return std::abs(a - b) < 0.01f; }

  // A drag of the first finger by dx canvas units over frames.
  void Swipe(float dx, int frames = 6) {
    const engine::Vec2 from{540, 1300};
    engine::Input::InjectPointer(true, from);
    Step();
    for (int i = 1; i <= frames; ++i) {
      engine::Input::InjectPointer(true, {from.x + dx * i / frames, from.y});
      Step();
    }
    engine::Input::InjectPointer(false, {from.x + dx, from.y});
    Step(2);
  }

  SP* panel = nullptr;
};

TEST_F(ShopPanelTest, OpensOnTheSelectedRobot) {
  Open([] {
    PD::golden_robot_count = 10;
    PD::has_golden_robot = true;
    PD::current_selsetor_role = 2;
  });
  EXPECT_EQ(UICenter::instance->last_panel, "StartPanel");
  ExpectStandsAlone(2);
  EXPECT_EQ(panel->row_center(), 2);
  EXPECT_EQ(TextOf("rebot_name"), "Goldie");
  EXPECT_EQ(TextOf("driver_name"), "Driver: Aurelia");
  EXPECT_EQ(TextOf("skill"), "Skill: Golden Shine");
  EXPECT_EQ(TextOf("collect_process/titan"), "Unlock Goldie, Boomer and Gale to build Titan");
  // The selected robot: the marker instead of the select button, no progress.
  EXPECT_TRUE(Shown(panel->selected));
  EXPECT_FALSE(Shown(panel->btn_change_role->node()));
  EXPECT_FALSE(Shown(panel->collect_process));
  // The crane heights are derived from where the robots stand: the arm level lies 360 above and
  // the flying level another 150, so 510 in total.
  EXPECT_FLOAT_EQ(panel->arm_length.y, panel->role_orgin_pos.y + 360);
  EXPECT_FLOAT_EQ(panel->fly_length.y, panel->arm_length.y + 150);
  // The middle body button is the robot shown and takes no click.
  EXPECT_FALSE(panel->role_button[1]->interactable);
  // Buttons are indexed by robot minus one: with robot 2 in the middle, robot 3 stands one slot to
  // the right and robot 1 one slot to the left.
  EXPECT_NEAR(panel->role_button[2]->node()->localPosition().x, 300, 0.01f);
  EXPECT_NEAR(panel->role_button[0]->node()->localPosition().x, -300, 0.01f);
}

TEST_F(ShopPanelTest, LockedRobotsShowTheirProgress) {
  Open([] {
    PD::wind_robot_count = 7;
    PD::has_golden_robot = PD::has_boom_robot = true;
    PD::taitan_robot_count = 3;
  });
  struct Case {
    int32_t robot;
    std::string progress;
    float width;
    bool icon, hint;
  } cases[] = {
      {4, "7/15", 1048.f * 7 / 15, true, false},
      {5, "3/4", 1048.f * 3 / 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robot);
    // Writing the field and calling ShowData refreshes the labels only, so the display is tested
    // without moving the crane or the row.
    panel->current_role = c.robot;
    panel->ShowData();
    EXPECT_TRUE(Shown(panel->collect_process));
    EXPECT_EQ(panel->collect_process_text->text, c.progress);
    EXPECT_FLOAT_EQ(panel->collect_process_mask->sizeDelta.x, c.width);
    EXPECT_FLOAT_EQ(panel->collect_process_mask->sizeDelta.y, 55);
    EXPECT_EQ(Shown(panel->suipian_img->node()), c.icon);
    EXPECT_EQ(Shown(panel->titan), c.hint);
    EXPECT_FALSE(Shown(panel->selected));
    EXPECT_TRUE(Shown(panel->btn_change_role->node()));
    // A locked robot keeps its select button in view, but it takes no click and shows the lock in
    // place of the text.
    EXPECT_FALSE(panel->btn_change_role->interactable);
    EXPECT_TRUE(Shown(panel->btn_change_role_lock));
    EXPECT_FALSE(Shown(panel->btn_change_role_text));
  }
  // Sprites are indexed by robot minus two, so index 2 belongs to robot 4; robot 5 shows a hint
  // and no icon.
  EXPECT_EQ(panel->suipian_img->sprite, panel->suipian[2]);
  // An owned robot that is not the selected one: clickable select button with its text.
  panel->current_role = 3;
  panel->ShowData();
  EXPECT_FALSE(Shown(panel->collect_process));
  EXPECT_TRUE(Shown(panel->btn_change_role->node()));
  EXPECT_TRUE(panel->btn_change_role->interactable);
  EXPECT_TRUE(Shown(panel->btn_change_role_text));
  EXPECT_FALSE(Shown(panel->btn_change_role_lock));
  EXPECT_FALSE(Shown(panel->selected));
}

TEST_F(ShopPanelTest, CraneCarriesTheRobotAwayAndBringsTheNext) {
  Open();
  const engine::Vec3 rest = panel->arm->localPosition();
  Click(panel->btn_right);
  Seconds(0.1f + 0.3f + 0.3f + 0.15f);
  // Lifted: the shown robot rides on the crane.
  EXPECT_EQ(panel->role[0]->parent(), panel->arm);
  EXPECT_FALSE(panel->isClick);
  EXPECT_EQ(PlayedCount("robot"), 1);
  // The gate opens in the frame the crane is up again, with nothing else to wait for.
  ASSERT_TRUE(boot->StepUntil([this] { return !panel->crane_running(); }, 60 * 4));
  EXPECT_TRUE(panel->isClick);
  ExpectStandsAlone(2);
  EXPECT_EQ(PlayedCount("robot2"), 1);
  EXPECT_NEAR(panel->arm->localPosition().x, rest.x, 0.01f);
  EXPECT_NEAR(panel->arm->localPosition().y, rest.y, 0.01f);
  Seconds(0.35f);
  EXPECT_NEAR(panel->arm_right->localEulerAngles().z, -20, 0.01f);
  EXPECT_NEAR(panel->arm_left->localEulerAngles().z, 20, 0.01f);
  EXPECT_EQ(TextOf("rebot_name"), "Goldie");
  // The row keeps its own robot in the middle.
  EXPECT_FALSE(panel->row_running());
  EXPECT_EQ(panel->row_center(), 1);
  EXPECT_NEAR(panel->role_button[0]->node()->localPosition().x, 0, 0.01f);
  EXPECT_NEAR(panel->role_button[1]->node()->localPosition().x, SP::SlotX(1), 0.01f);
}

TEST_F(ShopPanelTest, BrowsingWrapsRoundBothEnds) {
  Open();
  Click(panel->btn_left);
  ASSERT_TRUE(Settle());
  ExpectStandsAlone(5);
  EXPECT_EQ(TextOf("rebot_name"), "Titan");
  Click(panel->btn_right);
  ASSERT_TRUE(Settle());
  ExpectStandsAlone(1);
}

TEST_F(ShopPanelTest, SwipesChangeTheRobotByDirection) {
  Open();
  Swipe(300);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(panel->current_role, 2);
  Swipe(-300);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(panel->current_role, 1);
  // Too short, or upwards: nothing.
  Swipe(80);
  // Long enough for a change to have started. A drag of 80 units is too short to count, while the
  // 300 used above is enough.
  Seconds(0.5f);
  EXPECT_FALSE(panel->crane_running());
  EXPECT_EQ(panel->current_role, 1);
}

TEST_F(ShopPanelTest, SecondChangeWaitsForTheFirst) {
  Open();
  Click(panel->btn_right);
  // One second in, the crane is still busy. The click, the select and the swipe that follow must
  // be dropped and not queued, or the shop would end up past robot 2.
  Seconds(1.f);
  Click(panel->btn_right);
  Click(panel->btn_change_role->node());
  Swipe(300);
  ASSERT_TRUE(Settle());
  ExpectStandsAlone(2);
}

TEST_F(ShopPanelTest, SelectingAnOwnedRobotMakesItTheDriller) {
  Open([] { PD::boom_robot_count = 10; PD::has_boom_robot = true; });
  panel->current_role = 3;
  panel->ShowData();
  ASSERT_TRUE(panel->btn_change_role->interactable);
  Click(panel->btn_change_role->node());
  Seconds(0.2f);
  EXPECT_EQ(PD::current_selsetor_role, 3);
  EXPECT_EQ(boot->h().prefs().HasKey(ProfileKeys::current_selsetor_role.key), true);
  EXPECT_FALSE(Shown(panel->btn_change_role->node()));
  EXPECT_TRUE(Shown(panel->selected));
  EXPECT_TRUE(panel->isClick);
  ASSERT_NE(PlayerManager::instance, nullptr);
  Step();
  EXPECT_NE(PlayerManager::instance->node()->FindDeep("hero3"), nullptr);
}

TEST_F(ShopPanelTest, SelectingALockedRobotIsRefused) {
  Open([] { PD::golden_robot_count = 9; });
  panel->current_role = 2;
  panel->ShowData();
  Click(panel->btn_change_role->node());
  Seconds(0.2f);
  EXPECT_EQ(PD::current_selsetor_role, 1);
  // Called directly, the rule still refuses and leaves the panel usable.
  panel->CloseClick();
  // The gate was shut by hand just before, as it would be during a click. A refusal has to open it
  // again, otherwise the panel would take no further input.
  panel->SelectedRole();
  EXPECT_EQ(PD::current_selsetor_role, 1);
  EXPECT_TRUE(panel->isClick);
  EXPECT_FALSE(Shown(panel->selected));
}

TEST_F(ShopPanelTest, RobotUnlocksAtFullFragments) {
  Open([] { PD::golden_robot_count = 9; });
  panel->current_role = 2;
  panel->ShowData();
  EXPECT_EQ(panel->collect_process_text->text, "9/10");
  // The shop is left and entered again so that the new ownership is picked up by a normal show,
  // without the test calling ShowData.
  ASSERT_TRUE(Leave());
  // One more fragment on top of 9 reaches the 10 needed, and the robot becomes owned.
  PD::GetRole2();
  ASSERT_TRUE(PD::has_golden_robot);
  ASSERT_TRUE(Enter());
  EXPECT_EQ(panel->current_role, 2);
  EXPECT_FALSE(Shown(panel->collect_process));
  EXPECT_TRUE(panel->btn_change_role->interactable);
  Click(panel->btn_change_role->node());
  Seconds(0.2f);
  EXPECT_EQ(PD::current_selsetor_role, 2);
}

TEST_F(ShopPanelTest, ReopeningShowsTheLastRobotBrowsed) {
  Open();
  Click(panel->btn_right);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Leave());
  EXPECT_FALSE(panel->node()->activeSelf());
  ASSERT_TRUE(Enter());
  ExpectStandsAlone(2);
  EXPECT_EQ(TextOf("rebot_name"), "Goldie");
  // Browsing is not selecting: the shop remembers robot 2 as the one last looked at, while the
  // driller is still robot 1.
  EXPECT_EQ(PD::current_selsetor_role, 1);
}

TEST_F(ShopPanelTest, ArrowsBounceWhileShownAndRestWhenHidden) {
  Open();
  const float right = panel->btn_right_pos.x;
  const float left = panel->btn_left_pos.x;
  // Over a whole back-and-forth the right arrow sweeps 30 units inwards and back, the left one mirrored.
  auto sweep = [this] {
    // Start values far outside the screen, so the first frame replaces all four.
    float lo = 1e9f, hi = -1e9f, llo = 1e9f, lhi = -1e9f;
    // 60 frames make one second, enough for a full back-and-forth.
    for (int i = 0; i < 60; ++i) {
      Step();
      lo = std::min(lo, panel->btn_right->localPosition().x);
      hi = std::max(hi, panel->btn_right->localPosition().x);
      llo = std::min(llo, panel->btn_left->localPosition().x);
      lhi = std::max(lhi, panel->btn_left->localPosition().x);
    }
    return std::array<float, 4>{lo, hi, llo, lhi};
  };
  auto [lo, hi, llo, lhi] = sweep();
  // The position is sampled once per frame and can miss the turning point slightly, hence a
  // tolerance of one unit.
  EXPECT_NEAR(lo, right - 30, 1.f);
  EXPECT_NEAR(hi, right, 1.f);
  EXPECT_NEAR(llo, left, 1.f);
  EXPECT_NEAR(lhi, left + 30, 1.f);
  ASSERT_TRUE(Leave());
  // Hiding puts the arrows back exactly at their resting places, so the next bounce starts from
  // there and no offset builds up.
  EXPECT_FLOAT_EQ(panel->btn_right->localPosition().x, right);
  EXPECT_FLOAT_EQ(panel->btn_left->localPosition().x, left);
  // Shown again: one bounce, not two fighting over the same arrow.
  ASSERT_TRUE(Enter());
  auto again = sweep();
  EXPECT_NEAR(again[0], right - 30, 1.f);
  EXPECT_NEAR(again[1], right, 1.f);
}

// The row turns one slot per 0.3 s towards the robot clicked, shows its details and takes taps
// again at once; the crane keeps the robot it stands on.
TEST_F(ShopPanelTest, BodyRowTurnsToTheRobotClicked) {
  Open();
  struct Case {
    int32_t robot;
    int steps;
  } cases[] = {{3, 2}, {2, 1}, {5, 2}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robot);
    const int32_t from = panel->row_center();
    Click(panel->role_button[c.robot - 1]->node());
    Step();
    EXPECT_TRUE(panel->row_running());
    EXPECT_FALSE(panel->isClick);
    Seconds(SP::kRowSeconds * c.steps + 0.05f);
    EXPECT_FALSE(panel->row_running());
    EXPECT_EQ(panel->row_center(), c.robot);
    EXPECT_EQ(panel->current_role, c.robot);
    for (int32_t r = 1; r <= SP::kRobots; ++r) {
      const int32_t slot = SP::SlotOf(r, c.robot);
      EXPECT_NEAR(panel->role_button[r - 1]->node()->localPosition().x, SP::SlotX(slot), 0.01f) << r;
      EXPECT_NEAR(panel->role_button[r - 1]->node()->localPosition().y, -50, 0.01f) << r;
      EXPECT_NEAR(panel->role_button[r - 1]->node()->localScale().x, SP::SlotScale(slot), 0.01f) << r;
      EXPECT_EQ(panel->role_button[r - 1]->interactable, r != c.robot) << r;
    }
    EXPECT_TRUE(panel->isClick);
    EXPECT_FALSE(panel->crane_running());
    EXPECT_EQ(TextOf("rebot_name"), GameLanguage::GetWords(60 + 4 * (c.robot - 1)));
    Seconds(1.f);
    EXPECT_FALSE(panel->crane_running());
    EXPECT_EQ(panel->shown_role(), 1) << "the row turned from " << from;
    EXPECT_TRUE(panel->role[0]->activeSelf());
    EXPECT_EQ(panel->role[0]->parent(), panel->heros);
    EXPECT_EQ(panel->current_role, c.robot);
  }
}

TEST_F(ShopPanelTest, ClickOnTheMiddleBodyButtonChangesNothing) {
  Open();
  // The handler is called directly because the middle button takes no clicks. It must leave the
  // gate open, since no movement follows that would open it again.
  panel->OnRoleButtonClick(1);
  EXPECT_TRUE(panel->isClick);
  EXPECT_FALSE(panel->row_running());
  EXPECT_EQ(panel->current_role, 1);
}

// The crane's steps frame by frame, each starting in the frame the one before ends (the claws'
// last turn is not awaited: the gate opens as it starts). The shop hidden mid-change lets the
// crane finish; the shop destroyed mid-change ends it quietly.
TEST_F(ShopPanelTest, CraneKeepsItsFrames) {
  for (const Cut cut : kCuts) {
    SCOPED_TRACE(static_cast<int>(cut));
    Open();
    SP* p = panel;
    const engine::Ref<engine::Node> alive(p->node());
    support::FirstFrames f(boot->h());
    f.Mark("open", [&] { return alive && Near(p->arm_right->localEulerAngles().z, 0); })
        .Mark("down", [&] { return alive && Near(p->arm->localPosition().y, p->arm_length.y); })
        .Mark("picked", [&] { return alive && p->role[0]->parent() == p->arm; })
        .Mark("lifted", [&] { return alive && Near(p->arm->localPosition().y, p->fly_length.y); })
        .Mark("swapped", [&] { return alive && p->role[1]->parent() == p->arm; })
        .Mark("back", [&] { return alive && p->role[1]->parent() == p->arm && Near(p->arm->localPosition().x, 0); })
        .Mark("set", [&] { return alive && p->shown_role() == 2 && p->role[1]->parent() == p->heros; })
        .Mark("robot2", [&] { return PlayedCount("robot2") == 1; })
        .Mark("done", [&] { return alive && !p->crane_running() && p->current_role == 2; })
        .Mark("gate", [&] { return alive && p->isClick && p->current_role == 2; })
        .Mark("closed", [&] { return alive && p->current_role == 2 && Near(p->arm_right->localEulerAngles().z, -20); });
    RunCut(f, cut, [p] { p->ChangeRightRole(2); }, 55, 145);
    if (cut == Cut::DESTROY) {
      EXPECT_EQ(f.Text(),
                "open@18 down@36 picked@36 lifted@54 swapped@- back@- set@- robot2@- done@- gate@- closed@-");
      EXPECT_FALSE(alive);
      continue;
    }
    EXPECT_EQ(f.Text(),
              "open@18 down@36 picked@36 lifted@54 swapped@78 back@108 set@132 robot2@132 done@156 gate@156 closed@174");
    EXPECT_EQ(p->node()->activeSelf(), cut == Cut::NONE);
    ExpectStandsAlone(2);
  }
}

// Two slots of the row frame by frame: the button going round the far end leaves one side at
// half time and comes in from the other; the second slot starts as the first arrives. The row
// keeps turning while the shop is hidden, and ends with the shop.
TEST_F(ShopPanelTest, RowTurnKeepsItsFrames) {
  for (const Cut cut : kCuts) {
    SCOPED_TRACE(static_cast<int>(cut));
    Open();
    SP* p = panel;
    const engine::Ref<engine::Node> alive(p->node());
    auto x = [&](int32_t r) { return p->role_button[r - 1]->node()->localPosition().x; };
    support::FirstFrames f(boot->h());
    // Turning to robot 3: robot 4 goes round first (from -540 off the left edge to +540), then robot 5.
    f.Mark("4round", [&] { return alive && Near(x(4), 635); })
        .Mark("4right", [&] { return alive && Near(x(4), 540) && p->row_center() != 1; })
        .Mark("2mid", [&] { return alive && p->row_center() == 2; })
        .Mark("5round", [&] { return alive && Near(x(5), 635); })
        .Mark("5right", [&] { return alive && Near(x(5), 540) && p->row_center() == 3; })
        .Mark("3mid", [&] { return alive && p->row_center() == 3; })
        .Mark("done", [&] { return alive && !p->row_running() && p->current_role == 3; })
        .Mark("gate", [&] { return alive && p->isClick && p->current_role == 3; });
    RunCut(f, cut, [p] { p->OnRoleButtonClick(3); }, 19, 41);
    if (cut == Cut::DESTROY) {
      EXPECT_FALSE(alive);
      EXPECT_EQ(f.Text(), "4round@9 4right@18 2mid@18 5round@- 5right@- 3mid@- done@- gate@-");
      continue;
    }
    EXPECT_EQ(f.Text(), "4round@9 4right@18 2mid@18 5round@27 5right@36 3mid@36 done@36 gate@36");
    for (int32_t r = 1; r <= SP::kRobots; ++r) EXPECT_NEAR(x(r), SP::SlotX(SP::SlotOf(r, 3)), 0.01f) << r;
  }
}

// Drawn in the software renderer: the shop on the basic robot, then on a locked one.
class ShopPanelLookTest : public support::HomeLookTest {};

TEST_F(ShopPanelLookTest, ShopDraws) {
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(boot.BootToTitle());
  support::SkipTutorial();
  PD::wind_robot_count = 7;
  ASSERT_TRUE(boot.TitleToHome());
  UICenter::instance->OpenPanel("ShopPanel", UIAnimType::LEFTTORIGHT);
  boot.h().StepSeconds(0.5f);
  Shot("shop.png");
  // The "in use" marker's green check, left of the middle under the robot (canvas (396, 928) from the top).
  const engine::Color check = PixelAt(198, 464);
  EXPECT_GT(check.g, check.r + 0.2f);
  EXPECT_GT(check.g, check.b + 0.2f);
  UICenter::GetPanel<SP>()->ChangeLeftRole(5);
  boot.h().StepSeconds(1.1f);
  Shot("shop_crane.png");
  boot.h().StepSeconds(3.f);
  UICenter::GetPanel<SP>()->ChangeLeftRole(4);
  boot.h().StepSeconds(4.f);
  Shot("shop_locked.png");
  ASSERT_EQ(UICenter::GetPanel<SP>()->current_role, 4);
}

}  // namespace
