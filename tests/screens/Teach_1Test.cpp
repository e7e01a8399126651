/*
 * Checks that the tutorial step waits for its button to become interactable, then takes a touch
 * anywhere on the screen as done, advances teach_process by one and hides its card. The card is
 * built by hand under a canvas, and touches are injected into the input system between frames of
 * the harness.
 */
#include <gtest/gtest.h>

#include "data/PlayerDataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/Teach_1.h"
#include "support/Harness.h"

namespace {

class Teach_1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerDataManager::ResetForTests();
    engine::Input::Reset();
    engine::Input::Install(h.world());
    engine::Node* ui = h.world().CreateRoot("UI");
    ui->AddComponent<engine::Canvas>();
    card = ui->CreateChild("teach_1");
    card->AddComponent<engine::RectTransform>();
    button = card->AddComponent<engine::Button>();
    button->interactable = false;
    card->AddComponent<Teach_1>();
    h.Step();
  }
  void TearDown() override {
    // Input and profile are static and would otherwise carry a finished step over to the next
    // test.
    engine::Input::Reset();
    PlayerDataManager::ResetForTests();
  }
  void Touch(engine::Vec2 at) {
    // Both phases share one touch id and each gets a frame of its own, so the step sees one touch
    // begin and then end.
    engine::Input::InjectTouch(3, engine::TouchPhase::BEGAN, at);
    h.Step();
    engine::Input::InjectTouch(3, engine::TouchPhase::ENDED, at);
    h.Step();
  }

  support::Harness h;
  engine::Node* card = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(Teach_1Test, TouchesBeforeItIsClickableAreIgnored) {
  Touch({100, 100});
  EXPECT_EQ(PlayerDataManager::teach_process, 0);
  EXPECT_TRUE(card->activeSelf());
}

TEST_F(Teach_1Test, AnyTouchOnceClickableFinishesTheStepOnce) {
  button->interactable = true;
  h.Step(3);
  EXPECT_EQ(PlayerDataManager::teach_process, 0);  // no touch, no step
  Touch({900, 1700});  // far from the card itself
  EXPECT_EQ(PlayerDataManager::teach_process, 1);
  EXPECT_FALSE(card->activeSelf());
  // With the step finished and the card hidden, a further touch must not count again.
  Touch({900, 1700});
  EXPECT_EQ(PlayerDataManager::teach_process, 1);
}

}  // namespace
