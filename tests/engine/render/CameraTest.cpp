/*
 * Checks the camera's mapping between world and canvas, its choice of main camera and its aspect
 * ratio. The canvas is 1080 units wide with y running down, while world y runs up, so the sign
 * flips in between. Aspect is read after a step, which picks up the renderer's output size, and
 * Camera::main answers for whichever world is current.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "support/Harness.h"

namespace engine {
namespace {

using support::Harness;

void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST(CameraTest, MapsWorldToCanvasUnitsAtPortraitAspects) {
  // Canvas 1080 wide; its height follows the output: 1920 at 9:16, 2520 at 9:21.
  struct Case {
    int w, h;
    float canvas_h;
  } cases[] = {{540, 960, 1920}, {1080, 2520, 2520}, {720, 1680, 2520}};
  for (const Case& c : cases) {
    Harness::Options o;
    o.width = c.w;
    o.height = c.h;
    Harness h(o);
    Node* n = h.world().CreateRoot("Camera");
    n->SetLocalPosition({1, 2, -10});
    Camera* cam = n->AddComponent<Camera>();
    cam->orthographicSize = 5;
    h.Step();
    EXPECT_FLOAT_EQ(cam->CanvasHeight(), c.canvas_h);
    // An orthographic size of 5 is half the visible height, so 10 world units fill the canvas. At
    // 1920 that makes k = 192: one unit left and down of the centre lands on (348, 1152).
    const float k = c.canvas_h / 10;  // canvas units per world unit
    ExpectNear(cam->WorldToScreen({1, 2, 0}), {540, c.canvas_h / 2}, "centre");
    ExpectNear(cam->WorldToScreen({1, 7, 0}), {540, 0}, "top edge");
    ExpectNear(cam->WorldToScreen({1, -3, 0}), {540, c.canvas_h}, "bottom edge");
    ExpectNear(cam->WorldToScreen({1 + 540 / k, 2, 0}), {1080, c.canvas_h / 2}, "right edge");
    ExpectNear(cam->WorldToScreen({0, 1, 0}), {540 - k, c.canvas_h / 2 + k}, "down-left");
    for (Vec2 p : {Vec2{0, 0}, Vec2{1080, c.canvas_h}, Vec2{123, 456}}) {
      const Vec3 w = cam->ScreenToWorld(p);
      ExpectNear(cam->WorldToScreen(w), p, "round trip");
    }
    const Rect b = cam->WorldBounds();
    EXPECT_NEAR(b.h, 10, 1e-4f);
    EXPECT_NEAR(b.w, 10.f * c.w / c.h, 1e-4f);
  }
}

TEST(CameraTest, MainIsTheFirstEnabledCameraOfTheCurrentWorld) {
  Harness h;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = h.world().CreateRoot("A")->AddComponent<Camera>();
  Camera* b = h.world().CreateRoot("B")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), a);
  a->node()->SetActive(false);
  EXPECT_EQ(Camera::main(), b);
  // Enabling again puts a behind b although it was made first: the order is that of enabling, not
  // of creation.
  a->node()->SetActive(true);
  EXPECT_EQ(Camera::main(), b);
  Node::Destroy(b->node());
  h.Step();
  EXPECT_EQ(Camera::main(), a);
  {
    World other;
    other.MakeCurrent();
    EXPECT_EQ(Camera::main(), nullptr);
    // The first world must be current again before the other is destroyed at the end of this
    // block.
    h.world().MakeCurrent();
  }
  EXPECT_EQ(Camera::main(), a);
}

TEST(CameraTest, AspectFollowsTheRendererOutput) {
  Harness h;
  Camera* cam = h.world().CreateRoot("Camera")->AddComponent<Camera>();
  h.Step();
  EXPECT_FLOAT_EQ(cam->aspect, 540.f / 960.f);
  h.nullRenderer()->SetOutputSize(600, 1400);
  h.Step();
  EXPECT_FLOAT_EQ(cam->aspect, 600.f / 1400.f);
}

}  // namespace
}  // namespace engine
