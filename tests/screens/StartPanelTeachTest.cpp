/*
 * Boots the game to its home screen at a chosen tutorial step, then checks which buttons and hints
 * are up and what moves the step on. The step is a static value, written between the title and the
 * home screen, so the screen builds itself from it. From there taps, direct calls or panel
 * messages change it, and the tests read back the step, the hints and the current panel. Loops
 * boot once per case and release that boot before the next one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;

class StartPanelTeachTest : public ::testing::Test {
 protected:
  void Home(int32_t step, support::HomeBoot::Options options = {}) {
    boot = std::make_unique<support::HomeBoot>(options);
    ASSERT_TRUE(boot->BootToTitle());
    // The cash event opens some frames after the title for such an install, so the wait has to end
    // before the home screen is built.
    if (options.install_source == "non-organic") ASSERT_TRUE(boot->StepUntil([] { return PD::isDollar; }, 120));
    PD::teach_process = step;
    ASSERT_TRUE(boot->TitleToHome());
    home = boot->home();
  }
  // Reads the node's own flag, not its parents', and counts a missing node as hidden.
  bool Shown(const char* path) const {
    engine::Node* n = boot->HomeNode(path);
    return n && n->activeSelf();
  }
  std::string Current() const { return Pebblekit::UICenter::instance->GetCurrentPanel().value_or(""); }

  std::unique_ptr<support::HomeBoot> boot;
  StartPanel* home = nullptr;
};

TEST_F(StartPanelTeachTest, EachStepShowsItsHintAndUnlocksItsButtons) {
  // Step 3 unlocks every button without a hint, while step 4 takes the automatic dig and the
  // turntable away again, so the flags do not simply grow with the step.
  struct Case {
    int32_t step;
    bool level, collection, shop, autodig, turntable;
    const char* hint;  // the one hint up, or none
  } cases[] = {
      {0, false, false, false, false, false, nullptr}, {1, true, false, false, false, false, "teach_2"},
      {2, true, true, false, false, false, "teach_3"}, {3, true, true, true, true, true, nullptr},
      {4, true, true, true, false, false, "teach_4"},  {5, true, true, true, true, false, "teach_5"},
      {6, true, true, true, true, true, "teach_6"},    {7, true, true, true, true, true, nullptr},
      {8, true, true, true, true, true, nullptr},      {9, true, true, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Home(c.step);
    EXPECT_EQ(Shown("Level"), c.level);
    EXPECT_EQ(Shown("best"), c.level);
    EXPECT_EQ(Shown("btn_collection"), c.collection);
    EXPECT_EQ(Shown("btn_player_shop"), c.shop);
    EXPECT_EQ(Shown("btn_auto"), c.autodig);
    EXPECT_EQ(Shown("btn_turntable"), c.turntable);
    // The null test comes first because building a std::string from a null pointer is undefined;
    // steps without a hint expect all six to be down.
    for (const char* hint : {"teach_2", "teach_3", "teach_4", "teach_5", "teach_6", "teach_8"})
      EXPECT_EQ(Shown(hint), c.hint != nullptr && std::string(c.hint) == hint) << hint;
    EXPECT_FALSE(Shown("btn_dollar"));
    // Without this, the next Home would construct its boot while the old one still lived, since
    // the assignment frees the old object last.
    boot.reset();
  }
}

TEST_F(StartPanelTeachTest, UpgradeHintSlidesInThenATapOnItFinishesTheStep) {
  Home(1);
  engine::Node* hint = home->teach_2->node();
  EXPECT_FALSE(home->teach_2->interactable);
  boot->TapNode(hint);  // still sliding in: neither the hint nor a dig takes it
  EXPECT_EQ(PD::teach_process, 1);
  EXPECT_EQ(Current(), "StartPanel");
  // At 60 frames a second this is 141 frames, just past frame 138, where the hint starts to take
  // taps.
  boot->h().StepSeconds(2.35f);
  EXPECT_FLOAT_EQ(hint->localPosition().y, 0);
  EXPECT_EQ(home->teach_2_close->localScale(), engine::Vec3::One());
  EXPECT_TRUE(home->teach_2->interactable);
  boot->TapNode(hint);
  EXPECT_EQ(PD::teach_process, 2);
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(Shown("teach_3"));
  EXPECT_TRUE(Shown("btn_collection"));
  EXPECT_TRUE(home->isClick);
  EXPECT_EQ(Current(), "StartPanel");
}

// The upgrade hint frame by frame: it slides in over 2 s, then its close label grows, then it
// takes taps. Under another screen it goes on; it ends with the home screen.
TEST_F(StartPanelTeachTest, UpgradeHintKeepsItsFrames) {
  enum class Cut { NONE, HIDE, DESTROY };
  for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
    SCOPED_TRACE(static_cast<int>(cut));
    // Step 0 has no hint, so the slide begins with the JudgeTeach call below and frames count from
    // there.
    Home(0);
    StartPanel* p = home;
    // Turns false once the node is destroyed, which stops the marks below from touching the dead
    // panel and hint.
    const engine::Ref<engine::Node> alive(p->node());
    engine::Node* hint = p->teach_2->node();
    // Away from 0, or the "in" mark would be met before any slide.
    hint->SetLocalPosition({0, -300, 0});
    support::FirstFrames f(boot->h());
    f.Mark("in", [&] { return alive && hint->localPosition().y == 0.f; })
        .Mark("close", [&] { return alive && p->teach_2_close->localScale() == engine::Vec3::One(); })
        .Mark("tappable", [&] { return alive && p->teach_2->interactable; });
    PD::teach_process = 1;
    p->JudgeTeach();
    f.Run(60);
    if (cut == Cut::HIDE) Pebblekit::UICenter::instance->OpenPanel("CollectionPanel", Pebblekit::UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
    f.Run(100);
    // A dash is a mark that was not reached. The cut falls at frame 60, halfway through the slide:
    // 120 frames are 2 s, and 18 more grow the label.
    EXPECT_EQ(f.Text(), cut == Cut::DESTROY ? "in@- close@- tappable@-" : "in@120 close@138 tappable@138");
    boot.reset();
  }
}

TEST_F(StartPanelTeachTest, AnyCoinUpgradeFinishesTheUpgradeStepAndAVideoUpgradeDoesNot) {
  for (const char* track : {"Level/fish_line_length", "Level/fish_line_strength", "Level/offline_income"}) {
    SCOPED_TRACE(track);
    Home(1);
    // The video raises the length level yet leaves the step at 1, so the change to 2 further down
    // can only come from the coin purchase.
    home->UpgradeLengthByVideo();
    boot->h().Step(5);
    EXPECT_EQ(PD::teach_process, 1);
    boot->TapNode(boot->HomeNode(track));
    boot->h().StepSeconds(0.2f);
    EXPECT_EQ(PD::teach_process, 2);
    EXPECT_FALSE(Shown("teach_2"));
    EXPECT_TRUE(Shown("teach_3"));
    EXPECT_TRUE(home->isClick);
    boot.reset();
  }
}

TEST_F(StartPanelTeachTest, ButtonsFinishTheirSteps) {
  struct Case {
    int32_t step;
    const char* button;
    const char* panel;
    const char* hint;
  } cases[] = {
      {2, "btn_collection", "CollectionPanel", "teach_3"},
      {4, "btn_player_shop", "ShopPanel", "teach_4"},
      {5, "btn_auto", "GamePanel", "teach_5"},
      {6, "btn_turntable", "TurntablePanel", "teach_6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    support::AddPlainPanel(c.panel);
    Home(c.step);
    // Makes sure the hint was up, so that its absence after the tap means the button removed it.
    ASSERT_TRUE(Shown(c.hint));
    boot->TapNode(boot->HomeNode(c.button));
    boot->h().Step(10);
    EXPECT_EQ(PD::teach_process, c.step + 1);
    EXPECT_FALSE(Shown(c.hint));
    EXPECT_EQ(Current(), c.panel);
    boot.reset();
  }
}

TEST_F(StartPanelTeachTest, CashEventStepShowsTheCashButtonAndItFinishesTheStep) {
  support::AddPlainPanel("DollarPanel");
  // Both the step and the install matter: step 8 on a default install shows neither the hint nor
  // the cash button.
  Home(8, {.install_source = "non-organic"});
  EXPECT_TRUE(Shown("teach_8"));
  EXPECT_TRUE(Shown("btn_dollar"));
  EXPECT_TRUE(Shown("btn_share"));
  boot->TapNode(home->btn_dollar->node());
  boot->h().Step(10);
  EXPECT_EQ(PD::teach_process, 9);
  EXPECT_FALSE(Shown("teach_8"));
  EXPECT_EQ(Current(), "DollarPanel");
}

TEST_F(StartPanelTeachTest, EarlyStepsHideTheCashButton) {
  for (int32_t step : {1, 2, 4, 5, 6}) {
    SCOPED_TRACE(step);
    Home(step, {.install_source = "non-organic"});
    // Forced on first, so a hidden button afterwards is the work of the JUDGETEACH message and not
    // a leftover of the boot.
    home->btn_dollar->node()->SetActive(true);
    home->CallPanelMethod(static_cast<int>(StartPanelMethod::JUDGETEACH), {});
    EXPECT_FALSE(Shown("btn_dollar"));
    boot.reset();
  }
}

}  // namespace
