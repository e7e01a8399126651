/*
 * Checks how an image shows part of itself, turns grey and takes its fields from a template. Fills
 * are tested first as plain geometry: FillParts writes rectangles in fractions of the image, with
 * y from the top, and returns how many there are. The same fills are then drawn off screen and
 * read back as pixels, which also covers grey drawing and missing sprites. The last tests cover
 * template fields and the registered type names.
 */
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ComponentRegistry.h"
#include "engine/Template.h"

namespace {

using engine::Image;
using engine::Rect;
using uitest::Layout;
using uitest::UiWorld;
using Fill = Image::FillMethod;
using Origin = Image::FillOrigin;

// Capacity of the arrays handed to FillParts, which is told this limit along with the array.
constexpr int kMax = 128;

// True when the point lies in at least one of the n rectangles. Edges count as inside, so a point
// on the seam between two neighbours isn't lost.
bool Covered(const Rect* parts, int n, float fx, float fy) {
  for (int i = 0; i < n; ++i)
    if (fx >= parts[i].x && fx <= parts[i].x + parts[i].w && fy >= parts[i].y && fy <= parts[i].y + parts[i].h)
      return true;
  return false;
}

// The amount is held to 0..1: 1.5 shows the whole image and -1 gives no parts. NONE ignores it. As
// y runs from the top, a quarter from the bottom starts at y = 0.75, and 0.3 from the right starts
// at x = 0.7.
TEST(ImageTest, StraightFillsShowAStripFromTheOrigin) {
  struct Case {
    Fill method;
    Origin origin;
    float amount;
    int parts;
    Rect first;
  };
  const Case cases[] = {
      {Fill::NONE, Origin::BOTTOM, 0.3f, 1, {0, 0, 1, 1}},
      {Fill::HORIZONTAL, Origin::LEFT, 0.3f, 1, {0, 0, 0.3f, 1}},
      {Fill::HORIZONTAL, Origin::RIGHT, 0.3f, 1, {0.7f, 0, 0.3f, 1}},
      {Fill::VERTICAL, Origin::BOTTOM, 0.25f, 1, {0, 0.75f, 1, 0.25f}},
      {Fill::VERTICAL, Origin::TOP, 0.25f, 1, {0, 0, 1, 0.25f}},
      {Fill::HORIZONTAL, Origin::LEFT, 1.5f, 1, {0, 0, 1, 1}},
      {Fill::VERTICAL, Origin::BOTTOM, 0.f, 0, {}},
      {Fill::RADIAL360, Origin::BOTTOM, -1.f, 0, {}},
  };
  for (const Case& c : cases) {
    Image img;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillAmount = c.amount;
    Rect parts[kMax];
    const int n = img.FillParts(200, 200, parts, kMax);
    ASSERT_EQ(n, c.parts) << int(c.method) << " " << c.amount;
    // With no parts the array holds nothing to compare.
    if (n == 0) continue;
    EXPECT_NEAR(parts[0].x, c.first.x, 1e-5f);
    EXPECT_NEAR(parts[0].y, c.first.y, 1e-5f);
    EXPECT_NEAR(parts[0].w, c.first.w, 1e-5f);
    EXPECT_NEAR(parts[0].h, c.first.h, 1e-5f);
  }
}

// Sweep angle of a point of the image (fractions, y from the top) from the origin's direction.
float SweepDegrees(Origin o, bool clockwise, float fx, float fy) {
  const float x = fx - 0.5f, y = 0.5f - fy;  // y up
  // Directions as atan2 gives them: right is 0, top 90, left 180 and bottom -90.
  const float start = o == Origin::BOTTOM ? -90.f : o == Origin::RIGHT ? 0.f : o == Origin::TOP ? 90.f : 180.f;
  float a = std::atan2(y, x) / engine::kDegToRad - start;  // counter-clockwise from the origin
  // Example: from TOP, the middle of the right edge has atan2 0, and 0 - 90 = -90. Clockwise turns
  // that into 90, a quarter of the way round. The loops then bring the result into 0..360, with
  // 360 itself excluded.
  if (clockwise) a = -a;
  while (a < 0) a += 360.f;
  while (a >= 360.f) a -= 360.f;
  return a;
}

// Compares the parts with an angle worked out on its own for a grid of 40 x 40 points: a point
// must be covered exactly when its sweep angle is below the fill's end angle. Shapes that aren't
// square are included because angles must hold in pixels, not in fractions.
TEST(ImageTest, RadialFillCoversTheSweptSector) {
  struct Case {
    Origin origin;
    bool clockwise;
    float amount;
    float w, h;  // pixels
  };
  const Case cases[] = {
      {Origin::BOTTOM, true, 0.1f, 200, 200},  {Origin::BOTTOM, true, 0.5f, 200, 200},
      {Origin::TOP, true, 0.3f, 200, 200},     {Origin::TOP, false, 0.3f, 200, 200},
      {Origin::RIGHT, false, 0.625f, 300, 150}, {Origin::LEFT, true, 0.9f, 120, 240},
      {Origin::TOP, true, 0.99f, 200, 200},
  };
  for (const Case& c : cases) {
    Image img;
    img.fillMethod = Fill::RADIAL360;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    Rect parts[kMax];
    const int n = img.FillParts(c.w, c.h, parts, kMax);
    ASSERT_GT(n, 0);
    int wrong = 0, samples = 0;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        // Samples the middle of each grid cell, so no point falls on the image's border.
        const float fx = (i + 0.5f) / 40, fy = (j + 0.5f) / 40;
        // The sweep in the image's true proportions.
        const float a = SweepDegrees(c.origin, c.clockwise, 0.5f + (fx - 0.5f) * c.w / c.h, fy);
        // An amount of 0.625 ends at 225 degrees.
        const float edge = c.amount * 360.f;
        // The parts are upright rectangles and can only follow a slanted ray in steps, so points
        // within 4 degrees of the end ray aren't judged. Those within 1 degree of the starting ray
        // could come out as either 0 or 360.
        if (std::abs(a - edge) < 4.f || a < 1.f || a > 359.f) continue;  // on a boundary ray
        ++samples;
        // Adds 1 when being covered and being inside the sector disagree.
        wrong += Covered(parts, n, fx, fy) != (a < edge);
      }
    EXPECT_EQ(wrong, 0) << "origin " << int(c.origin) << " cw " << c.clockwise << " fill " << c.amount << " of "
                        << samples;
  }
}

