#include "engine/ui/Text.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/CanvasDraw.h"
#include "support/BlindRenderer.h"
#include "engine/Template.h"
#include "engine/ui/Font.h"

namespace {

using engine::Node;
using engine::Text;
using uitest::Layout;
using uitest::UiWorld;

// Output 540 x 960: half a pixel per canvas unit.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : ui(540, 960, support::Harness::Backend::OFFSCREEN) {}

  Text* Label(const char* s, Layout l = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200}}) {
    Node* n = ui.Add(ui.canvas(), "label", l, false);
    Text* t = n->AddComponent<Text>();
    t->text = s;
    t->fontSize = 60;
    return t;
  }
  // Columns of the output row band [y0, y1) holding any bright pixel: first and last.
  std::pair<int, int> LitColumns(int y0, int y1) {
    // Both stay -1 when the band is dark, which callers use to tell that nothing was drawn.
    int first = -1, last = -1;
    for (int x = 0; x < 540; ++x)
      for (int y = y0; y < y1; ++y) {
        const engine::Color p = ui.harness().Pixel(x, y);
        if (p.r + p.g + p.b > 1.5f) {
          if (first < 0) first = x;
          last = x;
          // One bright pixel settles the column; the scan goes on with the next x.
          break;
        }
      }
    return {first, last};
  }

  UiWorld ui;
};

TEST_F(TextTest, HouseFontIsFound) {
  EXPECT_FALSE(engine::Font::File(true).empty());
  EXPECT_NE(engine::Font::Get(true, 30), nullptr);
  // One font per size and outline.
  EXPECT_EQ(engine::Font::Get(true, 30), engine::Font::Get(true, 30));
  // A different size or outline must give a different font, or labels would be drawn with the
  // wrong one.
  EXPECT_NE(engine::Font::Get(true, 30), engine::Font::Get(true, 31));
  EXPECT_NE(engine::Font::Get(true, 30), engine::Font::Get(true, 30, 2));
}

TEST_F(TextTest, RasterisesOnlyWhenWhatItShowsChanges) {
  Text* t = Label("Depth 12");
  auto* group = t->node()->AddComponent<engine::CanvasGroup>();
  struct Step {
    const char* what;
    void (*change)(Text*, engine::CanvasGroup*);
    // Running total since the label was made, not the count for this step.
    int renders;
  };
  // The steps build on each other, so their order matters. \"colour\" keeps the alpha of 0.5 set
  // earlier and changes the RGB part, which is what takes the total from 2 to 3; the alpha steps
  // before it leave the total alone.
  const Step steps[] = {
      {"first frame", [](Text*, engine::CanvasGroup*) {}, 1},
      {"nothing changed", [](Text*, engine::CanvasGroup*) {}, 1},
      {"same string assigned again", [](Text* x, engine::CanvasGroup*) { x->text = "Depth 12"; }, 1},
      {"string changed", [](Text* x, engine::CanvasGroup*) { x->text = "Depth 13"; }, 2},
      {"own alpha", [](Text* x, engine::CanvasGroup*) { x->color.a = 0.5f; }, 2},
      {"group fade", [](Text*, engine::CanvasGroup* g) { g->alpha = 0.3f; }, 2},
      {"colour", [](Text* x, engine::CanvasGroup*) { x->color = {1, 0.8f, 0, 0.5f}; }, 3},
      {"moved and scaled", [](Text* x, engine::CanvasGroup*) { x->node()->SetLocalScale({1.2f, 1.2f, 1}); }, 3},
      {"size", [](Text* x, engine::CanvasGroup*) { x->fontSize = 50; }, 4},
      {"outline", [](Text* x, engine::CanvasGroup*) { x->outlineWidth = 3; }, 5},
  };
  for (const Step& s : steps) {
    s.change(t, group);
    // Three frames for each step: a label rasterised again on every frame would show 3 instead of
    // 1 after the first step.
    ui.Step(3);
    EXPECT_EQ(t->renderCount(), s.renders) << s.what;
  }
  // Hidden texts cost nothing.
  group->alpha = 0;
  // A new string would normally cost a raster, so a total still at 5 shows that the hidden label
  // was skipped.
  t->text = "Depth 14";
  ui.Step();
  EXPECT_EQ(t->renderCount(), 5);
}

