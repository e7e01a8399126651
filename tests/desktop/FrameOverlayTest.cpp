/*
 * Runs the app headless and offscreen and reads the rendered surface's pixels to tell whether the
 * overlay is drawn. A white scene gives a known background, so a dark corner after F3 can only
 * come from the overlay. The text itself is checked apart from drawing, by passing a hand-filled
 * summary to the formatter.
 */
#include "desktop/FrameOverlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "desktop/DesktopShell.h"
#include "engine/App.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/render/SdlRenderer.h"

namespace {

using engine::App;
using engine::FrameOverlay;
using engine::FrameStats;
using engine::Resources;
using engine::SdlRenderer;

// F3 as a player presses it: the overlay appears over the game's frame, and goes with F3 again.
TEST(FrameOverlayTest, F3ShowsTheFiguresOverTheFrameAndHidesThem) {
  App::Config config;
  config.headless = true;
  config.offscreen = true;
  config.width = 270;
  config.height = 480;
  App app(config, std::make_shared<DesktopShell>(DesktopShell::Options{}));
  auto& shell = static_cast<DesktopShell&>(app.shell());
  ASSERT_TRUE(app.Init());
  std::string err;
  ASSERT_TRUE(Resources::AddTemplate(
      "overlay/scene", R"({"components": [{"type": "Camera", "orthographicSize": 2, "backgroundColor": "#ffffff"}]})",
      &err))
      << err;
  ASSERT_NE(Resources::LoadTemplate("overlay/scene")->Instantiate(nullptr), nullptr);
  auto* surface = static_cast<SdlRenderer&>(app.renderer()).surface();
  // Pitch is in bytes and a pixel takes 4, so pitch / 4 is the row length in pixels, padding
  // included. The mask drops the top byte, leaving 0xffffff for white whatever that byte holds.
  auto pixel = [&](int x, int y) { return static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xffffff; };
  auto press = [&] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    app.HandleEvent(e);
  };
  app.RunFrames(2);
  EXPECT_EQ(pixel(2, 2), 0xffffffu);
  press();
  app.RunFrames(2);
  EXPECT_TRUE(shell.overlay().shown());
  EXPECT_LT(pixel(2, 2) & 0xff, 0x80u) << "the overlay's backing darkens the corner";
  int light = 0;  // the text's pixels inside the dark backing
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 200; ++x) light += (pixel(x, y) & 0xff) > 0xd0;
  EXPECT_GT(light, 20);
  press();
  app.RunFrames(1);
  EXPECT_EQ(pixel(2, 2), 0xffffffu);
  // Templates are registered through static calls and do not belong to this app, so they are
  // cleared for the tests that follow.
  Resources::ClearTemplates();
}

TEST(FrameOverlayTest, LinesShowTheFigures) {
  FrameStats::Summary s;
  s.frames = 300;
  s.p50 = 16.6;
  s.p90 = 17.1;
  s.p99 = 24.9;
  s.max = 51.2;
  s.over25 = 2;
  s.over50 = 1;
  const std::string l = FrameOverlay::Lines(s, 4);
  // Figures are looked for as substrings, which leaves the layout free to change while labels and
  // rounding to one decimal stay fixed.
  for (const char* part : {"300", "16.6", "17.1", "24.9", "51.2", ">25 ms 2", ">50 ms 1", "rasters 4"})
    EXPECT_NE(l.find(part), std::string::npos) << part << " in " << l;
}

}  // namespace
