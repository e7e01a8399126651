/*
 * Checks that rasterised sprites survive on disk from one sprite cache to the next, that spoiled
 * or outdated entries are replaced, and that the folder keeps to its budget. The fixture builds
 * sprite caches over one private folder and counts rasteriser calls, so a disk hit shows as a
 * count that stays put. Pixels are compared by drawing the cached texture to an offscreen surface.
 * Two tests do without the sprite cache: one drives the disk cache directly, the other checks how
 * the default folder follows the environment.
 */
#include "engine/render/RasterDiskCache.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "support/Harness.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Copies row by row because a surface's pitch may be wider than its pixels; assumes 4 bytes per
// pixel.
std::vector<Uint32> Pixels(SDL_Surface* s) {
  std::vector<Uint32> px(size_t(s->w) * s->h);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&px[size_t(y) * s->w], static_cast<Uint8*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
  return px;
}

// A cache folder of its own under /tmp; never the user's.
class RasterDiskCacheTest : public ::testing::Test {
 protected:
  // Clears before as well as after, in case a run that was cut short left a folder under the same
  // process id.
  RasterDiskCacheTest() { fs::remove_all(dir_); }
  ~RasterDiskCacheTest() override { fs::remove_all(dir_); }

  // A sprite cache over the folder whose rasteriser counts its calls.
  std::unique_ptr<SpriteCache> Cache() {
    auto c = std::make_unique<SpriteCache>(*renderer_);
    // A new disk cache for each sprite cache, so two of them share nothing but the files.
    c->SetDiskCache(std::make_shared<RasterDiskCache>(dir_));
    // The lambda holds this fixture, so a cache must not outlive it. The lock spans the count and
    // the raster call, which keeps the count right if calls come from several threads.
    c->SetRasteriser([this](const Sprite& s, int w, int h) {
      std::lock_guard lock(mutex_);
      ++rasters_;
      return SpriteCache::DefaultRasterise(s, w, h);
    });
    return c;
  }
  // The pixels of the sprite drawn 1:1 at its raster size.
  std::vector<Uint32> Shot(SpriteCache& cache, const Sprite& s, int px, bool grey = false) {
    // The texture comes from the cache as a bare pointer, so it is drawn at once, while the cache
    // is alive.
    const Texture* t = cache.Get(s, px, px, grey);
    renderer_->Clear(Color::Black());
    renderer_->DrawTexture(*t, nullptr, {0, 0, float(t->width()), float(t->height())}, 0, {0, 0}, false, false,
                           Color::White());
    return Pixels(renderer_->surface());
  }
  int rasters() {
    std::lock_guard lock(mutex_);
    return rasters_;
  }
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".px") out.push_back(e.path());
    return out;
  }

  fs::path dir_ = fs::temp_directory_path() / ("delvora_raster_disk_" + std::to_string(getpid()));
  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  std::unique_ptr<SdlRenderer> renderer_ = SdlRenderer::CreateOffscreen(270, 480);
  std::mutex mutex_;
  int rasters_ = 0;
};

TEST_F(RasterDiskCacheTest, ASecondCacheReadsTheRastersBackInsteadOfRasterising) {
  auto sprite = Sprites::Get("sprites/quadrants");
  std::vector<Uint32> plain, grey;
  {
    // Closing this scope destroys the first cache, so the second can get its pixels from the files
    // alone. Plain and grey are separate entries, hence two rasters and two files.
    auto first = Cache();
    plain = Shot(*first, *sprite, 100);
    grey = Shot(*first, *sprite, 100, true);
  }
  EXPECT_EQ(rasters(), 2);
  EXPECT_EQ(Entries().size(), 2u);
  auto second = Cache();
  EXPECT_EQ(Shot(*second, *sprite, 100), plain);
  EXPECT_EQ(Shot(*second, *sprite, 100, true), grey);
  EXPECT_EQ(rasters(), 2);
  EXPECT_EQ(second->diskHits(), 2);
}

TEST_F(RasterDiskCacheTest, DamagedOrStaleEntriesAreRasterisedAgainAndRewritten) {
  auto sprite = Sprites::Get("sprites/quadrants");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
  } cases[] = {
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
      {"one pixel changed",
       [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites a byte in place: the file keeps its length, so a size check alone would not
         // notice.
         io.seekp(-7, std::ios::end);
         io.put('\x5a');
       }},
      {"bytes appended", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "xx"; }},
      {"header of another document",
       [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(16);
         io.put('\x01');
       }},
      {"not an entry", [](const fs::path& f) { std::ofstream(f, std::ios::trunc | std::ios::binary) << "hello"; }},
  };
  std::vector<Uint32> want;
  {
    auto c = Cache();
    want = Shot(*c, *sprite, 100);
  }
  // Stops the test here if there is no entry, since front() on an empty list is undefined.
  ASSERT_EQ(Entries().size(), 1u);
  const fs::path entry = Entries().front();
  // Each round leaves a good entry behind, which the next case then spoils; the cases depend on
  // that rewrite.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil(entry);
    const int before = rasters();
    {
      auto cache = Cache();
      EXPECT_EQ(Shot(*cache, *sprite, 100), want);
      EXPECT_EQ(cache->diskHits(), 0);
    }
    EXPECT_EQ(rasters(), before + 1);
    // Written again: the next cache reads it.
    auto next = Cache();
    EXPECT_EQ(Shot(*next, *sprite, 100), want);
    EXPECT_EQ(next->diskHits(), 1);
    EXPECT_EQ(rasters(), before + 1);
  }
}