// A renderer made where a freed one was (a screenshot's offscreen renderer, made and dropped
// per shot, often lands there) holds none of the old one's textures: the label is made again.
TEST_F(TextTest, ANewRendererAtAFreedOnesAddressGetsItsOwnTexture) {
  Text* t = Label("Found 1 / 36");
  ui.Step();
  const int before = t->renderCount();
  alignas(support::BlindRenderer) unsigned char place[sizeof(support::BlindRenderer)];
  for (int i = 0; i < 2; ++i) {
    auto* r = new (place) support::BlindRenderer(540, 960);
    engine::DrawCanvas(ui.world(), *r);
    EXPECT_EQ(t->renderCount(), before + i + 1) << "renderer " << i;
    r->~BlindRenderer();
  }
}

// A window's frame budget: each rasterisation costs 1 ms on the test clock and the budget is
// 2.5 ms, so three changed labels go per frame and the rest wait, showing their last texture.
TEST_F(TextTest, AFrameBudgetSpreadsChangedLabelsOverFramesAndTheWaitingKeepTheirLastLook) {
  // Puts the static budget and clock back however the test ends. The clock also refers to the
  // local variable now, so it must not stay installed after the test.
  struct Restore {
    ~Restore() {
      Text::SetFrameBudgetMs(std::numeric_limits<double>::infinity());
      Text::SetBudgetClock(nullptr);
    }
  } restore;
  double now = 0;
  Text::SetBudgetClock([&now] { return now += 1; });  // 1 ms between the two reads around a raster
  // After two rasters 2 ms are spent, still under 2.5, so a third starts; it brings the total to 3
  // and the fourth label waits.
  Text::SetFrameBudgetMs(2.5);
  std::vector<Text*> labels;
  // Centres run from y 750 down to -750 in steps of 250, so the 200-unit-tall labels do not
  // overlap.
  for (int i = 0; i < 7; ++i)
    labels.push_back(Label("Coins 100", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 750.f - 250.f * i}, {1000, 200}}));
  // Output row of label i's centre: 480 - pos.y / 2.
  auto lit = [&](int i) {
    // Label 0 is at row 480 - 375 = 105 and label 6 at 855. Rows are 125 apart, so bands of 40
    // rows never take in a neighbour.
    const int y = 480 - (375 - 125 * i);
    return LitColumns(y - 20, y + 20).first >= 0;
  };
  auto rendered = [&] {
    int n = 0;
    for (Text* t : labels) n += t->renderCount() > 0;
    return n;
  };
  // The count is a running total over all labels, so the test compares differences.
  const int64_t deferred = Text::TotalDeferredCount();
  ui.Step();
  EXPECT_EQ(rendered(), 3);
  EXPECT_FALSE(lit(3)) << "a label with nothing rasterised yet draws nothing, never a stand-in pattern";
  ui.Step();
  EXPECT_EQ(rendered(), 6);
  ui.Step();
  EXPECT_EQ(rendered(), 7);
  // Four labels wait after the first frame and one after the second.
  EXPECT_EQ(Text::TotalDeferredCount() - deferred, 4 + 1);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(lit(i)) << i;

  // All change at once: three take the new text this frame, the other four still show the old.
  for (Text* t : labels) t->text = "Coins 12,345,678";
  ui.Step();
  int updated = 0;
  // Each label has been rasterised once by now, so a count of 2 marks those that have taken the
  // new text.
  for (Text* t : labels) updated += t->renderCount() == 2;
  EXPECT_EQ(updated, 3);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(lit(i)) << "label " << i << " blinks out while waiting";
  // The four still waiting need two frames: three go in the first and one in the second.
  ui.Step(2);
  for (Text* t : labels) EXPECT_EQ(t->renderCount(), 2);

  // Without a budget (headless, a scene's first frame) every change is made in its frame.
  Text::SetFrameBudgetMs(std::numeric_limits<double>::infinity());
  for (Text* t : labels) t->text = "Coins 1";
  ui.Step();
  for (Text* t : labels) EXPECT_EQ(t->renderCount(), 3);
}

