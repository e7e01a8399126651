#include "engine/CanvasFit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "engine/Input.h"
#include "engine/render/SdlRenderer.h"
#include "support/Harness.h"

namespace {

using engine::CanvasFit;
using engine::Input;
using engine::Vec2;

TEST(CanvasFitTest, PortraitInRangeFillsTheOutputAndOtherShapesAreBoxed) {
  struct Case {
    int ow, oh;
    CanvasFit want;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},      // 9:16
      {540, 1170, {0, 0, 540, 1170}},    // 9:19.5
      {540, 1260, {0, 0, 540, 1260}},    // 9:21, the tallest
      {1080, 1440, {0, 0, 1080, 1440}},  // 3:4, the widest
      {1600, 900, {462, 0, 675, 900}},   // landscape: pillarbox
      {900, 900, {112, 0, 675, 900}},
      {540, 2000, {0, 370, 540, 1260}},  // taller than 9:21: letterbox
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const CanvasFit f = CanvasFit::Of(c.ow, c.oh);
    EXPECT_EQ((std::array{f.x, f.y, f.w, f.h}), (std::array{c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.ow << "x" << c.oh;
  }
}

// On a HiDPI screen the pointer is mapped through the box of the window (in window units)
// and the picture drawn in the box of the drawable (in pixels): the two must cover the same part.
TEST(CanvasFitTest, WindowAndDrawableBoxesAgreeAtAnyScale) {
  for (int w : {180, 333, 540, 901, 1600})
    for (int h : {320, 641, 960, 1000, 2401})
      for (int scale : {2, 3}) {
        const CanvasFit win = CanvasFit::Of(w, h), px = CanvasFit::Of(w * scale, h * scale);
        EXPECT_NEAR(px.x, win.x * scale, scale) << w << "x" << h << " at " << scale;
        EXPECT_NEAR(px.y, win.y * scale, scale) << w << "x" << h << " at " << scale;
        EXPECT_NEAR(px.w, win.w * scale, scale) << w << "x" << h << " at " << scale;
        EXPECT_NEAR(px.h, win.h * scale, scale) << w << "x" << h << " at " << scale;
      }
}

// A wide output: black bars at the sides, the scene's clear colour in the box, and the
// frame read back is the box alone.
TEST(CanvasFitTest, RendererDrawsIntoTheBoxWithBlackBars) {
  auto r = engine::SdlRenderer::CreateOffscreen(1600, 900);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->OutputWidth(), 675);
  EXPECT_EQ(r->OutputHeight(), 900);
  r->Clear(engine::Color{1, 0, 0, 1});
  r->FillRect({0, 0, 10, 10}, engine::Color{0, 0, 1, 1});  // box coordinates
  const SDL_Surface* s = r->surface();
  auto at = [&](int x, int y) { return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff; };
  EXPECT_EQ(at(100, 450), 0x000000u) << "left bar";
  EXPECT_EQ(at(1500, 450), 0x000000u) << "right bar";
  EXPECT_EQ(at(800, 450), 0xff0000u) << "inside the box";
  EXPECT_EQ(at(465, 5), 0x0000ffu) << "draws start at the box's corner";
  EXPECT_EQ(at(460, 5), 0x000000u);
}

class CanvasFitInputTest : public ::testing::Test {
 protected:
  CanvasFitInputTest() {
    Input::Reset();
    Input::Install(h.world());
  }
  ~CanvasFitInputTest() override {
    Input::Reset();
    Input::SetScreenSize(540, 960);
  }
  static SDL_Event Click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  support::Harness h;
};

// Pointer positions follow the box, not the window: the canvas keeps its portrait shape.
TEST_F(CanvasFitInputTest, PointerMapsThroughTheBox) {
  Input::SetScreenSize(1600, 900);
  EXPECT_FLOAT_EQ(Input::canvasHeight(), 1440.f);
  Input::HandleSdlEvent(Click(800, 450));
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_NEAR(Input::GetTouch(0).position.x, 540.f, 2.f);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 720.f, 1.f);

  Input::Reset();
  Input::SetScreenSize(540, 2000);  // letterboxed: the top bar lies above the canvas
  Input::HandleSdlEvent(Click(270, 370));
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_NEAR(Input::GetTouch(0).position.y, Input::canvasHeight(), 0.5f);
}

}  // namespace