TEST_F(RasterDiskCacheTest, AnEditedDocumentDoesNotReadTheOldRaster) {
  const fs::path root = dir_ / "root";
  fs::create_directories(root / "art");
  auto write = [&](const char* colour) {
    std::ofstream(root / "art/s.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                      << "<rect width=\"10\" height=\"10\" fill=\"" << colour << "\"/></svg>";
  };
  support::ScopedRoots roots({root});
  write("#ff0000");
  std::vector<Uint32> red;
  {
    auto c = Cache();
    red = Shot(*c, *Sprites::Get("art/s"), 64);
  }
  write("#0000ff");
  // Drops the loaded sprites so that the edited document is read from disk. Its raster must then
  // miss the old entry, which makes the second rasteriser call.
  Sprites::Clear();
  auto c = Cache();
  EXPECT_NE(Shot(*c, *Sprites::Get("art/s"), 64), red);
  EXPECT_EQ(rasters(), 2);
}

TEST_F(RasterDiskCacheTest, PruneKeepsTheFolderUnderItsBudgetOldestFirst) {
  auto surface = [](int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff336699u);
    return s;
  };
  // Each 32×32 entry is 4 KiB of pixels plus its header: room for two.
  RasterDiskCache disk(dir_, 2 * (32 * 32 * 4 + 64));
  const auto now = fs::file_time_type::clock::now();
  for (uint64_t hash = 1; hash <= 3; ++hash) {
    SDL_Surface* s = surface(32, 32);
    ASSERT_TRUE(disk.Store(hash, false, s));
    SDL_FreeSurface(s);
    // Ages are set by hand, since files stored in quick succession could share a time: entry 1 is
    // 9 hours old, 2 is 8 and 3 is 7.
    fs::last_write_time(disk.EntryPath(hash, 32, 32, false), now - std::chrono::hours(10 - hash));
  }
  disk.Prune();
  EXPECT_FALSE(fs::exists(disk.EntryPath(1, 32, 32, false)));
  EXPECT_TRUE(fs::exists(disk.EntryPath(2, 32, 32, false)));
  EXPECT_TRUE(fs::exists(disk.EntryPath(3, 32, 32, false)));
  // A read makes an entry young again.
  SDL_FreeSurface(disk.Load(2, 32, 32, false));
  SDL_Surface* s = surface(32, 32);
  ASSERT_TRUE(disk.Store(4, false, s));
  SDL_FreeSurface(s);
  disk.Prune();
  EXPECT_TRUE(fs::exists(disk.EntryPath(2, 32, 32, false)));
  EXPECT_FALSE(fs::exists(disk.EntryPath(3, 32, 32, false)));
}

TEST(RasterDiskCacheDirTest, FollowsTheXdgRules) {
  const char* saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied because the pointers from getenv may go stale once setenv changes the variables;
  // afterwards the pointers serve just to tell set from unset.
  const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  struct Case {
    const char *xdg, *home, *want;
  } cases[] = {
      {"/c/x", "/h", "/c/x/delvora/rasters"},
      {"relative", "/h", "/h/.cache/delvora/rasters"},  // a relative value is ignored
      {"", "/h", "/h/.cache/delvora/rasters"},
      {nullptr, "/h", "/h/.cache/delvora/rasters"},
      {nullptr, nullptr, ""},
  };
  // A null in the table means unset, which differs from set but empty. With neither variable the
  // result is an empty path.
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_CACHE_HOME", c.xdg, 1);
    else unsetenv("XDG_CACHE_HOME");
    if (c.home) setenv("HOME", c.home, 1);
    else unsetenv("HOME");
    EXPECT_EQ(RasterDiskCache::DefaultDir(), fs::path(c.want)) << (c.xdg ? c.xdg : "(unset)");
  }
  // Puts the environment back for later tests in this process. The checks above are EXPECTs, so a
  // failed one does not skip this.
  if (saved_xdg) setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
  if (saved_home) setenv("HOME", home.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
}  // namespace engine
