/*
 * Drives buttons with injected touches and pointer presses and checks which events come out, and
 * in what order. The fixture's button appends a word to a log for each of its down, up, click and
 * click stream notices, so a whole gesture reads as one string. Input is injected first and takes
 * effect in the next step, which is why the tests alternate the two. The later tests cover click
 * filters, graphics on top of a button, several fingers, and fields read from a template.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/Template.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;
using uitest::UiWorld;

// Canvas 1080 x 1920; the button is 200 x 100 at the centre (440..640, 910..1010 y up).
constexpr Vec2 kOn{540, 960};
// Near the corner but still inside: 630 is below 640 and 1000 is below 1010.
constexpr Vec2 kOnEdge{630, 1000};
constexpr Vec2 kOff{540, 1300};

class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() {
    button = ui.AddButton(ui.canvas(), "button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    button->onDown.AddListener([this] { log += "down "; });
    button->onUp.AddListener([this] { log += "up "; });
    button->onClick.AddListener([this] { log += "click "; });
    // The returned subscription is dropped here and the listener still runs, so it lasts until it
    // is disposed of. The stream speaks after onClick.
    button->Clicks().Subscribe([this] { log += "stream "; });
    ui.Step();
  }

  // One finger through the given positions: down at the first, moves, up at the last.
  void Gesture(std::initializer_list<Vec2> path) {
    // Precondition: the path has at least one point. With two points the loop body is skipped and
    // the release itself lands on the second; with three, the middle one becomes a move. A single
    // point is pressed and released in place.
    const Vec2* p = path.begin();
    Input::InjectTouch(0, TouchPhase::BEGAN, *p);
    ui.Step();
    for (++p; p + 1 < path.end(); ++p) {
      Input::InjectTouch(0, TouchPhase::MOVED, *p);
      ui.Step();
    }
    Input::InjectTouch(0, TouchPhase::ENDED, path.size() > 1 ? *(path.end() - 1) : *path.begin());
    ui.Step();
  }

  UiWorld ui;
  engine::Button* button = nullptr;
  std::string log;
};

// What decides is where the finger goes down and where it comes up, not the way between. Leaving
// and coming back still clicks, letting go outside gives an up without a click, and a press that
// starts outside gives the button nothing.
TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  struct Case {
    const char* name;
    std::initializer_list<Vec2> path;
    const char* expect;
  };
  const Case cases[] = {
      {"tap", {kOn, kOn}, "down up click stream "},
      {"slide within the button", {kOn, kOnEdge}, "down up click stream "},
      {"drag off and let go outside", {kOn, kOff}, "down up "},
      {"drag off and back", {kOn, kOff, kOnEdge}, "down up click stream "},
      {"press outside, release on it", {kOff, kOn}, ""},
      {"nowhere near", {kOff, kOff}, ""},
  };
  for (const Case& c : cases) {
    log.clear();
    Gesture(c.path);
    EXPECT_EQ(log, c.expect) << c.name;
    // However the gesture ends, no finger may stay counted as holding the button, or the next case
    // would start from a wrong state.
    EXPECT_EQ(button->pressCount(), 0) << c.name;
  }
}

TEST_F(ButtonTest, MouseDrivesButtonsLikeAFinger) {
  Input::InjectPointer(true, kOn);
  ui.Step();
  Input::InjectPointer(false, kOn);
  ui.Step();
  EXPECT_EQ(log, "down up click stream ");
}

TEST_F(ButtonTest, NothingHappensWhileNotInteractable) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*disable)(engine::Button*);
  };
  const Case cases[] = {
      {"own flag", [](engine::Button* b) { b->interactable = false; }},
      {"disabled component", [](engine::Button* b) { b->SetEnabled(false); }},
      {"group above", [](engine::Button* b) { b->node()->parent()->AddComponent<engine::CanvasGroup>()->interactable = false; }},
  };
  for (const Case& c : cases) {
    // A fresh world for each case, so one way of disabling the button can't carry over into the
    // next.
    UiWorld w;
    auto* b = w.AddButton(w.canvas(), "b", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    int events = 0;
    // The three events feed one counter, which must stay at 0 for both the tap and the simulated
    // click.
    for (auto* e : {&b->onDown, &b->onUp, &b->onClick}) e->AddListener([&] { ++events; });
    c.disable(b);
    w.Tap(kOn);
    EXPECT_FALSE(b->SimulateClick()) << c.name;
    EXPECT_EQ(events, 0) << c.name;
  }
}

TEST_F(ButtonTest, ReleaseIsDeliveredWhenTheButtonTurnsOffWhileHeld) {
  Input::InjectTouch(0, TouchPhase::BEGAN, kOn);
  ui.Step();
  // Turned off between press and release. The up still arrives, so a listener that reacted to down
  // can undo it, but no click follows.
  button->interactable = false;
  Input::InjectTouch(0, TouchPhase::ENDED, kOn);
  ui.Step();
  EXPECT_EQ(log, "down up ");

  // Deactivating a held button lets go of it at once.
  button->interactable = true;
  log.clear();
  Input::InjectTouch(0, TouchPhase::BEGAN, kOn);
  ui.Step();
  // No step follows before the check: the up is sent from within SetActive. The real release
  // afterwards must not send a second one.
  button->node()->SetActive(false);
  EXPECT_EQ(log, "down up ");
  Input::InjectTouch(0, TouchPhase::ENDED, kOn);
  ui.Step();
  EXPECT_EQ(log, "down up ");
}

// Filters are asked at the time of the click: the same subscription is silent while gate is false
// and counts once it turns true. A simulated click and a real tap feed the stream alike.
TEST_F(ButtonTest, ClickStreamFiltersAndDisposes) {
  bool gate = false;
  int passed = 0, plain = 0;
  auto gated = button->Clicks().Where([&] { return gate; }).Subscribe([&] { ++passed; });
  auto other = button->Clicks().Subscribe([&] { ++plain; });
  button->SimulateClick();
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(plain, 1);
  gate = true;
  ui.Tap(kOn);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(plain, 2);
  // Every filter of a chain must pass.
  bool second = false;
  // Shares the passed counter with gated. With second still false this chain stays silent, so the
  // next click raises passed from 1 to 2 through gated alone.
  auto both = button->Clicks().Where([&] { return gate; }).Where([&] { return second; }).Subscribe([&] { ++passed; });
  button->SimulateClick();
  EXPECT_EQ(passed, 2);
  gated.Dispose();
  EXPECT_TRUE(gated.disposed());
  button->SimulateClick();
  EXPECT_EQ(passed, 2);
  // Four clicks so far, and the unfiltered listener saw them all; disposing of gated did not touch
  // it.
  EXPECT_EQ(plain, 4);
  // A listener that disposes itself runs once.
  engine::Subscription once;
  int ran = 0;
  // The handle is declared before the subscription so that the callback can reach it and dispose
  // of itself while the click is being delivered. The second click then finds it gone.
  once = button->Clicks().Subscribe([&] {
    ++ran;
    once.Dispose();
  });
  button->SimulateClick();
  button->SimulateClick();
  EXPECT_EQ(ran, 1);
}

// A press that hits a graphic without a button goes up through its parents. The label is a child
// of the button, so the button gets it.
TEST_F(ButtonTest, LabelOnTopPassesThePressToItsButtonButAMaskBlocksIt) {
  engine::Node* label = ui.Add(button->node(), "label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false);
  auto* text = label->AddComponent<engine::Text>();
  text->text = "Go";
  text->raycastTarget = true;
  ui.Tap(kOn);
  EXPECT_EQ(log, "down up click stream ");

  log.clear();
  // The mask is a later child of the canvas and lies over the button. It has no button above it in
  // the tree, so the press ends there and isn't passed to what lies beneath.
  ui.Add(ui.canvas(), "mask", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  ui.Tap(kOn);
  EXPECT_EQ(log, "");
}

TEST_F(ButtonTest, TwoFingersPressTwoButtons) {
  // Raised by 400 from the centre, which puts its middle at (540, 1360).
  auto* other = ui.AddButton(ui.canvas(), "other", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400}, {200, 100}});
  int other_clicks = 0;
  other->onClick.AddListener([&] { ++other_clicks; });
  Input::InjectTouch(0, TouchPhase::BEGAN, kOn);
  Input::InjectTouch(1, TouchPhase::BEGAN, {540, 1360});
  ui.Step();
  EXPECT_EQ(button->pressCount(), 1);
  EXPECT_EQ(other->pressCount(), 1);
  Input::InjectTouch(1, TouchPhase::ENDED, {540, 1360});
  // A cancelled touch lets go of the button without a click, while the other finger's release in
  // the same step still clicks its own button.
  Input::InjectTouch(0, TouchPhase::CANCELED, kOn);
  ui.Step();
  EXPECT_EQ(other_clicks, 1);
  EXPECT_EQ(log, "down up ");
}

}  // namespace

namespace {

// Covers values that differ from an untouched component: alpha below 1 and flags turned off,
// including the flag of the button on the child node.
TEST(ButtonTemplateTest, FieldsOfButtonAndGroup) {
  UiWorld ui;
  std::string error;
  auto t = engine::Template::Parse(R"({"name": "panel", "components": [{"type": "RectTransform", "size": [400, 400]},
      {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false}],
      "children": [{"name": "ok", "components": [{"type": "RectTransform", "size": [200, 100]}, {"type": "Image"},
                   {"type": "Button", "interactable": false}]}]})",
                                   "mem/panel", "mem/panel", &error);
  ASSERT_TRUE(t) << error;
  engine::Node* n = t->Instantiate(ui.canvas());
  ASSERT_TRUE(n);
  const auto* g = n->GetComponent<engine::CanvasGroup>();
  EXPECT_FLOAT_EQ(g->alpha, 0.5f);
  EXPECT_FALSE(g->interactable);
  EXPECT_FALSE(g->blocksRaycasts);
  EXPECT_FALSE(n->Find("ok")->GetComponent<engine::Button>()->interactable);
}

}  // namespace