// Needs a renderer that really produces pixels. The 1080 x 1920 canvas is drawn at a tenth of its
// size, so the 800-unit square becomes 80 pixels wide.
class ImagePixelsTest : public ::testing::Test {
 protected:
  ImagePixelsTest() : ui(108, 192, support::Harness::Backend::OFFSCREEN) {}  // 0.1 px per unit

  Image* Square(engine::Color c) {
    auto* img = ui.Add(ui.canvas(), "sq", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 800}})
                    ->GetComponent<Image>();
    img->color = c;
    return img;
  }
  // Strict enough to tell the full red square from both the background and a blend. Pixel rows
  // count from the top.
  bool Red(int x, int y) {
    const engine::Color p = ui.harness().Pixel(x, y);
    return p.r > 0.9f && p.g < 0.1f;
  }

  UiWorld ui;
};

TEST_F(ImagePixelsTest, FillsDrawOnlyTheirPart) {
  // The square covers pixels 14..94 by 56..136; centre (54, 96).
  Image* img = Square({1, 0, 0, 1});
  ui.Step();
  EXPECT_TRUE(Red(20, 60) && Red(88, 130) && Red(54, 96));
  EXPECT_FALSE(Red(10, 96));

  img->fillMethod = Fill::HORIZONTAL;
  img->fillAmount = 0.5f;
  // The origin is left at its default and the strip starts at the left: half of 14..94 ends at x =
  // 54, so 20 is drawn and 88 isn't.
  ui.Step();
  EXPECT_TRUE(Red(20, 96));
  EXPECT_FALSE(Red(88, 96));

  img->fillMethod = Fill::RADIAL360;
  img->fillOrigin = Origin::TOP;
  img->fillAmount = 0.25f;  // clockwise from 12 to 3 o'clock: the top-right quarter
  ui.Step();
  EXPECT_TRUE(Red(80, 70));
  EXPECT_FALSE(Red(28, 70));
  EXPECT_FALSE(Red(80, 122));
  EXPECT_FALSE(Red(28, 122));

  img->fillAmount = 0.625f;  // and on to half past seven
  ui.Step();
  EXPECT_TRUE(Red(80, 70) && Red(80, 122) && Red(50, 130));
  // From the centre this is 15 left and 30 down, about 207 degrees clockwise from the top and so
  // before 225. The next point, 34 left and 4 down, is at about 263.
  EXPECT_TRUE(Red(39, 126));   // just past six, before the 7:30 ray
  EXPECT_FALSE(Red(20, 100));  // past 7:30
  EXPECT_FALSE(Red(28, 70));
}

