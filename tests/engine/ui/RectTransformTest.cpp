#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/Template.h"
#include "UiFixture.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using uitest::Layout;
using uitest::UiWorld;

void ExpectRect(const Rect& want, const Rect& got, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.w, want.w, 0.01f) << what;
  EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

struct Anchored {
  const char* name;
  Layout layout;
  // Expected canvas rectangle as a function of the canvas height.
  Rect (*expect)(float h);
};

const Anchored kBars[] = {
    {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}}, [](float) { return Rect{0, 0, 1080, 200}; }},
    {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150}}, [](float h) { return Rect{0, h - 150, 1080, 150}; }},
    {"centred panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 600}},
     [](float h) { return Rect{140, h / 2 - 300, 800, 600}; }},
    {"top-right corner button", {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 100}},
     [](float) { return Rect{960, 30, 100, 100}; }},
    {"left column, stretched", {{0, 0}, {0, 1}, {0, 0.5f}, {40, 0}, {120, -400}},
     [](float h) { return Rect{40, 200, 120, h - 400}; }},
};

TEST(RectTransformTest, BarsKeepToTheirEdgesAtEveryAspect) {
  struct Screen {
    int w, h;
    float canvas_h;
  };
  for (const Screen s : {Screen{540, 960, 1920}, Screen{1080, 2520, 2520}, Screen{720, 1680, 2520}}) {
    UiWorld ui(s.w, s.h);
    for (const Anchored& a : kBars) ui.Add(ui.canvas(), a.name, a.layout);
    ui.Step();
    EXPECT_FLOAT_EQ(engine::Canvas::Size().y, s.canvas_h);
    for (const Anchored& a : kBars)
      ExpectRect(a.expect(s.canvas_h), ui.canvas()->Find(a.name)->GetComponent<RectTransform>()->WorldRect(), a.name);
  }
}

// Wider than 9:16 (3:4 here: a 1080 x 1440 canvas) the screen is laid out 1920 tall, and as wide
// as the aspect makes it (1440), then shrunk by 0.75: every rectangle is its 1440 x 1920 layout
// times 0.75, and taps still land on what is drawn.
TEST(RectTransformTest, AWideOutputShrinksTheWholeLayoutEvenly) {
  UiWorld ui(720, 960);
  for (const Anchored& a : kBars) ui.Add(ui.canvas(), a.name, a.layout);
  int clicks = 0;
  engine::Node* corner = ui.canvas()->Find("top-right corner button");
  corner->AddComponent<engine::Button>()->onClick.AddListener([&clicks] { ++clicks; });
  ui.Step();
  EXPECT_FLOAT_EQ(engine::Canvas::Size().y, 1440);
  EXPECT_FLOAT_EQ(engine::Canvas::LayoutScale(), 0.75f);
  const Rect laid_out[] = {{0, 0, 1440, 200}, {0, 1770, 1440, 150}, {320, 660, 800, 600}, {1320, 30, 100, 100},
                           {40, 200, 120, 1520}};
  for (size_t i = 0; i < std::size(kBars); ++i) {
    const Rect& r = laid_out[i];
    ExpectRect({r.x * 0.75f, r.y * 0.75f, r.w * 0.75f, r.h * 0.75f},
               ui.canvas()->Find(kBars[i].name)->GetComponent<RectTransform>()->WorldRect(), kBars[i].name);
  }
  ui.Tap({1062, 1414});  // inside the shrunk button, outside where the unshrunk one would be
  EXPECT_EQ(clicks, 1);
  // Phone shapes are laid out as they are.
  ui.harness().nullRenderer()->SetOutputSize(540, 1170);
  ui.Step();
  EXPECT_FLOAT_EQ(engine::Canvas::LayoutScale(), 1.f);
  ExpectRect(kBars[3].expect(2340), corner->GetComponent<RectTransform>()->WorldRect(), kBars[3].name);
}

TEST(RectTransformTest, ResizingTheOutputKeepsAnchoredPositions) {
  UiWorld ui(540, 960);
  for (const Anchored& a : kBars) ui.Add(ui.canvas(), a.name, a.layout);
  ui.Step();
  ui.harness().nullRenderer()->SetOutputSize(540, 1260);  // 9:16 -> 9:21
  ui.Step();
  for (const Anchored& a : kBars) {
    auto* rt = ui.canvas()->Find(a.name)->GetComponent<RectTransform>();
    ExpectRect(a.expect(2520), rt->WorldRect(), a.name);
    EXPECT_EQ(rt->anchoredPosition(), a.layout.pos) << a.name;
  }
}

