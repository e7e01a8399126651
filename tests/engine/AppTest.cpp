/*
 * Drives engine::App in headless mode: frame stepping and game time, the pause on window events,
 * quitting, the splash picture, screenshots and the raster cache's budget. The tests build an App
 * from the Headless config and call Init before they run frames or feed events. Where pixels
 * matter, the offscreen renderer draws, a screenshot is saved as a PNG and read back, and its
 * middle pixel tells which picture was on top. The other runs use the null renderer, which has no
 * picture to save.
 */
#include "engine/App.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The 9:16 shape fills the output without bars, so the middle of a saved picture is pixel (45,
// 80), the one the picture tests read.
App::Config Headless(bool offscreen = false) {
  App::Config c;
  c.headless = true;
  c.offscreen = offscreen;
  c.width = 90;
  c.height = 160;
  return c;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(AppTest, HeadlessRunsExactlyTheFramesAskedAtTheFixedStep) {
  App app(Headless());
  ASSERT_TRUE(app.Init());
  app.RunFrames(90);
  EXPECT_EQ(app.framesRun(), 90);
  EXPECT_EQ(app.world().time().frameCount, 90);
  // 90 frames make 1.5 s, so the fixed step is 1/60 s; the tolerance leaves room for rounding in
  // the summed steps.
  EXPECT_NEAR(app.world().time().time, 1.5, 1e-4);
}

TEST(AppTest, FocusLossAndMinimisePauseGameTimeAndRestoreTheScale) {
  App app(Headless());
  ASSERT_TRUE(app.Init());
  // A scale other than 1 shows that regaining focus brings back the value in use before the pause,
  // not a default.
  app.world().time().timeScale = 0.5f;
  struct Case {
    Uint8 lose, regain;
  } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
               {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
  for (const Case& c : cases) {
    app.HandleEvent(WindowEvent(c.lose));
    EXPECT_TRUE(app.paused());
    const double before = app.world().time().time;
    app.RunFrames(30);
    EXPECT_EQ(app.world().time().time, before);
    app.HandleEvent(WindowEvent(c.lose));  // a second loss must not lose the saved scale
    // One regain ends the pause although two losses came before it: losses are not counted.
    app.HandleEvent(WindowEvent(c.regain));
    EXPECT_FALSE(app.paused());
    EXPECT_EQ(app.world().time().timeScale, 0.5f);
  }
}

TEST(AppTest, QuitEventEndsTheRun) {
  App app(Headless());
  ASSERT_TRUE(app.Init());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The event goes into SDL's queue, not to HandleEvent, so RunFrames has to poll it by itself and
  // stop at most one frame into the 1000.
  SDL_PushEvent(&quit);
  app.RunFrames(1000);
  EXPECT_TRUE(app.quitRequested());
  EXPECT_LE(app.framesRun(), 1);
}

TEST(AppTest, ScreenshotAndSplashOnTheOffscreenBackend) {
  const fs::path dir = fs::temp_directory_path() / "delvora_app_test";
  fs::create_directories(dir);
  App app(Headless(true));
  ASSERT_TRUE(app.Init());
  Camera* cam = app.world().CreateRoot("Camera")->AddComponent<Camera>();
  cam->backgroundColor = Color::Rgb8(0, 0, 255);

  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 9, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(red, (dir / "splash.png").c_str()), 0);
  SDL_FreeSurface(red);

  // Checks that a saved picture has the output's size and returns its middle pixel as 0xRRGGBB. A
  // picture that fails to load gives 0, black, which matches neither the red splash nor the blue
  // scene.
  auto centre = [&](const fs::path& png) {
    SDL_Surface* s = IMG_Load(png.c_str());
    EXPECT_NE(s, nullptr);
    if (!s) return Uint32(0);
    EXPECT_EQ(s->w, 90);
    EXPECT_EQ(s->h, 160);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is in bytes and a pixel takes four, so the index is row 80, column 45; the mask
    // drops alpha.
    const Uint32 p = static_cast<Uint32*>(argb->pixels)[80 * argb->pitch / 4 + 45] & 0xffffff;
    SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    return p;
  };
  ASSERT_TRUE(app.ShowSplash(dir / "splash.png"));
  app.RunFrames(2);
  ASSERT_TRUE(app.SaveScreenshot(dir / "with_splash.png"));
  EXPECT_EQ(centre(dir / "with_splash.png"), 0xff0000u);
  app.HideSplash();
  app.RunFrames(1);
  ASSERT_TRUE(app.SaveScreenshot(dir / "scene.png"));
  EXPECT_EQ(centre(dir / "scene.png"), 0x0000ffu);
  fs::remove_all(dir);
}

TEST(AppTest, NullBackendCannotScreenshotAndSaysSo) {
  App app(Headless());
  ASSERT_TRUE(app.Init());
  // Cleared after Init, so the message found below can only come from the refused screenshot.
  Log::ClearCaptured();
  Log::SetConsole(false);
  EXPECT_FALSE(app.SaveScreenshot("/tmp/never.png"));
  Log::SetConsole(true);
  EXPECT_TRUE(Log::HasCaptured("null renderer", Log::Level::ERROR));
}

TEST(AppTest, MissingSplashIsAnErrorNotACrash) {
  App app(Headless(true));
  ASSERT_TRUE(app.Init());
  Log::SetConsole(false);
  EXPECT_FALSE(app.ShowSplash("/nonexistent/title_logo.png"));
  Log::SetConsole(true);
  EXPECT_FALSE(app.splashShown());
}

// A splash larger than the output is drawn scaled down: it is kept at the output's size class,
// not at its own size; a smaller one stays as it is. Either way it fills the same box.
TEST(AppTest, SplashIsKeptAtTheSizeClassItShowsAt) {
  const fs::path dir = fs::temp_directory_path() / "delvora_app_splash_test";
  fs::create_directories(dir);
  // 900x1600 is cut to a long side of 181, and 900 * 181 / 1600 = 101.8 rounds to a width of 102.
  // 100x181 sits exactly on the class and 9x16 below it, so both keep their size.
  struct Case {
    int w, h;            // the picture
    int want_w, want_h;  // its texture in a 90x160 output (the long side's class: 181)
  } cases[] = {{900, 1600, 102, 181}, {9, 16, 9, 16}, {180, 320, 102, 181}, {100, 181, 100, 181}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(red, (dir / "splash.png").c_str()), 0);
    SDL_FreeSurface(red);
    App app(Headless(true));
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.ShowSplash(dir / "splash.png"));
    ASSERT_NE(app.splash(), nullptr);
    EXPECT_EQ(app.splash()->width(), c.want_w);
    EXPECT_EQ(app.splash()->height(), c.want_h);
    app.RunFrames(1);
    ASSERT_TRUE(app.SaveScreenshot(dir / "shot.png"));
    SDL_Surface* shot = IMG_Load((dir / "shot.png").c_str());
    ASSERT_NE(shot, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    // Fitted to the output's width, the picture covers its middle rows.
    EXPECT_EQ(static_cast<Uint32*>(argb->pixels)[80 * argb->pitch / 4 + 45] & 0xffffff, 0xff0000u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
  }
  fs::remove_all(dir);
}

// The raster cache is opened with room for what a start at the window's size writes, so a
// first start at a large window does not give back its own early entries before it needs them.
TEST(AppTest, RasterCacheBudgetFollowsTheWindow) {
  const fs::path dir = fs::temp_directory_path() / "delvora_app_budget_test";
  fs::remove_all(dir);
  // The small window gets the default budget, the large one a number of full screens at four bytes
  // a pixel: 1080 * 1920 * 4 = 8294400 bytes for one screen.
  struct Case {
    int w, h;
    int64_t want;
  } cases[] = {{90, 160, RasterDiskCache::kDefaultBudget},
               {1080, 1920, int64_t(RasterDiskCache::kBudgetScreens) * 1080 * 1920 * 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    App::Config config = Headless(true);
    config.width = c.w;
    config.height = c.h;
    config.raster_cache_dir = dir;
    App app(config);
    ASSERT_TRUE(app.Init());
    ASSERT_NE(app.render().sprites().diskCache(), nullptr);
    EXPECT_EQ(app.render().sprites().diskCache()->budget(), c.want);
  }
  // A whole size's rasters, about 45 windows' worth, fit at any size.
  EXPECT_GE(RasterDiskCache::BudgetFor(1440, 2560), 45ll * 1440 * 2560 * 4);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
