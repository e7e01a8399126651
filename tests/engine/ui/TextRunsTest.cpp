/*
 * Checks how a line that mixes Latin and Chinese is split into runs by font, then measured,
 * rendered and wrapped. The first two tests call TextRuns and Text::Wrap directly with the two
 * fonts that SetUp loads. The last one draws labels through the whole UI and compares the pixels,
 * so it also covers the path from a Text component to the screen.
 */
#include "engine/ui/TextRuns.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace {

using engine::Font;
using engine::TextRuns;

class TextRunsTest : public ::testing::Test {
 protected:
  // The pixel test reads back what was drawn, hence the offscreen backend.
  TextRunsTest() : ui(540, 960, support::Harness::Backend::OFFSCREEN) {}
  void SetUp() override {
    primary = Font::Get(true, 30);
    ASSERT_NE(primary, nullptr);
    ASSERT_FALSE(Font::FallbackFile().empty()) << "scripts/setup installs fonts-wqy-microhei";
    cjk = Font::FallbackFor(primary);
    ASSERT_NE(cjk, nullptr);
  }
  // Bright pixels of the label's band, as one bit per pixel.
  std::vector<bool> Lit(const char* s) {
    engine::Node* n = ui.Add(ui.canvas(), "label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200}}, false);
    auto* t = n->AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = 80;
    ui.Step();
    std::vector<bool> bits;
    // Row by row, 240 columns to a row, so a bit's index modulo 240 is its column. The band is
    // centred on the label, at pixel (270, 480).
    for (int y = 440; y < 520; ++y)
      for (int x = 150; x < 390; ++x) bits.push_back(ui.harness().Pixel(x, y).r > 0.5f);
    // The label must be gone before the next call, or its pixels would mix with the next string's.
    engine::Node::Destroy(n);
    ui.Step();
    return bits;
  }

  uitest::UiWorld ui;
  TTF_Font* primary = nullptr;
  TTF_Font* cjk = nullptr;
};

TEST_F(TextRunsTest, CharactersTheHouseFontLacksGoToTheFallback) {
  EXPECT_FALSE(TTF_GlyphIsProvided32(primary, 0x6DF1));  // 深
  struct Case {
    const char* text;
    std::vector<std::pair<bool, std::string>> runs;  // (fallback?, text)
  } cases[] = {
      {"Depth", {{false, "Depth"}}},
      {"深度", {{true, "深度"}}},
      {"深度 12m", {{true, "深度"}, {false, " 12m"}}},
      {"+$0.99 现金", {{false, "+$0.99 "}, {true, "现金"}}},
      {"Loading video…", {{false, "Loading video…"}}},  // the ellipsis is in the house font
  };
  // Shared by all cases: Split has to replace what the vector held, or the size check fails from
  // the second case on.
  std::vector<TextRuns::Run> runs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextRuns::Split(primary, cjk, c.text, runs);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].font, c.runs[i].first ? cjk : primary) << i;
      EXPECT_EQ(runs[i].text, c.runs[i].second) << i;
    }
    // A fallback is needed unless the whole text is a single run in the primary font.
    EXPECT_EQ(TextRuns::NeedsFallback(primary, c.text), c.runs.size() > 1 || c.runs[0].first);
  }
  // With no fallback font there is nothing to switch to, so the text stays one run.
  TextRuns::Split(primary, nullptr, "深度 12m", runs);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TextRunsTest, MixedLinesMeasureEachRunInItsOwnFont) {
  int cjk_w = 0, latin_w = 0;
  TTF_SizeUTF8(cjk, "深度", &cjk_w, nullptr);
  TTF_SizeUTF8(primary, " 12m", &latin_w, nullptr);
  // The space belongs to the Latin run, so it is measured in the primary font.
  EXPECT_EQ(TextRuns::Width(primary, "深度 12m"), cjk_w + latin_w);
  SDL_Surface* line = TextRuns::Render(primary, nullptr, 0, "深度 12m", {255, 255, 255, 255}, {});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->w, cjk_w + latin_w);
  EXPECT_GE(line->h, TTF_FontHeight(primary));
  SDL_FreeSurface(line);
  // Chinese wraps between characters: no line of a long sentence is wider than asked.
  std::vector<std::string> lines;
  // The sentence has no spaces, so breaking at spaces alone would leave it on one line.
  engine::Text::Wrap(primary, "观看视频即可将其存入现金余额", 150, lines);
  EXPECT_GE(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(TextRuns::Width(primary, l), 150) << l;
}

TEST_F(TextRunsTest, ChineseShowsItsGlyphsNotBoxes) {
  // Boxes would look alike for every character; real glyphs differ.
  const auto a = Lit("深深"), b = Lit("深度"), none = Lit("");
  EXPECT_NE(a, none);
  EXPECT_NE(a, b);
  // The first character is the same in both.
  size_t same_left = 0, lit_left = 0;
  // The pair is centred on column 120 of the band, so the columns below 120 hold the first
  // character.
  for (size_t i = 0; i < a.size(); ++i)
    if (i % 240 < 120 && a[i]) ++lit_left, same_left += a[i] == b[i];
  // Without enough lit pixels the ratio below would prove nothing: 0 of 0 passes.
  EXPECT_GT(lit_left, 50u);
  EXPECT_GE(same_left, lit_left * 95 / 100);
}

}  // namespace