TEST_F(ImagePixelsTest, GreyDrawsDesaturated) {
  Image* img = Square({1, 0, 0, 1});
  img->grey = true;
  ui.Step();
  const engine::Color p = ui.harness().Pixel(54, 96);
  // Rules out the black background, whose channels would be equal as well.
  EXPECT_GT(p.r, 0.1f);
  EXPECT_NEAR(p.r, p.g, 0.02f);
  EXPECT_NEAR(p.g, p.b, 0.02f);

  // The first half greys a plain tint; this half greys a sprite's own colours under a white tint.
  img->sprite = engine::Sprites::Get("art/ui/btn_orange");
  ASSERT_TRUE(img->sprite);
  img->color = engine::Color::White();
  img->grey = false;
  ui.Step();
  const engine::Color orange = ui.harness().Pixel(54, 96);
  // Shows that the sprite has a clear colour of its own, so the equal channels below come from the
  // grey flag.
  EXPECT_GT(orange.r - orange.b, 0.2f);
  img->grey = true;
  ui.Step();
  const engine::Color grey = ui.harness().Pixel(54, 96);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, grey.b, 0.02f);
}

TEST_F(ImagePixelsTest, MissingSpriteFromATemplateDrawsThePlaceholder) {
  std::string error;
  auto t = engine::Template::Parse(R"({"name": "icon", "components": [
      {"type": "RectTransform", "size": [800, 800]}, {"type": "Image", "sprite": "art/none/such"}]})",
                                   "mem/icon", "mem/icon", &error);
  ASSERT_TRUE(t) << error;
  // A sprite that can't be found must not make instantiation fail.
  ASSERT_TRUE(t->Instantiate(ui.canvas()));
  ui.Step();
  // Not the black background: something visible is there.
  const engine::Color p = ui.harness().Pixel(54, 96);
  EXPECT_GT(p.r + p.g + p.b, 0.3f);
}

}  // namespace

namespace {

// Enum fields are given by name, and the values are chosen so that several fields are covered by
// one template.
TEST(ImageTest, TemplateFieldsSetTheImage) {
  UiWorld ui;
  std::string error;
  auto t = engine::Template::Parse(R"({"name": "gauge", "components": [{"type": "RectTransform", "size": [300, 40]},
      {"type": "Image", "sprite": "art/ui/gauge_fill", "color": "#ff000080", "raycastTarget": false, "grey": true,
       "fill": 0.4, "fillMethod": "RADIAL360", "fillOrigin": "TOP", "fillClockwise": false, "preserveAspect": true}]})",
                                   "mem/gauge", "mem/gauge", &error);
  ASSERT_TRUE(t) << error;
  engine::Node* n = t->Instantiate(ui.canvas());
  ASSERT_TRUE(n);
  const Image* img = n->GetComponent<Image>();
  EXPECT_EQ(img->sprite, engine::Sprites::Get("art/ui/gauge_fill"));
  EXPECT_EQ(img->color, engine::Color::FromHex("#ff000080"));
  EXPECT_FALSE(img->raycastTarget);
  EXPECT_TRUE(img->grey);
  EXPECT_FLOAT_EQ(img->fillAmount, 0.4f);
  EXPECT_EQ(img->fillMethod, Fill::RADIAL360);
  EXPECT_EQ(img->fillOrigin, Origin::TOP);
  EXPECT_FALSE(img->fillClockwise);
  EXPECT_TRUE(img->preserveAspect);

  auto bad = engine::Template::Parse(R"({"name": "x", "components": [{"type": "Image", "fillMethod": "SPIRAL"}]})",
                                     "mem/x", "mem/x", &error);
  // An unknown fill method may be refused at either stage: by Parse, which then returns nothing,
  // or by Instantiate.
  if (bad) EXPECT_EQ(bad->Instantiate(ui.canvas()), nullptr);
}

TEST(ImageTest, UiTypesAreBuiltIns) {
  // Registers the types itself, since no UiWorld is set up here.
  engine::ComponentRegistry::RegisterBuiltins();
  for (const char* type : {"RectTransform", "Canvas", "Image", "Text", "Button", "CanvasGroup"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(type)) << type;
}

}  // namespace
