/*
 * Checks how SpriteRenderer components show up on screen by reading single pixels back from an
 * offscreen render. The fixture builds a world with one camera that clears to black; a test adds
 * sprite nodes, sets their fields or transforms, calls Step() to draw a frame and then samples
 * colours at hand-worked positions. Changes to a node or component reach the pixels only at the
 * next Step(), so samples must follow it. Size defaults and the missing-sprite flag are read
 * straight from the component, without a frame.
 */
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "support/Harness.h"

namespace engine {
namespace {

using support::Harness;

// 540x960 output, camera of half-height 4.8: exactly 100 px per world unit, so a 100 px
// fixture sprite at the origin covers output pixels 220..319 x 430..529.
class SpriteRendererTest : public ::testing::Test {
 protected:
  // The sprite roots come first, since members are built in declaration order: the fixtures are in
  // place before the harness exists and stay until after it is destroyed.
  SpriteRendererTest() : roots_({DELVORA_TEST_FIXTURES}), h_(Options()) {
    Node* cam = h_.world().CreateRoot("Camera");
    camera_ = cam->AddComponent<Camera>();
    camera_->orthographicSize = 4.8f;
    camera_->backgroundColor = Color::Black();
  }
  static Harness::Options Options() {
    Harness::Options o;
    o.backend = Harness::Backend::OFFSCREEN;
    return o;
  }
  SpriteRenderer* Add(const char* name, const char* sprite, Vec3 pos = {}, int order = 0) {
    Node* n = h_.world().CreateRoot(name);
    n->SetLocalPosition(pos);
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprite);
    sr->sortingOrder = order;
    return sr;
  }
  // Pixel at (x, y) relative to the top-left of the sprite drawn at the origin.
  Color At(int x, int y) { return h_.Pixel(220 + x, 430 + y); }

  support::ScopedRoots roots_;
  Harness h_;
  Camera* camera_ = nullptr;
};

void ExpectColor(Color got, Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 0.02f) << what;
  EXPECT_NEAR(got.g, want.g, 0.02f) << what;
  EXPECT_NEAR(got.b, want.b, 0.02f) << what;
}

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kBlack{0, 0, 0, 1};

// Red is added first, so hierarchy order alone would put blue on top; only the sorting order can
// make red win.
TEST_F(SpriteRendererTest, HigherSortingOrderDrawsOnTopWhateverTheHierarchy) {
  Add("Red", "sprites/red", {}, 2);
  Add("Blue", "sprites/blue", {}, 1);
  h_.Step();
  ExpectColor(At(50, 50), kRed, "order 2 over order 1");
}

TEST_F(SpriteRendererTest, EqualOrderKeepsHierarchyOrder) {
  SpriteRenderer* red = Add("Red", "sprites/red");
  Add("Blue", "sprites/blue");
  // A child comes after its parent and before the parent's next sibling.
  Node* child = red->node()->CreateChild("Child");
  child->AddComponent<SpriteRenderer>()->SetSprite("sprites/quadrants");
  child->SetLocalPosition({2, 0, 0});
  h_.Step();
  ExpectColor(At(50, 50), kBlue, "later sibling on top");
  // The child is centred 2 units, or 200 px, to the right, clear of both squares. Its left edge is
  // at 420, and 25 px further in lies the red top-left quadrant.
  ExpectColor(h_.Pixel(220 + 200 + 25, 430 + 25), kRed, "child drawn");
}

// World y points up and pixel y down, so (1, -1) moves the square 100 px right and 100 px down,
// from corner (220, 430) to (320, 530).
TEST_F(SpriteRendererTest, SpriteFillsItsNaturalSizeAtTheNodePosition) {
  Add("Red", "sprites/red", {1, -1, 0});
  h_.Step();
  ExpectColor(h_.Pixel(320 + 3, 530 + 3), kRed, "inside the corner");
  ExpectColor(h_.Pixel(320 + 97, 530 + 97), kRed, "inside the far corner");
  ExpectColor(h_.Pixel(320 - 3, 530 + 50), kBlack, "left of it");
  ExpectColor(h_.Pixel(320 + 103, 530 + 50), kBlack, "right of it");
}

