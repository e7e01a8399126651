/*
 * Builds small screens in a UI world and compares the faults support::CheckScreen returns with
 * those the screen should give. One world with two full-screen panels serves a whole test; B is
 * added after A and so lies over it, and within a panel later nodes lie over earlier ones, which
 * makes the order of the Add calls part of a case. The table test empties both panels, runs a
 * frame, builds the next case and looks at the first fault. The other test checks how an allowed
 * overlap is matched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/LayoutCheck.h"
#include "UiFixture.h"

namespace {

using uitest::Layout;

// Two panels on one canvas, each a full-screen layer; a case puts a few texts and buttons on them.
class LayoutCheckTest : public ::testing::Test {
 public:
  // Anchors at 0 and 1 with a zero size stretch a panel over the whole canvas, so an offset from a
  // panel's centre is also an offset from the canvas centre.
  LayoutCheckTest() {
    a = ui.Add(ui.canvas(), "A", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, false);
    b = ui.Add(ui.canvas(), "B", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, false);
  }
  // Anchors and pivot of 0.5 make pos the offset of the text's centre from its parent's centre, y
  // up: {60, 10} at the default size covers x -140 to 260 and y -20 to 40.
  engine::Text* AddText(engine::Node* parent, const char* name, const char* text, engine::Vec2 pos,
                        float font = 40, engine::Vec2 size = {400, 60}) {
    engine::Node* n = ui.Add(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size}, false);
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = font;
    return t;
  }
  engine::Node* AddButton(engine::Node* parent, const char* name, engine::Vec2 pos, engine::Vec2 size = {300, 120}) {
    return ui.AddButton(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size})->node();
  }
  std::vector<std::string> Faults(const support::LayoutRules& rules = support::DefaultLayoutRules()) {
    return support::CheckScreen(ui.harness(), support::kLayoutAspects[0], rules);
  }

  // Public, as the case builders are plain functions that reach the world and its panels through a
  // reference.
  uitest::UiWorld ui;
  engine::Node* a = nullptr;
  engine::Node* b = nullptr;
};

// A button of panel A, then over it panel B's full-screen veil of that opacity and a button of B.
std::function<void(LayoutCheckTest&)> Veiled(float alpha) {
  return [alpha](LayoutCheckTest& t) {
    t.AddButton(t.a, "under", {0, 0});
    engine::Node* veil = t.ui.Add(t.b, "veil", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    veil->GetComponent<engine::Image>()->color = {0, 0, 0, alpha};
    // The buttons share y -20 to 60, so the veil's opacity alone decides whether the case is
    // clean.
    t.AddButton(t.b, "over", {0, 40});
  };
}

// Each case builds a small screen and names the fault the check must report ("" for a clean one).
TEST_F(LayoutCheckTest, FindsTheFaultsAPlayerSees) {
  struct Case {
    const char* name;
    std::function<void(LayoutCheckTest&)> build;
    const char* fault;
  };
  const Case cases[] = {
      {"label on its own button",
       [](LayoutCheckTest& t) { t.AddText(t.AddButton(t.a, "btn", {0, 0}), "Text", "Claim", {0, 0}, 52, {260, 100}); },
       ""},
      {"two texts in one place",
       [](LayoutCheckTest& t) {
         t.AddText(t.a, "title", "TAP TO DIG", {0, 0});
         t.AddText(t.a, "bubble", "Spin for prizes", {60, 10});
       },
       "overlap: text Canvas/A/title"},
      {"a button's label over another button",
       [](LayoutCheckTest& t) {
         // The buttons span x -250 to 50 and 50 to 350 and merely touch. The label's centre is at
         // 200 - 190 = 10, so it spans -90 to 110 and lies on the left button, which is not its
         // parent.
         t.AddButton(t.a, "left", {-100, 0});
         t.AddText(t.AddButton(t.a, "right", {200, 0}), "Text", "Claim", {-190, 0}, 40, {200, 60});
       },
       "overlap: button Canvas/A/left"},
      {"two buttons on each other",
       [](LayoutCheckTest& t) {
         t.AddButton(t.a, "one", {0, 0});
         t.AddButton(t.a, "two", {0, 80});
       },
       "overlap: button Canvas/A/one"},
      {"texts that only touch",
       [](LayoutCheckTest& t) {
         // The rectangles are y 30 to 90 and -30 to 30: a shared edge is no overlap.
         t.AddText(t.a, "upper", "Depth", {0, 60}, 40, {400, 60});
         t.AddText(t.a, "lower", "20m", {0, 0}, 40, {400, 60});
       },
       ""},
      {"a small font",
       [](LayoutCheckTest& t) { t.AddText(t.a, "tiny", "Claim", {0, 0}, 20); },
       "too small: text Canvas/A/tiny \"Claim\""},
      {"a button scaled down with its label",
       [](LayoutCheckTest& t) {
         engine::Node* btn = t.AddButton(t.a, "btn_get", {0, 0});
         // The font counts at its scaled size: 52 * 0.4 = 20.8.
         btn->SetLocalScale({0.4f, 0.4f, 1});
         t.AddText(btn, "Text", "Claim", {0, 0}, 52, {260, 100});
       },
       "too small: text Canvas/A/btn_get/Text"},
      {"a text cut by the edge",
       [](LayoutCheckTest& t) { t.AddText(t.a, "edge", "BEST 120m", {-500, 0}); },
       "cut by the screen's edge: text Canvas/A/edge"},
      {"a button parked off screen", [](LayoutCheckTest& t) { t.AddButton(t.a, "parked", {0, -1500}); }, ""},
      {"another panel's picture over a button",
       [](LayoutCheckTest& t) {
         t.AddButton(t.a, "btn_collection", {0, 0});
         t.ui.Add(t.b, "gauge", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {60, 400}});
       },
       "overlap: button Canvas/A/btn_collection"},
      {"a picture of the same panel behind a button",
       [](LayoutCheckTest& t) {
         t.ui.Add(t.a, "glow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {500, 500}});
         t.AddButton(t.a, "btn", {0, 0});
       },
       ""},
      {"a bubble drawn over a label",
       [](LayoutCheckTest& t) {
         t.AddText(t.a, "tap_hint", "TAP TO DIG", {0, 0});
         // The bubble spans x -400 to -100 and so covers the first 100 units of the label's
         // rectangle, which starts at -200.
         engine::Node* bubble = t.ui.Add(t.a, "bubble", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 0}, {300, 130}});
         t.AddText(bubble, "Text", "Hi", {0, 0}, 36, {100, 60});
       },
       "overlap: text Canvas/A/tap_hint"},
      {"a picture hiding most of a label",
       [](LayoutCheckTest& t) {
         t.AddText(t.a, "placement", "placement: store", {0, 0});
         t.ui.Add(t.a, "art", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {500, 260}});
       },
       "overlap: text Canvas/A/placement"},
      {"a glow grazing a label",
       [](LayoutCheckTest& t) {
         t.AddText(t.a, "name", "Dog Bone", {0, 0});
         // The halo's top edge is at -235 + 230 = -5, so it covers 25 of the label's 60 units of
         // height, which is still accepted.
         t.ui.Add(t.a, "halo", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -235}, {460, 460}});
       },
       ""},
      {"an overlay's dimming covers the panel below", Veiled(0.6f), ""},
      {"a faint veil does not cover", Veiled(0.2f), "overlap: picture Canvas/A/under"},
      {"rotated labels whose bounding boxes meet but whose glyphs do not",
       [](LayoutCheckTest& t) {
         // The centres are 90 apart on each axis, and each bounding box reaches about 78 from its
         // centre, so the boxes meet. Across the writing direction the centres are about 127 apart
         // and the texts 50 tall, which leaves a gap.
         t.AddText(t.a, "p0", "+50%", {-45, 45}, 40, {170, 50})->node()->SetLocalEulerAngles({0, 0, 45});
         t.AddText(t.a, "p1", "+50%", {45, -45}, 40, {170, 50})->node()->SetLocalEulerAngles({0, 0, 45});
       },
       ""},
  };
  for (const Case& c : cases) {
    for (engine::Node* layer : {a, b})
      for (int i = 0; i < layer->ChildCount(); ++i) engine::Node::Destroy(layer->GetChild(i));
    ui.Step();
    c.build(*this);
    const auto faults = Faults();
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
      continue;
    }
    // Stops the whole test, later cases included, because the next line reads faults[0].
    ASSERT_FALSE(faults.empty()) << c.name;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.name << ": " << faults[0];
  }
}

TEST_F(LayoutCheckTest, AnAllowedOverlapIsNamedByTheEndsOfBothPaths) {
  AddText(a, "caption", "TAP TO DIG", {0, 0});
  AddText(a, "badge", "NEW", {100, 10});
  ASSERT_EQ(Faults().size(), 1u);
  support::LayoutRules rules = support::DefaultLayoutRules();
  // Each pattern is held against the end of a path, and * stands for the rest of a name:
  // \"A/cap*\" fits Canvas/A/caption.
  rules.allowed.push_back({"A/cap*", "badge", "the badge marks the caption"});
  EXPECT_TRUE(Faults(rules).empty());
  // One matching side is not enough: with b naming another node the overlap is reported again.
  rules.allowed.back().b = "other";
  EXPECT_EQ(Faults(rules).size(), 1u);
}

}  // namespace
