// What the sprite cache holds in memory: pixels made on the workers wait for their upload in a
// bounded amount, a raster lives as a texture only (the disk cache brings an evicted one back),
// what may show much later is kept on the disk rather than in memory, and the budget comes from
// the window's pixels while a coming scene's prewarm stays until it shows.
#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/FrameStats.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "support/SizedOutput.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Square sprites with documents of their own, so each has its own disk entries.
std::vector<std::shared_ptr<const Sprite>> Squares(int n, const char* prefix = "mem") {
  std::vector<std::shared_ptr<const Sprite>> out;
  for (int i = 0; i < n; ++i) {
    const std::string name = std::string(prefix) + "/" + std::to_string(i);
    out.push_back(std::make_shared<const Sprite>(name, name + ".svg", Sprite::Kind::SVG, Vec2(10, 10),
                                                 std::make_shared<const std::string>("<svg id='" + name + "'/>")));
  }
  return out;
}

// A raster-sized surface per call, counted; the pixels do not matter here.
struct Rasteriser {
  std::atomic<int> made{0};
  SpriteCache::Rasteriser Fn() {
    return [this](const Sprite&, int w, int h) {
      ++made;
      return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    };
  }
};

// Polls (bounded) until the condition holds: the workers run on their own.
template <typename F>
bool Eventually(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

class SpriteCacheMemoryTest : public ::testing::Test {
 protected:
  SpriteCacheMemoryTest() { fs::remove_all(dir_); }
  ~SpriteCacheMemoryTest() override {
    cache_.reset();
    fs::remove_all(dir_);
  }
  SpriteCache& Cache(bool disk = true) {
    cache_ = std::make_unique<SpriteCache>(out_);
    cache_->SetRasteriser(raster_.Fn());
    if (disk) cache_->SetDiskCache(std::make_shared<RasterDiskCache>(dir_));
    return *cache_;
  }
  static constexpr int kW = 540, kH = 960;
  fs::path dir_ = fs::temp_directory_path() / ("delvora_memory_" + std::to_string(getpid()));
  support::SizedOutput out_{kW, kH};
  Rasteriser raster_;
  std::unique_ptr<SpriteCache> cache_;
};

// A warm start reads a whole list from the disk on the workers: without a bound every raster
// would sit on the CPU, waiting for its upload, beside the textures already up.
TEST_F(SpriteCacheMemoryTest, PixelsWaitingForTheirUploadStayUnderTheLimitAndAllComeIn) {
  SpriteCache& cache = Cache(false);
  const int64_t limit = std::max<int64_t>(int64_t(SpriteCache::kMadeScreens) * kW * kH * 4, 8 << 20);
  const auto sprites = Squares(40);
  const int64_t one = 512 * 512 * 4;
  ASSERT_GT(40 * one, 2 * limit) << "the fixture no longer outgrows the limit";
  for (const auto& s : sprites) cache.Prewarm(*s, 500, 500, false);
  // The workers make what the limit allows, then wait for the frames to upload some.
  ASSERT_TRUE(Eventually([&] { return SpriteCache::MadeBytes() + one > limit; }));
  EXPECT_LE(SpriteCache::MadeBytes(), limit);
  EXPECT_LT(raster_.made.load(), 40);
  // A frame only once a raster is ready for it: the workers keep their own pace, and frames
  // spun while they work would count towards letting the prewarms go.
  int frames = 0;
  while (cache.size() < 40) {
    ASSERT_TRUE(Eventually([&] { return cache.readyCount() > 0; })) << cache.size() << " came in, then none";
    const int before = cache.size();
    cache.BeginFrame();
    ++frames;
    EXPECT_LE(SpriteCache::MadeBytes(), limit) << "frame " << frames;
    ASSERT_GT(cache.size(), before) << "a ready raster was not taken in, frame " << frames;
  }
  EXPECT_EQ(raster_.made.load(), 40);
  EXPECT_EQ(SpriteCache::MadeBytes(), 0) << "an uploaded raster keeps no CPU copy";
}

// A frame waiting for a raster the workers have not reached runs it itself, whatever the limit.
TEST_F(SpriteCacheMemoryTest, ADrawThatWaitsIsNeverHeldBackByTheLimit) {
  SpriteCache& cache = Cache(false);
  for (const auto& s : Squares(40, "queued")) cache.Prewarm(*s, 500, 500, false);
  const auto late = Squares(1, "drawn");
  const Texture* t = cache.Get(*late[0], 500, 500);  // not streaming: waits
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 512);
  cache.FinishPending();
}