TEST_F(TextTest, WrapsWithinTheRectangleWidth) {
  Text* t = Label("The quick brown fox jumps over the lazy dog",
                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600}});
  ui.Step();
  EXPECT_GE(t->lineCount(), 3);
  // The texture is measured in output pixels, not canvas units.
  EXPECT_LE(t->textureWidth(), 200);  // 400 units = 200 px
  t->node()->GetComponent<engine::RectTransform>()->sizeDelta = {3000, 600};  // wider than the canvas: 1500 px
  ui.Step();
  EXPECT_EQ(t->lineCount(), 1);
  t->text = "two\nlines";
  ui.Step();
  // A line break in the string holds even though the rectangle has room for all of it on one line.
  EXPECT_EQ(t->lineCount(), 2);

  TTF_Font* font = engine::Font::Get(true, 30);
  ASSERT_NE(font, nullptr);
  std::vector<std::string> lines;
  // The long word does not fit into 120 pixels, so it has to be broken inside; with the words on
  // either side that gives at least three lines.
  Text::Wrap(font, "a Supercalifragilisticexpialidocious word", 120, lines);
  ASSERT_GE(lines.size(), 3u);
  for (const auto& l : lines) {
    int w = 0;
    TTF_SizeUTF8(font, l.c_str(), &w, nullptr);
    EXPECT_LE(w, 120) << l;
  }
  // An empty string still gives one line, and the vector's earlier lines are replaced.
  Text::Wrap(font, "", 120, lines);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TextTest, AlignsInsideTheRectangle) {
  // 800 units wide at the centre: pixels 70..470.
  Text* t = Label("Hi", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200}});
  struct Case {
    Text::Alignment align;
    int lo, hi;  // where the glyphs must start / end
  };
  // The text may start or end up to 10 pixels inside the rectangle's edge, but not outside it.
  // LEFT is judged by the first lit column and RIGHT by the last.
  for (const Case c : {Case{Text::Alignment::LEFT, 70, 80}, Case{Text::Alignment::RIGHT, 460, 470}}) {
    t->alignment = c.align;
    ui.Step();
    const auto [first, last] = LitColumns(460, 500);
    if (c.align == Text::Alignment::LEFT) {
      EXPECT_GE(first, c.lo);
      EXPECT_LE(first, c.hi);
    } else {
      EXPECT_GE(last, c.lo);
      EXPECT_LE(last, c.hi);
    }
  }
  t->alignment = Text::Alignment::CENTER;
  ui.Step();
  const auto [first, last] = LitColumns(460, 500);
  // The lit columns should be centred on the middle of the 540-pixel output, within 3 pixels.
  EXPECT_NEAR((first + last) / 2.f, 270.f, 3.f);
}

TEST_F(TextTest, OutlineDrawsAroundTheGlyphs) {
  Text* t = Label("O");
  t->fontSize = 160;
  // Blue against the white glyph lets the two be counted apart: white needs high red and blue, the
  // outline high blue and almost no red. Blended edge pixels may fall in neither count.
  t->outlineColor = {0, 0, 1, 1};
  t->outlineWidth = 8;
  ui.Step();
  int white = 0, blue = 0;
  for (int x = 200; x < 340; ++x)
    for (int y = 430; y < 530; ++y) {
      const engine::Color p = ui.harness().Pixel(x, y);
      white += p.r > 0.9f && p.b > 0.9f;
      blue += p.b > 0.9f && p.r < 0.1f;
    }
  EXPECT_GT(white, 50);
  EXPECT_GT(blue, 50);
}

TEST_F(TextTest, TemplateFieldsSetTheLabel) {
  std::string error;
  auto tpl = engine::Template::Parse(R"({"name": "l", "components": [{"type": "RectTransform", "size": [500, 100]},
      {"type": "Text", "text": "Coins", "fontSize": 48, "color": "#ffcc00", "align": "RIGHT",
       "outline": {"color": "#000000", "width": 3}}]})",
                                     "mem/l", "mem/l", &error);
  ASSERT_TRUE(tpl) << error;
  Node* n = tpl->Instantiate(ui.canvas());
  ASSERT_TRUE(n);
  Text* t = n->GetComponent<Text>();
  EXPECT_EQ(t->text, "Coins");
  EXPECT_EQ(t->fontSize, 48);
  EXPECT_EQ(t->alignment, Text::Alignment::RIGHT);
  EXPECT_EQ(t->outlineWidth, 3);
  EXPECT_EQ(t->color, engine::Color::FromHex("#ffcc00"));
  // The template does not mention this field, so a label loaded this way does not catch taps by
  // default.
  EXPECT_FALSE(t->raycastTarget);

  auto bad = engine::Template::Parse(R"({"name": "l", "components": [{"type": "Text", "align": "MIDDLE"}]})", "mem/b",
                                     "mem/b", &error);
  // An unknown alignment may be refused by Parse or later by Instantiate; both pass, as long as no
  // node comes out.
  if (bad) EXPECT_EQ(bad->Instantiate(ui.canvas()), nullptr);
}

}  // namespace
