#include "engine/ui/GlyphWarmer.h"

#include <gtest/gtest.h>

#include <set>

#include "UiFixture.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/ui/Font.h"

namespace {

using engine::Font;
using engine::GlyphWarmer;
using engine::Text;

// Output 540 x 960 (half a pixel per canvas unit), drawing, with no font open yet.
class GlyphWarmerTest : public ::testing::Test {
 protected:
  GlyphWarmerTest() : ui(540, 960, support::Harness::Backend::OFFSCREEN) { Font::CloseAll(); }
  ~GlyphWarmerTest() override { Font::CloseAll(); }
  uitest::UiWorld ui;
};

TEST_F(GlyphWarmerTest, AScreensLabelsLaterFindTheirFontsOpenAndTheirGlyphsDrawn) {
  std::string error;
  // Labels with and without outlines, in both weights, one in a template the panel names.
  ASSERT_TRUE(engine::Resources::AddTemplate("glyphtest/badge", R"({"name": "badge", "components": [
      {"type": "RectTransform", "size": [400, 100]}, {"type": "Text", "text": "Zq!", "fontSize": 30}]})", &error))
      << error;
  ASSERT_TRUE(engine::Resources::AddTemplate("glyphtest/panel", R"({"name": "panel", "components": [
      {"type": "RectTransform", "size": [1000, 1000]}], "children": [
      {"name": "title", "components": [{"type": "RectTransform", "size": [1000, 200]},
        {"type": "Text", "text": "DIG RESULTS", "fontSize": 80, "outline": "#000000"}]},
      {"name": "hint", "components": [{"type": "RectTransform", "size": [1000, 200]},
        {"type": "Text", "text": "Claim", "fontSize": 40, "bold": false, "outline": {"color": "#203040", "width": 3}}]},
      {"name": "badge", "template": "glyphtest/badge"}]})", &error))
      << error;
  const auto panel = engine::Resources::LoadTemplate("glyphtest/panel");
  ASSERT_NE(panel, nullptr);
  GlyphWarmer warmer;
  warmer.Add(*panel);
  EXPECT_FALSE(warmer.done());
  int slices = 0;
  while (!warmer.Run(1e9)) ++slices;
  EXPECT_EQ(slices, 0) << "a slice long enough does it all";
  const int64_t opened = Font::OpenCount(), drawn = Font::FirstDrawnCount();
  ASSERT_GT(opened, 0);

  ASSERT_NE(panel->Instantiate(ui.canvas()), nullptr);
  // A counter set from code: digits and signs are warmed for every label's font.
  ui.canvas()->Find("panel/title")->GetComponent<Text>()->text = "+1,250";
  const int64_t renders = Text::TotalRenderCount();
  ui.Step(2);
  EXPECT_EQ(Text::TotalRenderCount() - renders, 3) << "every label was rasterised";
  EXPECT_EQ(Font::OpenCount(), opened) << "no font opened when the panel showed";
  EXPECT_EQ(Font::FirstDrawnCount(), drawn) << "no glyph drawn for the first time when the panel showed";
}

TEST_F(GlyphWarmerTest, ASliceEndsOnceItsTimeIsUpAndTheRestWaitsForTheNext) {
  GlyphWarmer warmer;
  double now = 0;
  warmer.SetClock([&now] { return now += 3; });
  const std::string letters = "abcdefghijklnopqrstuvwyz";
  warmer.Add(true, 60, 0, letters, 0.5f);
  const std::string both = letters + GlyphWarmer::kCommon;
  const size_t all = std::set<char>(both.begin(), both.end()).size();
  const int64_t before = Font::FirstDrawnCount();
  EXPECT_FALSE(warmer.Run(0)) << "one chunk goes however short the slice";
  EXPECT_EQ(Font::FirstDrawnCount() - before, int64_t(GlyphWarmer::kChunk));
  // 3 ms a look at the clock: a 5 ms slice has room for a second chunk, not a third.
  EXPECT_FALSE(warmer.Run(5));
  EXPECT_EQ(Font::FirstDrawnCount() - before, int64_t(3 * GlyphWarmer::kChunk));
  EXPECT_TRUE(warmer.Run(1000));
  EXPECT_EQ(Font::FirstDrawnCount() - before, int64_t(all));
  EXPECT_TRUE(warmer.done());
  // What is drawn stays drawn: the same label again costs nothing.
  warmer.Add(true, 60, 0, letters, 0.5f);
  EXPECT_TRUE(warmer.Run(0));
  EXPECT_EQ(Font::FirstDrawnCount() - before, int64_t(all));
}

}  // namespace