// One place only: once uploaded the pixels are gone from the CPU; evicted, the raster comes
// back from the disk in the frame that draws it, not from the rasteriser.
TEST_F(SpriteCacheMemoryTest, AnEvictedRasterComesBackFromTheDiskOnTheFrameThatDrawsIt) {
  SpriteCache& cache = Cache();
  cache.SetStreaming(true);
  cache.SetUploadTimeBudget(0);
  const auto sprites = Squares(30);
  const Sprite& first = *sprites[0];
  cache.BeginFrame();
  cache.Get(first, 500, 500);
  cache.FinishPending();
  ASSERT_NE(cache.Get(first, 500, 500), nullptr);
  EXPECT_EQ(SpriteCache::MadeBytes(), 0);
  // Frames of other full rasters push it out of the budget.
  for (int frame = 0; frame < 30; ++frame) {
    cache.BeginFrame();
    cache.Get(*sprites[1 + frame % 29], 500, 500);
    cache.FinishPending();
  }
  cache.BeginFrame();
  ASSERT_LE(cache.pixels(), cache.budget());
  const int made = raster_.made.load(), hits = cache.diskHits();
  // Drawn again: read from the disk now, at the size it had.
  const Texture* back = cache.Get(first, 500, 500);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 512);
  EXPECT_EQ(raster_.made.load(), made);
  EXPECT_EQ(cache.diskHits(), hits + 1);
}

// Panels not opened yet and prefabs over a zoom range go to the disk, not into textures; the
// draw that comes to want one takes that raster, at that size class, in its own frame.
TEST_F(SpriteCacheMemoryTest, APrewarmForLaterIsOnTheDiskNotInMemoryUntilDrawn) {
  SpriteCache& cache = Cache();
  const auto sprites = Squares(3);
  for (const auto& s : sprites) cache.PrewarmLater(*s, 200, 200, false);
  cache.WaitForRasters();
  cache.BeginFrame();
  EXPECT_EQ(raster_.made.load(), 3);
  EXPECT_EQ(cache.size(), 0);
  EXPECT_EQ(out_.uploads, 0);
  EXPECT_EQ(cache.pendingCount(), 0);
  EXPECT_EQ(SpriteCache::MadeBytes(), 0);
  cache.SetStreaming(true);
  cache.SetUploadTimeBudget(0);
  // Drawn a little smaller than prewarmed: the raster on the disk (256) serves, none is made.
  const Texture* t = cache.Get(*sprites[0], 150, 150);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 256);
  EXPECT_EQ(raster_.made.load(), 3);
  // A second start prewarming the same finds them there and makes nothing.
  SpriteCache& again = Cache();
  for (const auto& s : sprites) again.PrewarmLater(*s, 200, 200, false);
  again.WaitForRasters();
  again.BeginFrame();
  EXPECT_EQ(raster_.made.load(), 3);
}

// Drawn before the prewarm-for-later job ran: the draw's frame takes that job over.
TEST_F(SpriteCacheMemoryTest, ADrawOfAPrewarmForLaterStillQueuedUsesItsRaster) {
  SpriteCache& cache = Cache();
  const auto sprites = Squares(1);
  cache.PrewarmLater(*sprites[0], 200, 200, false);
  const Texture* t = cache.Get(*sprites[0], 200, 200);  // not streaming: waits
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 256);
  cache.FinishPending();
  EXPECT_EQ(raster_.made.load(), 1);
  EXPECT_EQ(cache.size(), 1);
}

// A disk cache that cannot take it (full, read-only, not a folder): the raster made is held.
TEST_F(SpriteCacheMemoryTest, APrewarmForLaterTheDiskRefusesIsHeld) {
  fs::create_directories(dir_.parent_path());
  { std::ofstream(dir_) << "not a folder"; }
  SpriteCache& cache = Cache();
  const auto sprites = Squares(2);
  for (const auto& s : sprites) cache.PrewarmLater(*s, 200, 200, false);
  cache.FinishPending();
  EXPECT_EQ(cache.size(), 2);
  EXPECT_EQ(raster_.made.load(), 2);
}

// Without a disk cache nothing could bring it back: a prewarm for later is held like any.
TEST_F(SpriteCacheMemoryTest, WithoutADiskCacheAPrewarmForLaterIsHeld) {
  SpriteCache& cache = Cache(false);
  const auto sprites = Squares(2);
  for (const auto& s : sprites) cache.PrewarmLater(*s, 200, 200, false);
  cache.FinishPending();
  EXPECT_EQ(cache.size(), 2);
}

