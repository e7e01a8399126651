#include "engine/App.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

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
  EXPECT_NEAR(app.world().time().time, 1.5, 1e-4);
}

TEST(AppTest, FocusLossAndMinimisePauseGameTimeAndRestoreTheScale) {
  App app(Headless());
  ASSERT_TRUE(app.Init());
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

  auto centre = [&](const fs::path& png) {
    SDL_Surface* s = IMG_Load(png.c_str());
    EXPECT_NE(s, nullptr);
    if (!s) return Uint32(0);
    EXPECT_EQ(s->w, 90);
    EXPECT_EQ(s->h, 160);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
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

}  // namespace
}  // namespace engine
