#include "screens/LargeText.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UiFixture.h"

namespace {

using engine::Text;
using uitest::Layout;

// Larger text on a small panel of its own: which step a label takes, and what may stand beside it.
class LargeTextTest : public ::testing::Test {
 protected:
  Text* Label(const char* name, const char* s, engine::Vec2 pos, engine::Vec2 size,
              Text::Alignment align = Text::Alignment::CENTER) {
    engine::Node* n = ui.Add(panel, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size}, false);
    Text* t = n->AddComponent<Text>();
    t->text = s;
    t->fontSize = kSize;
    t->alignment = align;
    return t;
  }
  static float Step(float growth) { return std::round(kSize * growth); }

  static constexpr float kSize = 40;
  uitest::UiWorld ui;
  engine::Node* panel = ui.Add(ui.canvas(), "panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, false);
};

TEST_F(LargeTextTest, EachLabelTakesTheLargestStepItsRoomAllows) {
  Text* roomy = Label("roomy", "Depth", {0, 600}, {600, 120});
  Text* tight = Label("tight", "Depth", {0, 400}, {600, 120});
  Text* full = Label("full", "Depth", {0, 200}, {600, 120});
  // Tall enough for the smaller step only, and for neither.
  tight->node()->GetComponent<engine::RectTransform>()->sizeDelta.y = LargeText::Measure(*tight, Step(LargeText::kSmallGrowth))->y;
  full->node()->GetComponent<engine::RectTransform>()->sizeDelta.y = LargeText::Measure(*full, kSize)->y;
  ASSERT_FALSE(LargeText::Fits(*tight, Step(LargeText::kGrowth)));
  ui.Step();
  LargeText::Apply(panel, true);
  EXPECT_EQ(roomy->fontSize, Step(LargeText::kGrowth));
  EXPECT_EQ(tight->fontSize, Step(LargeText::kSmallGrowth));
  EXPECT_EQ(full->fontSize, kSize);
  LargeText::Apply(panel, false);
  for (Text* t : {roomy, tight, full}) EXPECT_EQ(t->fontSize, kSize) << t->node()->name();
}

// A label's rectangle is often wider than its words: a picture at the far end of the rectangle
// leaves the glyphs room, one over the glyphs does not.
TEST_F(LargeTextTest, OnlyWhatCrossesTheGlyphsKeepsALabelSmall) {
  Text* centred = Label("centred", "Hi", {0, 300}, {900, 120});
  Text* left = Label("left", "Hi", {0, -300}, {900, 120}, Text::Alignment::LEFT);
  ui.Add(panel, "icon_right", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {100, 100}});
  ui.Add(panel, "icon_left", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-430, -300}, {60, 60}});
  ui.Step();
  LargeText::Apply(panel, true);
  EXPECT_EQ(centred->fontSize, Step(LargeText::kGrowth));
  EXPECT_EQ(left->fontSize, kSize);
}

}  // namespace