// The budget is the window's pixels (a few screens), not everything prewarmed: what a coming
// scene prewarmed stays until it has shown (or long enough that it will not), what the last
// frame drew always stays, and the rest goes oldest-drawn first.
TEST_F(SpriteCacheMemoryTest, TheBudgetIsTheWindowsPixelsAndKeepsWhatTheComingSceneNeeds) {
  SpriteCache& cache = Cache();
  cache.BeginFrame();
  const int64_t screens = int64_t(SpriteCache::kBudgetScreens) * kW * kH;
  EXPECT_EQ(cache.budget(), screens);
  // The coming scene: more than the budget, prewarmed.
  const auto scene = Squares(40, "scene");
  for (const auto& s : scene) cache.Prewarm(*s, 500, 500, false);
  cache.FinishPending();
  const int64_t prewarmed = cache.pixels();
  ASSERT_GT(prewarmed, screens) << "the fixture no longer outgrows the budget";
  for (int frame = 0; frame < 10; ++frame) cache.BeginFrame();
  EXPECT_EQ(cache.size(), 40) << "a prewarm was evicted before it showed";
  // Ten of them show, frame after frame; the thirty others that never do are let go after a
  // while, down to the budget, and the ten stay.
  for (int frame = 0; frame <= SpriteCache::kPrewarmKeptFrames + 1; ++frame) {
    for (int i = 0; i < 10; ++i) cache.Get(*scene[i], 500, 500);
    cache.BeginFrame();
  }
  // Twice the frame's ten is a little over the screens here.
  EXPECT_EQ(cache.budget(), std::max<int64_t>(screens, 2 * 10 * 512 * 512));
  EXPECT_LE(cache.pixels(), cache.budget());
  EXPECT_EQ(cache.size(), int(cache.budget() / (512 * 512)));
  for (int i = 0; i < 10; ++i) cache.Get(*scene[i], 500, 500);
  EXPECT_EQ(raster_.made.load(), 40) << "what the last frame drew was evicted";
}

// A large release is spread over frames: no frame frees more than its share.
TEST_F(SpriteCacheMemoryTest, EvictionFreesAtMostItsShareAFrame) {
  SpriteCache& cache = Cache();
  for (const auto& s : Squares(60, "burst")) cache.PrewarmSide(*s, 512, false);
  cache.FinishPending();
  const int64_t share = int64_t(SpriteCache::kEvictScreens) * kW * kH;
  ASSERT_GT(cache.pixels() - cache.budget(), 2 * share) << "the fixture no longer needs several frames";
  int frames = 0;
  while (cache.pixels() > cache.budget() && frames < 20) {
    const int64_t before = cache.pixels();
    cache.BeginFrame();
    EXPECT_LE(before - cache.pixels(), share + 512 * 512);
    ++frames;
  }
  EXPECT_GT(frames, 2);
  EXPECT_LE(cache.pixels(), cache.budget());
}

// The budget follows the window: four times the pixels, four times the budget.
TEST_F(SpriteCacheMemoryTest, TheBudgetScalesWithTheWindow) {
  SpriteCache& cache = Cache();
  cache.BeginFrame();
  const int64_t small = cache.budget();
  out_.Resize(2 * kW, 2 * kH);
  cache.BeginFrame();
  EXPECT_EQ(cache.budget(), 4 * small);
}

// Texture megabytes by kind: what the renderer counts for text and the rest, and the sprite
// cache for world and UI sprites, reported by --frame-stats.
TEST_F(SpriteCacheMemoryTest, TextureBytesAreCountedByKindWhileTheTexturesLive) {
  SpriteCache& cache = Cache(false);
  const auto sprites = Squares(2);
  cache.Get(*sprites[0], 100, 100, false, TextureKind::WORLD_SPRITE);
  cache.Get(*sprites[1], 60, 60);
  EXPECT_EQ(cache.TextureBytes(TextureKind::WORLD_SPRITE), 128 * 128 * 4);
  EXPECT_EQ(cache.TextureBytes(TextureKind::UI_SPRITE), 64 * 64 * 4);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 10, 32, SDL_PIXELFORMAT_ARGB8888);
  {
    std::shared_ptr<Texture> text = out_.Upload(s, TextureKind::TEXT);
    std::shared_ptr<Texture> copy = text;
    text.reset();
    EXPECT_EQ(out_.TextureBytes(TextureKind::TEXT), 30 * 10 * 4);
    EXPECT_EQ(copy->width(), 30);
  }
  SDL_FreeSurface(s);
  EXPECT_EQ(out_.TextureBytes(TextureKind::TEXT), 0);
  cache.Clear();
  EXPECT_EQ(cache.TextureBytes(TextureKind::WORLD_SPRITE), 0);

  FrameStats::Extra extra;
  extra.texture_mb = {{"world_sprites", 12.5}, {"ui_sprites", 3}, {"text", 1.25}, {"other", 0.5}};
  const auto j = nlohmann::json::parse(FrameStats::ToJson(FrameStats().Summarise(), 0, 0, {}, extra));
  EXPECT_DOUBLE_EQ(j["texture_mb"]["world_sprites"].get<double>(), 12.5);
  EXPECT_DOUBLE_EQ(j["texture_mb"]["text"].get<double>(), 1.25);
  EXPECT_EQ(j["texture_mb"].size(), 4u);
}

}  // namespace
}  // namespace engine