TEST(RectTransformTest, ChildKeepsToTheEdgeOfAParentThatChangesWidth) {
  UiWorld ui(540, 960);
  engine::Node* panel = ui.Add(ui.canvas(), "panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-300, 0}, {400, 200}});
  engine::Node* close = ui.Add(panel, "close", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {60, 60}});
  ui.Step();
  ExpectRect({570, 870, 60, 60}, close->GetComponent<RectTransform>()->WorldRect(), "before");
  panel->GetComponent<RectTransform>()->sizeDelta = {600, 300};
  ui.Step();
  ExpectRect({770, 820, 60, 60}, close->GetComponent<RectTransform>()->WorldRect(), "after");
  EXPECT_EQ(close->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-10, -10}));
}

TEST(RectTransformTest, NestedAnchorsAndPivotsCompose) {
  UiWorld ui(540, 960);  // canvas 1080 x 1920
  // Stretched with margins, pivot bottom-left: 980 x 1720 from (50, 100) up.
  engine::Node* panel = ui.Add(ui.canvas(), "panel", {{0, 0}, {1, 1}, {0, 0}, {50, 100}, {-100, -200}});
  // Hung from the panel's bottom-right corner.
  engine::Node* corner = ui.Add(panel, "corner", {{1, 0}, {1, 0}, {1, 0}, {-10, 20}, {200, 100}});
  // Top-left pivot on the corner's centre.
  engine::Node* dot = ui.Add(corner, "dot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {50, 50}});
  // A plain node passes its parent's rectangle through.
  engine::Node* plain = corner->CreateChild("plain");
  engine::Node* fill = ui.Add(plain, "fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

  ExpectRect({50, 100, 980, 1720}, panel->GetComponent<RectTransform>()->WorldRect(), "panel");
  ExpectRect({820, 1700, 200, 100}, corner->GetComponent<RectTransform>()->WorldRect(), "corner");
  ExpectRect({920, 1750, 50, 50}, dot->GetComponent<RectTransform>()->WorldRect(), "dot");
  ExpectRect({820, 1700, 200, 100}, fill->GetComponent<RectTransform>()->WorldRect(), "fill");

  // Scale and rotation of a parent carry into the canvas rectangle.
  corner->SetLocalScale({2, 2, 1});
  ExpectRect({820, 1700, 100, 100}, dot->GetComponent<RectTransform>()->WorldRect(), "scaled dot");
  corner->SetLocalScale({1, 1, 1});
  corner->SetLocalEulerAngles({0, 0, 90});
  // A quarter turn about the corner's pivot (its bottom-right, at 1020, 1800): the 200 x 100
  // box now stands 100 wide and 200 tall, left of the pivot and below it.
  ExpectRect({920, 1800, 100, 200}, corner->GetComponent<RectTransform>()->WorldRect(), "rotated corner");
}

TEST(RectTransformTest, LocalPositionAndAnchoredPositionMoveTogether) {
  UiWorld ui(540, 960);
  engine::Node* n = ui.Add(ui.canvas(), "n", {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 100}});
  auto* rt = n->GetComponent<RectTransform>();
  // Relative to the canvas centre.
  EXPECT_EQ(n->localPosition(), (engine::Vec3{-530, 950, 0}));
  n->SetLocalPosition({-525, 950, 0});
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{15, -10}));
  // The world position under the canvas is the canvas position, y up from the bottom.
  EXPECT_EQ(n->position(), (engine::Vec3{15, 1910, 0}));
  rt->SetAnchoredPosition({0, 0});
  EXPECT_EQ(n->localPosition(), (engine::Vec3{-540, 960, 0}));
  EXPECT_EQ(rt->rect(), (Rect{0, -100, 100, 100}));
}

TEST(RectTransformTest, TemplateFieldsSetTheLayout) {
  UiWorld ui(540, 960);
  std::string error;
  auto t = engine::Template::Parse(R"({"name": "bar", "components": [{"type": "RectTransform",
      "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -40], "size": [-20, 120]}]})",
                                   "mem/bar", "mem/bar", &error);
  ASSERT_TRUE(t) << error;
  engine::Node* bar = t->Instantiate(ui.canvas());
  ASSERT_TRUE(bar);
  ui.Step();
  auto* rt = bar->GetComponent<RectTransform>();
  ExpectRect({10, 40, 1060, 120}, rt->WorldRect(), "bar");
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{0, -40}));
  EXPECT_EQ(rt->ParentSize(), (Vec2{1080, 1920}));

  auto corner = engine::Template::Parse(R"({"name": "corner", "components": [{"type": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "pos": [30, 50], "size": [100, 80]}]})",
                                        "mem/corner", "mem/corner", &error);
  ASSERT_TRUE(corner) << error;
  engine::Node* c = corner->Instantiate(ui.canvas());
  ui.Step();
  ExpectRect({30, 1920 - 130, 100, 80}, c->GetComponent<RectTransform>()->WorldRect(), "corner");
}

}  // namespace