TEST_F(SpriteRendererTest, ColourTintsAndFades) {
  struct Case {
    Color tint;
    Color want;
  } cases[] = {
      {{1, 0, 0, 1}, kRed},
      {{0, 1, 1, 1}, {0, 1, 1, 1}},
      {{1, 1, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
  };
  SpriteRenderer* sr = Add("White", "sprites/white");
  for (const Case& c : cases) {
    sr->color = c.tint;
    h_.Step();
    ExpectColor(At(50, 50), c.want, "tint");
  }
  sr->color = {1, 1, 1, 0};
  h_.Step();
  ExpectColor(At(50, 50), kBlack, "fully transparent");
}

TEST_F(SpriteRendererTest, FlipsAndMirrorsMoveTheQuadrants) {
  struct Case {
    bool flip_x, flip_y;
    float scale_x;
    Color top_left, top_right, bottom_left;
  } cases[] = {
      {false, false, 1, kRed, kGreen, kBlue},
      {true, false, 1, kGreen, kRed, kYellow},
      {false, true, 1, kBlue, kYellow, kRed},
      {true, true, 1, kYellow, kBlue, kGreen},
      {false, false, -1, kGreen, kRed, kYellow},  // a mirrored node draws flipped
      {true, false, -1, kRed, kGreen, kBlue},
  };
  SpriteRenderer* sr = Add("Q", "sprites/quadrants");
  for (const Case& c : cases) {
    sr->flipX = c.flip_x;
    sr->flipY = c.flip_y;
    // A scale of -1 mirrors about the node's centre, which sits at the origin, so the square
    // covers the same pixels and At() still applies. Together with flipX the two cancel out.
    sr->node()->SetLocalScale({c.scale_x, 1, 1});
    h_.Step();
    ExpectColor(At(25, 25), c.top_left, "top left");
    ExpectColor(At(75, 25), c.top_right, "top right");
    ExpectColor(At(25, 75), c.bottom_left, "bottom left");
  }
}

TEST_F(SpriteRendererTest, RotationIsCounterClockwiseInTheWorld) {
  SpriteRenderer* sr = Add("Q", "sprites/quadrants");
  sr->node()->SetLocalEulerAngles({0, 0, 90});
  h_.Step();
  // A quarter turn to the left carries the top-left quadrant to the bottom-left.
  ExpectColor(At(25, 75), kRed, "top-left went to bottom-left");
  ExpectColor(At(25, 25), kGreen, "top-right went to top-left");
}

TEST_F(SpriteRendererTest, GreyDrawsTheLuminance) {
  SpriteRenderer* sr = Add("Red", "sprites/red");
  sr->grey = true;
  h_.Step();
  const Color c = At(50, 50);
  EXPECT_NEAR(c.r, c.g, 0.01f);
  EXPECT_NEAR(c.g, c.b, 0.01f);
  // Pure red keeps only the red weight of the luminance, 77/256 or about 0.30; a plain average of
  // the channels would give 0.33, just outside the tolerance.
  EXPECT_NEAR(c.r, 77.f / 256.f, 0.03f);
}

TEST_F(SpriteRendererTest, ExplicitSizeAndParentScaleSetTheDrawnSize) {
  SpriteRenderer* sr = Add("Red", "sprites/red");
  sr->size = {2, 0.5f};
  h_.Step();
  // 200 x 50 px centred on the origin: 170..369 x 455..504.
  ExpectColor(h_.Pixel(173, 480), kRed, "left end");
  ExpectColor(h_.Pixel(366, 480), kRed, "right end");
  ExpectColor(h_.Pixel(270, 450), kBlack, "above");
  Node* parent = h_.world().CreateRoot("Parent");
  parent->SetLocalScale({0.5f, 2, 1});
  // The parent's scale multiplies the explicit size per axis: 2 * 0.5 = 1 wide and 0.5 * 2 = 1
  // high.
  sr->node()->SetParent(parent);
  h_.Step();
  // 100 x 100 again.
  ExpectColor(At(3, 3), kRed, "scaled back to the square");
  ExpectColor(h_.Pixel(216, 480), kBlack, "no wider than the square");
}

TEST_F(SpriteRendererTest, DefaultSizeIsNaturalPixelsOverAHundred) {
  struct Case {
    const char* sprite;
    Vec2 size;
  } cases[] = {{"sprites/red", {1, 1}}, {"sprites/wide", {2, 0.5f}}, {"sprites/blue", {1, 1}}};
  for (const Case& c : cases) {
    SpriteRenderer* sr = Add("S", c.sprite);
    // DrawSize() needs no frame: the 200 x 50 px sprite gives 2 x 0.5 units as soon as it is set.
    EXPECT_EQ(sr->DrawSize(), c.size) << c.sprite;
  }
}

TEST_F(SpriteRendererTest, MissingSpriteLogsOnceAndDrawsThePlaceholder) {
  Log::ClearCaptured();
  Log::SetConsole(false);
  SpriteRenderer* a = Add("A", "sprites/no_such_sprite");
  // The second user of the same path stands 200 px to the right, outside the sampled square, and
  // must not log again.
  SpriteRenderer* b = Add("B", "sprites/no_such_sprite", {2, 0, 0});
  Log::SetConsole(true);
  EXPECT_EQ(a->sprite, nullptr);
  EXPECT_TRUE(a->missing());
  EXPECT_TRUE(b->missing());
  EXPECT_EQ(Log::CountErrors(), 1);
  EXPECT_TRUE(Log::HasCaptured("sprites/no_such_sprite", Log::Level::ERROR));
  h_.Step();
  // The checker: magenta and black cells across the 1x1 unit default size.
  int magenta = 0, black = 0;
  for (int y = 2; y < 100; y += 4)
    for (int x = 2; x < 100; x += 4) {
      const Color c = At(x, y);
      magenta += c.r > 0.9f && c.g < 0.1f && c.b > 0.9f;
      black += c.r < 0.1f && c.g < 0.1f && c.b < 0.1f;
    }
  // The grid has 25 x 25 = 625 samples, so each colour needs roughly a third. The background is
  // black too, so it is the magenta count that proves something was drawn.
  EXPECT_GT(magenta, 200);
  EXPECT_GT(black, 200);
  // Drawing the placeholder adds no error of its own.
  EXPECT_EQ(Log::CountErrors(), 1);
}

TEST_F(SpriteRendererTest, InactiveOrDisabledSpritesAreNotDrawn) {
  SpriteRenderer* red = Add("Red", "sprites/red");
  red->node()->SetActive(false);
  SpriteRenderer* blue = Add("Blue", "sprites/blue", {2, 0, 0});
  blue->SetEnabled(false);
  h_.Step();
  ExpectColor(At(50, 50), kBlack, "inactive node");
  ExpectColor(h_.Pixel(470, 480), kBlack, "disabled component");
  // Black pixels alone could also mean a sprite drawn elsewhere; the count shows that neither was
  // submitted.
  EXPECT_EQ(h_.render().lastSpriteCount(), 0);
}

TEST_F(SpriteRendererTest, CameraPositionAndSizeMoveTheView) {
  Add("Red", "sprites/red", {3, 2, 0});
  camera_->node()->SetLocalPosition({3, 2, -10});
  // 960 px over 4.8 units of height. With the camera centred on it, the sprite spans 200 px around
  // (270, 480), so 95 px from the centre is inside and 105 px outside.
  camera_->orthographicSize = 2.4f;  // 200 px per unit
  h_.Step();
  ExpectColor(h_.Pixel(270 - 95, 480 - 95), kRed, "top-left inside");
  ExpectColor(h_.Pixel(270 + 95, 480 + 95), kRed, "bottom-right inside");
  ExpectColor(h_.Pixel(270 - 105, 480), kBlack, "outside");
}

}  // namespace
}  // namespace engine
