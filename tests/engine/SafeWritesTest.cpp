#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/WindowPlacement.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/SafeFile.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/render/SdlRenderer.h"
#include "support/Harness.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

SDL_Surface* Square(int side) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xff336699u);
  return s;
}

class SafeWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("delvora-safewrites-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::chmod(dir_.c_str(), 0700);
    victim_ = dir_ / "prefs.db";
    std::ofstream(victim_) << "the player's save";
    engine::Log::SetConsole(false);
    engine::Log::ClearCaptured();
  }
  void TearDown() override {
    if (mounted_) ::umount2(mounted_->c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    engine::Log::SetConsole(true);
  }
  // A small disk of its own (root only): none when it cannot be had.
  std::optional<fs::path> SmallDisk(const char* size) {
    const fs::path at = dir_ / "disk";
    fs::create_directories(at);
    if (::geteuid() != 0 || ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
      return std::nullopt;
    mounted_ = at;
    return at;
  }
  bool LeftTempFiles(const fs::path& dir) const {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
  }

  fs::path dir_, victim_;
  std::optional<fs::path> mounted_;
  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
};

// A link planted at the name each writer used for its temp file must not send the write into
// the save (or anything else): the write goes to its own target, the link's target is untouched.
TEST_F(SafeWritesTest, LinksPlantedAtTheOldTempNamesAreNotFollowed) {
  struct Case {
    const char* name;
    fs::path target;
    fs::path planted;
    std::function<void()> write;
  };
  const fs::path cache = dir_ / "rasters";
  fs::create_directories(cache);
  ::chmod(cache.c_str(), 0700);
  engine::RasterDiskCache disk(cache);
  const fs::path entry = disk.EntryPath(7, 16, 16, false);
  const Case cases[] = {
      {"window.json", dir_ / "window.json", dir_ / "window.json.tmp",
       [this] {
         engine::WindowPlacement p;
         EXPECT_TRUE(p.Save(dir_ / "window.json"));
       }},
      {"held-raster list", cache / "held-270x480.txt", cache / "held-270x480.txt.tmp",
       [&cache] {
         engine::App::Config config;
         config.headless = true;
         config.offscreen = true;
         config.width = 270;
         config.height = 480;
         config.raster_cache_dir = cache;
         engine::App app(config);
         ASSERT_TRUE(app.Init());
         app.RunFrames(2);
       }},
      {"raster entry", entry,
       fs::path(entry.string() + ".tmp" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()))),
       [&disk] {
         SDL_Surface* s = Square(16);
         EXPECT_TRUE(disk.Store(7, false, s));
         SDL_FreeSurface(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_symlink(victim_, c.planted);
    c.write();
    EXPECT_EQ(Read(victim_), "the player's save");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
    // The target itself a link: replaced, not written through.
    fs::remove(c.target);
    fs::create_symlink(victim_, c.target);
    c.write();
    EXPECT_EQ(Read(victim_), "the player's save");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
  }
}

// A full disk: the write fails with a line that says so, and the file it was to replace keeps
// its last whole content (never 0 bytes); no temp file is left.
TEST_F(SafeWritesTest, AFullDiskKeepsTheLastWholeFile) {
  const auto disk = SmallDisk("64k");
  if (!disk) GTEST_SKIP() << "needs root and tmpfs";
  const fs::path file = *disk / "window.json";
  engine::WindowPlacement p;
  p.width = 600;
  ASSERT_TRUE(p.Save(file));
  const std::string before = Read(file);
  {
    std::ofstream fill(*disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  engine::Log::ClearCaptured();
  p.width = 700;
  EXPECT_FALSE(p.Save(file));
  EXPECT_TRUE(engine::Log::HasCaptured("cannot save the window settings", engine::Log::Level::ERROR));
  EXPECT_EQ(Read(file), before);
  EXPECT_FALSE(LeftTempFiles(*disk));
  std::string error;
  EXPECT_FALSE(engine::SafeFile::WriteWhole(*disk / "big", std::string(1 << 20, 'y'), &error));
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  EXPECT_FALSE(LeftTempFiles(*disk));
}

// A screenshot replaces its file whole: a link planted at its name is replaced, not followed,
// and a disk too full for the picture keeps the last whole one.
TEST_F(SafeWritesTest, AScreenshotReplacesItsFileWhole) {
  std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(64, 96);
  ASSERT_NE(renderer, nullptr);
  renderer->Clear(engine::Color::FromHex("#336699"));
  const fs::path shot = dir_ / "shot.png";
  fs::create_symlink(victim_, shot);
  ASSERT_TRUE(renderer->SaveFrame(shot));
  EXPECT_EQ(Read(victim_), "the player's save");
  EXPECT_FALSE(fs::is_symlink(shot));
  SDL_Surface* back = IMG_Load(shot.c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  EXPECT_EQ(back->w, 64);
  EXPECT_EQ(back->h, 96);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(back);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(static_cast<const Uint32*>(argb->pixels)[argb->w * 50 + 30] & 0xffffffu, 0x336699u);
  SDL_FreeSurface(argb);
  EXPECT_FALSE(LeftTempFiles(dir_));

  const auto disk = SmallDisk("64k");
  if (!disk) GTEST_SKIP() << "the full-disk half needs root and tmpfs";
  const fs::path kept = *disk / "shot.png";
  ASSERT_TRUE(renderer->SaveFrame(kept));
  const std::string before = Read(kept);
  {
    std::ofstream fill(*disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  std::unique_ptr<engine::SdlRenderer> big = engine::SdlRenderer::CreateOffscreen(540, 960);
  ASSERT_NE(big, nullptr);
  // Noise does not compress: this picture cannot fit what is left.
  std::vector<Uint32> noise(540 * 960);
  uint32_t x = 2463534242u;
  for (Uint32& px : noise) px = (x ^= x << 13, x ^= x >> 17, x ^= x << 5);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(noise.data(), 540, 960, 32, 540 * 4, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  std::shared_ptr<engine::Texture> noisy = big->CreateTexture(surface);
  SDL_FreeSurface(surface);
  ASSERT_NE(noisy, nullptr);
  big->DrawTexture(*noisy, nullptr, {0, 0, 540, 960}, 0, {0.5f, 0.5f}, false, false, engine::Color{1, 1, 1, 1});
  EXPECT_FALSE(big->SaveFrame(kept));
  EXPECT_EQ(Read(kept), before);
  EXPECT_FALSE(LeftTempFiles(*disk));
}

// Files that are not what they claim: a FIFO (which would block a plain open), a folder, a file
// far too large. Each is refused with a line, at once.
TEST_F(SafeWritesTest, OddFilesAreRefusedWithoutBlocking) {
  const fs::path window = dir_ / "window.json";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(window.c_str(), 0600), 0); }, "not a regular file"},
      {"a folder", [&] { fs::create_directories(window); }, "not a regular file"},
      {"20 MB of brackets", [&] { std::ofstream(window) << std::string(20 << 20, '['); }, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(window);
    c.make();
    engine::Log::ClearCaptured();
    EXPECT_FALSE(engine::WindowPlacement::Load(window));
    EXPECT_TRUE(engine::Log::HasCaptured(c.says, engine::Log::Level::ERROR));
  }
  // The raster cache's entries and list the same way.
  const fs::path cache = dir_ / "rasters";
  fs::create_directories(cache);
  ::chmod(cache.c_str(), 0700);
  engine::RasterDiskCache disk(cache);
  ASSERT_EQ(::mkfifo(disk.EntryPath(9, 8, 8, false).c_str(), 0600), 0);
  EXPECT_EQ(disk.Load(9, 8, 8, false), nullptr);
  ASSERT_EQ(::mkfifo((cache / "held-270x480.txt").c_str(), 0600), 0);
  engine::App::Config config;
  config.headless = true;
  config.offscreen = true;
  config.width = 270;
  config.height = 480;
  config.raster_cache_dir = cache;
  engine::App app(config);
  EXPECT_TRUE(app.Init());
}

// A cache folder others may write in is not used: one line, and the game plays on without it.
TEST_F(SafeWritesTest, ACacheFolderNotThePlayersAloneIsRefused) {
  struct Case {
    const char* name;
    mode_t mode;
    bool other_owner;
  };
  for (const Case c : {Case{"others may write", 0777, false}, Case{"the group may write", 0770, false},
                       Case{"another user's", 0700, true}}) {
    SCOPED_TRACE(c.name);
    if (c.other_owner && ::geteuid() != 0) continue;
    const fs::path cache = dir_ / (std::string("cache-") + std::to_string(c.mode) + (c.other_owner ? "o" : ""));
    fs::create_directories(cache);
    ::chmod(cache.c_str(), c.mode);
    if (c.other_owner) ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
    engine::Log::ClearCaptured();
    engine::RasterDiskCache disk(cache);
    EXPECT_FALSE(disk.usable());
    EXPECT_EQ(engine::Log::CountErrors(), 1);
    EXPECT_TRUE(engine::Log::HasCaptured("not the player's alone", engine::Log::Level::ERROR));
    SDL_Surface* s = Square(8);
    EXPECT_FALSE(disk.Store(1, false, s));
    SDL_FreeSurface(s);
    EXPECT_TRUE(fs::is_empty(cache));
  }
  const fs::path ok = dir_ / "mine";
  fs::create_directories(ok);
  ::chmod(ok.c_str(), 0700);
  EXPECT_TRUE(engine::RasterDiskCache(ok).usable());
}

// With less than the reserve free, the cache writes nothing and gives back its oldest entries.
TEST_F(SafeWritesTest, TheRasterCacheYieldsToALowDisk) {
  const fs::path cache = dir_ / "rasters";
  fs::create_directories(cache);
  ::chmod(cache.c_str(), 0700);
  int64_t free_bytes = 1ll << 40;
  engine::RasterDiskCache disk(cache, engine::RasterDiskCache::kDefaultBudget,
                               [&free_bytes](const fs::path&) { return free_bytes; });
  const auto now = fs::file_time_type::clock::now();
  for (uint64_t hash = 1; hash <= 3; ++hash) {
    SDL_Surface* s = Square(32);
    ASSERT_TRUE(disk.Store(hash, false, s));
    SDL_FreeSurface(s);
    fs::last_write_time(disk.EntryPath(hash, 32, 32, false), now - std::chrono::hours(10 - hash));
  }
  // Short of the reserve by about one entry.
  free_bytes = engine::RasterDiskCache::kFreeReserve - 4000;
  engine::Log::ClearCaptured();
  SDL_Surface* s = Square(32);
  EXPECT_FALSE(disk.Store(4, false, s));
  SDL_FreeSurface(s);
  EXPECT_FALSE(fs::exists(disk.EntryPath(4, 32, 32, false)));
  EXPECT_FALSE(fs::exists(disk.EntryPath(1, 32, 32, false)));
  EXPECT_FALSE(fs::exists(disk.EntryPath(2, 32, 32, false)));
  EXPECT_TRUE(fs::exists(disk.EntryPath(3, 32, 32, false)));
  EXPECT_TRUE(engine::Log::HasCaptured("stops growing", engine::Log::Level::ERROR));
}

}  // namespace
