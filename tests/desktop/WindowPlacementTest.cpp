/*
 * Covers a window placement from choosing its file, through fitting it to a screen, to saving and
 * loading it. The first two parts are plain calculations checked from tables; the rest uses a real
 * file in a per-process folder. The last test joins them: the app opens with an oversized request,
 * is resized, goes fullscreen and closes, and the file must then hold what the next start needs.
 */
#include "desktop/WindowPlacement.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/DesktopShell.h"
#include "engine/App.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::WindowPlacement;

TEST(WindowPlacementTest, FileLivesInTheUserConfigFolder) {
  // A null pointer stands for an unset variable. An empty or relative xdg value counts as unset
  // and falls back to home, and with neither the result is an empty path.
  struct Case {
    const char *xdg, *home, *want;
  } cases[] = {
      {"/cfg", "/home/a", "/cfg/delvora/window.json"},
      {nullptr, "/home/a", "/home/a/.config/delvora/window.json"},
      {"", "/home/a", "/home/a/.config/delvora/window.json"},
      {"relative/cfg", "/home/a", "/home/a/.config/delvora/window.json"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowPlacement::DefaultFile(c.xdg, c.home), fs::path(c.want)) << (c.xdg ? c.xdg : "(unset)");
}

TEST(WindowPlacementTest, FitsTheScreenKeepsItsMinimumAndStaysOnIt) {
  // The screen is 1280x1024 at the origin. 1080x1920 is too tall, so both sides are scaled by
  // 1024/1920, giving 576x1024. At x 900 a width of 540 would end at 1440, past 1280, so the
  // position is dropped; y 64 plus 960 ends exactly at 1024 and still fits.
  struct Case {
    int w, h;
    std::optional<int> x, y;
    int want_w, want_h;
    bool keeps_place;
  } cases[] = {
      {540, 960, 100, 50, 540, 960, true},
      {1080, 1920, {}, {}, 576, 1024, false},  // shrunk with its aspect kept
      {100, 100, 0, 0, 180, 320, true},       // raised to the minimum
      {540, 960, 900, 0, 540, 960, false},  // off the right edge: centred instead
      {540, 700, -20, 0, 540, 700, false},
      {540, 960, 100, 64, 540, 960, true},
  };
  for (const Case& c : cases) {
    WindowPlacement p;
    p.width = c.w;
    p.height = c.h;
    p.x = c.x;
    p.y = c.y;
    const WindowPlacement f = p.FitTo(0, 0, 1280, 1024);
    EXPECT_EQ(f.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(f.height, c.want_h) << c.w << "x" << c.h;
    // A position that cannot be kept comes back empty instead of being moved to the nearest edge.
    EXPECT_EQ(f.x.has_value(), c.keeps_place) << c.w << "x" << c.h;
    if (c.keeps_place) EXPECT_EQ(f.x, c.x);
  }
}

// Gives each test a path whose folders do not exist yet, so saving has to create them and loading
// first meets a missing file. The process id in the name keeps test processes running side by side
// apart.
class WindowPlacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("delvora-window-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    file_ = dir_ / "delvora" / "window.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_) << text;
  }
  fs::path dir_, file_;
};

TEST_F(WindowPlacementFileTest, SavedPlacementReadsBack) {
  WindowPlacement p;
  p.width = 610;
  p.height = 1300;
  p.x = 40;
  p.y = -10;
  p.fullscreen = true;
  ASSERT_TRUE(p.Save(file_));  // makes the folder
  const auto back = WindowPlacement::Load(file_);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 610);
  EXPECT_EQ(back->height, 1300);
  EXPECT_EQ(back->x, 40);
  EXPECT_EQ(back->y, -10);
  EXPECT_TRUE(back->fullscreen);
  // No temporary file may remain beside the saved one after a successful save.
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(WindowPlacementFileTest, BrokenOrImplausibleFilesAreIgnored) {
  // Console logging is off while broken files are loaded, and comes back on at the end because the
  // setting is static and outlives the test.
  engine::Log::SetConsole(false);
  EXPECT_FALSE(WindowPlacement::Load(file_)) << "missing";
  for (const char* text : {"", "not json", "[540, 960]", R"({"width": 540})", R"({"width": 0, "height": 960})",
                           R"({"width": 540, "height": 99999999})", R"({"width": "540", "height": 960})"}) {
    Write(text);
    EXPECT_FALSE(WindowPlacement::Load(file_)) << text;
  }
  // A half position is no position; a wrong-typed flag is off.
  Write(R"({"width": 540, "height": 960, "x": 10, "fullscreen": "yes"})");
  const auto p = WindowPlacement::Load(file_);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->x);
  EXPECT_FALSE(p->fullscreen);
  engine::Log::SetConsole(true);
}

// A real window (SDL's dummy video driver, whose one screen is 1024x768).
TEST_F(WindowPlacementFileTest, WindowOpensFittedAndIsRememberedWhenTheAppCloses) {
  engine::App::Config c;
  c.width = 1080;
  c.height = 1920;
  DesktopShell::Options shell;
  shell.placement_file = file_;
  {
    // The app lives in its own block: the placement is read only after its destructor has run.
    engine::App app(c, std::make_shared<DesktopShell>(shell));
    ASSERT_TRUE(app.Init());
    int w = 0, h = 0;
    SDL_GetWindowSize(app.window(), &w, &h);
    EXPECT_LE(w, 1024);
    EXPECT_LE(h, 768);
    // The ratio is 0.5625, so a window using all 768 rows would be 432 wide. The tolerance allows
    // for rounding to whole pixels.
    EXPECT_NEAR(float(w) / float(h), 1080.f / 1920.f, 0.01f);
    int mw = 0, mh = 0;
    SDL_GetWindowMinimumSize(app.window(), &mw, &mh);
    EXPECT_EQ(mw, WindowPlacement::kMinWidth);
    EXPECT_EQ(mh, WindowPlacement::kMinHeight);

    SDL_SetWindowSize(app.window(), 400, 700);
    // This frame lets the app take in the new size before fullscreen changes the window again.
    app.RunFrames(1);
    // Fullscreen keeps the windowed size to come back to.
    app.ToggleFullscreen();
    app.RunFrames(1);
  }
  const auto saved = WindowPlacement::Load(file_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 400);
  EXPECT_EQ(saved->height, 700);
  EXPECT_TRUE(saved->fullscreen);
}

}  // namespace
