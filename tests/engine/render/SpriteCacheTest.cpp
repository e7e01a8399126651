#include "engine/render/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "support/Harness.h"
#include "support/SizedOutput.h"

namespace engine {
namespace {

// The real rasteriser, counted, and optionally held back until the test lets it go.
struct CountingRasteriser {
  struct Call {
    int w, h;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  std::shared_future<void> gate;  // invalid: no hold

  SpriteCache::Rasteriser Fn() {
    return [this](const Sprite& s, int w, int h) {
      {
        std::lock_guard lock(mutex);
        calls.push_back({w, h, std::this_thread::get_id()});
      }
      // Bounded so that a cache that waits on the main thread fails instead of hanging.
      if (gate.valid()) gate.wait_for(std::chrono::seconds(10));
      return SpriteCache::DefaultRasterise(s, w, h);
    };
  }
  int count() {
    std::lock_guard lock(mutex);
    return static_cast<int>(calls.size());
  }
};

class SpriteCacheTest : public ::testing::Test {
 protected:
  std::unique_ptr<SpriteCache> Cache(int64_t budget = 0) {
    auto c = std::make_unique<SpriteCache>(*renderer_, budget);
    c->SetRasteriser(counter_.Fn());
    return c;
  }
  static std::shared_ptr<Sprite> S(const char* path) { return Sprites::Get(path); }
  static std::vector<std::shared_ptr<const Sprite>> Generated(int n) {
    std::vector<std::shared_ptr<const Sprite>> sprites;
    for (int i = 0; i < n; ++i)
      sprites.push_back(std::make_shared<const Sprite>(
          "gen/" + std::to_string(i), "gen.svg", Sprite::Kind::SVG, Vec2(10, 10),
          std::make_shared<const std::string>(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                              R"(<rect width="10" height="10" fill="#123456"/></svg>)")));
    return sprites;
  }

  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  std::unique_ptr<SdlRenderer> renderer_ = SdlRenderer::CreateOffscreen(540, 960);
  CountingRasteriser counter_;
};

TEST_F(SpriteCacheTest, AFirstDrawIsRasterisedAtItsSizeClass) {
  struct Case {
    const char* sprite;
    int w, h, tex_w, tex_h;
  } cases[] = {
      {"sprites/red", 100, 100, 128, 128},  {"sprites/red", 91, 91, 91, 91},   {"sprites/red", 1, 3, 8, 8},
      {"sprites/red", 250, 33, 256, 256},   // stretched: sharp along the long axis
      {"sprites/wide", 200, 50, 256, 64},   {"sprites/wide", 41, 10, 45, 12},
      {"sprites/red", 2000, 2000, 540, 540},  // never above the output
      {"sprites/wide", 4000, 1000, 540, 135}, {"sprites/red", 540, 540, 540, 540},
  };
  for (const Case& c : cases) {
    auto cache = Cache();
    const Texture* t = cache->Get(*S(c.sprite), c.w, c.h);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), c.tex_w) << c.sprite << " " << c.w << "x" << c.h;
    EXPECT_EQ(t->height(), c.tex_h) << c.sprite << " " << c.w << "x" << c.h;
  }
}

TEST_F(SpriteCacheTest, ScaledDrawsReuseARasterWithinTheBoundedFactor) {
  auto cache = Cache();
  const Texture* base = cache->Get(*S("sprites/quadrants"), 200, 200);  // 256
  ASSERT_EQ(base->width(), 256);
  // A tween or a random scale: smaller down to a third, larger up to half again, or tiny.
  for (int px : {86, 150, 256, 300, 384, 20, 2}) EXPECT_EQ(cache->Get(*S("sprites/quadrants"), px, px), base) << px;
  EXPECT_EQ(counter_.count(), 1);
  // Beyond the bound a new class is made, and the draw in between takes the nearer one.
  const Texture* big = cache->Get(*S("sprites/quadrants"), 390, 390);
  EXPECT_EQ(big->width(), 512);
  EXPECT_EQ(cache->Get(*S("sprites/quadrants"), 80, 80)->width(), 91);
  EXPECT_EQ(cache->Get(*S("sprites/quadrants"), 250, 250), base);
  EXPECT_EQ(cache->Get(*S("sprites/quadrants"), 300, 300), big);  // down from above before up from below
  EXPECT_EQ(counter_.count(), 3);
  // The grey variant is its own raster.
  EXPECT_NE(cache->Get(*S("sprites/quadrants"), 200, 200, true), base);
  EXPECT_EQ(counter_.count(), 4);
}

TEST_F(SpriteCacheTest, EvictionNeverTakesWhatTheLastFrameDrew) {
  // Room for one 128² raster only, and three drawn in one frame: all stay, in that frame and
  // into the next.
  auto cache = Cache(128 * 128);
  const Sprite &a = *S("sprites/red"), &b = *S("sprites/quadrants"), &c = *S("sprites/blue");
  cache->BeginFrame();
  const Texture* ta = cache->Get(a, 100, 100);
  cache->Get(b, 100, 100);
  cache->Get(c, 100, 100);
  EXPECT_EQ(cache->size(), 3);
  EXPECT_EQ(cache->Get(a, 100, 100), ta);
  cache->BeginFrame();
  EXPECT_EQ(cache->size(), 3);
  EXPECT_EQ(counter_.count(), 3);
  // Drawn alone, c stays although it alone is over budget.
  cache->Get(c, 100, 100);
  cache->BeginFrame();
  EXPECT_EQ(cache->size(), 1);
  cache->Get(c, 100, 100);
  EXPECT_EQ(counter_.count(), 3);
}

TEST_F(SpriteCacheTest, EvictionGoesByLastDrawnFrameNotByArrival) {
  auto cache = Cache(2 * 128 * 128);
  const Sprite &a = *S("sprites/red"), &b = *S("sprites/quadrants"), &c = *S("sprites/blue");
  cache->BeginFrame();
  cache->Get(a, 100, 100);
  cache->Get(b, 100, 100);
  cache->BeginFrame();
  cache->Get(a, 100, 100);  // a, the oldest raster, drawn again
  cache->Get(c, 100, 100);
  cache->BeginFrame();
  EXPECT_EQ(cache->size(), 2);
  cache->Get(a, 100, 100);
  cache->Get(c, 100, 100);
  EXPECT_EQ(counter_.count(), 3);
  cache->Get(b, 100, 100);  // b went
  EXPECT_EQ(counter_.count(), 4);
}

TEST_F(SpriteCacheTest, TheDefaultBudgetGrowsWithTheWorkingSet) {
  auto cache = Cache();
  cache->BeginFrame();
  const int64_t base = cache->budget();
  EXPECT_EQ(base, int64_t(SpriteCache::kBudgetScreens) * 540 * 960);
  // Forty different full-output pictures in one frame: more than half the base budget.
  const auto sprites = Generated(40);
  int64_t drawn = 0;
  for (const auto& sp : sprites) {
    const Texture* t = cache->Get(*sp, 540, 540);
    drawn += int64_t(t->width()) * t->height();
  }
  ASSERT_GT(2 * drawn, base) << "the fixture no longer outgrows the base budget";
  cache->BeginFrame();
  EXPECT_EQ(cache->budget(), 2 * drawn);
}

TEST_F(SpriteCacheTest, PrewarmedRastersOverTheBaseBudgetStayUntilTheyAreDrawn) {
  auto cache = Cache();
  cache->BeginFrame();
  const int64_t base = cache->budget();
  const auto sprites = Generated(40);
  for (const auto& sp : sprites) cache->Prewarm(*sp, 540, 540, false);
  cache->FinishPending();
  ASSERT_GT(cache->pixels(), base) << "the fixture no longer outgrows the base budget";
  for (int frame = 0; frame < 3; ++frame) cache->BeginFrame();
  EXPECT_EQ(cache->size(), 40);
  for (const auto& sp : sprites) cache->Get(*sp, 540, 540);
  EXPECT_EQ(counter_.count(), 40);
}

TEST_F(SpriteCacheTest, StreamingMissesRasteriseInTheBackgroundAndDrawTheOldRasterMeanwhile) {
  auto cache = Cache();
  const Sprite& s = *S("sprites/quadrants");
  const Texture* old = cache->Get(s, 100, 100);  // 128, before the window grew
  ASSERT_EQ(old->width(), 128);
  cache->SetStreaming(true);
  std::promise<void> release;
  counter_.gate = release.get_future().share();
  // Three times larger: a new class is due; the frame gets the old raster, scaled, at once.
  EXPECT_EQ(cache->Get(s, 300, 300), old);
  EXPECT_EQ(cache->pendingCount(), 1);
  EXPECT_EQ(cache->Get(s, 310, 310), old);  // no second job for the same need
  EXPECT_EQ(cache->pendingCount(), 1);
  // A sprite with nothing in yet draws nothing rather than the checker.
  EXPECT_EQ(cache->Get(*S("sprites/red"), 100, 100), nullptr);
  release.set_value();
  cache->FinishPending();
  EXPECT_EQ(cache->Get(s, 300, 300)->width(), 362);
  EXPECT_EQ(counter_.count(), 3);
}

TEST_F(SpriteCacheTest, LateRastersAreThoseStartedAfterStartUpWhenEverTheyRun) {
  auto cache = Cache();
  cache->Get(*S("sprites/red"), 10, 10);  // made during start-up
  std::promise<void> release;
  counter_.gate = release.get_future().share();
  cache->Prewarm(*S("sprites/blue"), 100, 100, false);  // started during start-up, still running
  cache->MarkStartup();
  cache->Prewarm(*S("sprites/quadrants"), 100, 100, false);
  cache->SetStreaming(true);
  cache->Get(*S("sprites/white"), 100, 100);
  release.set_value();
  cache->FinishPending();
  EXPECT_EQ(counter_.count(), 4);
  EXPECT_EQ(cache->lateRasterCount(), 2);
  cache->MarkStartup();  // the next scene's first frame starts the count again
  EXPECT_EQ(cache->lateRasterCount(), 0);
}

TEST_F(SpriteCacheTest, AHugeDeclaredSizeIsCappedWithAnErrorNamingTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_sprite_cache_huge_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "art");
  {
    std::ofstream(dir / "art/huge.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200000" height="20">)"
                                           R"(<rect width="200000" height="20" fill="#ff0000"/></svg>)";
  }
  support::ScopedRoots root({dir});
  Log::ClearCaptured();
  Log::SetConsole(false);
  auto sprite = Sprites::Get("art/huge");
  Log::SetConsole(true);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(Log::CountErrors(), 1);
  EXPECT_TRUE(Log::HasCaptured((dir / "art/huge.svg").string(), Log::Level::ERROR));
  // An output larger than the cap, so that only the cap limits a draw at the declared size.
  support::SizedOutput huge(9000, 21000);
  SpriteCache cache(huge);
  cache.SetRasteriser(counter_.Fn());
  const Texture* t = cache.Get(*sprite, 200000, 20);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), SpriteCache::kMaxSide);
  ASSERT_EQ(counter_.count(), 1);
  EXPECT_EQ(counter_.calls[0].w, SpriteCache::kMaxSide);
  std::filesystem::remove_all(dir);
}

TEST_F(SpriteCacheTest, PngHasOneTextureAtItsOwnSize) {
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_sprite_cache_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "img");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "img/green.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  support::ScopedRoots png_root({dir});

  auto sprite = Sprites::Get("img/green");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->kind(), Sprite::Kind::PNG);
  EXPECT_EQ(sprite->size(), Vec2(30, 20));
  auto cache = Cache();
  const Texture* t = cache->Get(*sprite, 300, 200);
  EXPECT_EQ(t->width(), 30);
  EXPECT_EQ(cache->Get(*sprite, 60, 40), t);
  EXPECT_EQ(counter_.count(), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(SpriteCacheTest, NullRendererNeverDecodes) {
  NullRenderer null;
  SpriteCache cache(null);
  cache.SetRasteriser(counter_.Fn());
  auto sprite = S("sprites/red");
  cache.Get(*sprite, 100, 100);
  cache.Get(*sprite, 300, 300);
  cache.Prewarm(*sprite, 200, 200, false);
  EXPECT_EQ(counter_.count(), 0);
  EXPECT_EQ(cache.pendingCount(), 0);
}

// n square SVG sprites of their own, for tests that count uploads.
std::vector<std::shared_ptr<const Sprite>> SquareSprites(int n) {
  std::vector<std::shared_ptr<const Sprite>> sprites;
  for (int i = 0; i < n; ++i)
    sprites.push_back(std::make_shared<const Sprite>("gen/" + std::to_string(i), "gen.svg", Sprite::Kind::SVG,
                                                     Vec2(10, 10), std::make_shared<const std::string>("")));
  return sprites;
}

// Prewarmed rasters come in a bounded number of pixels a frame, so a warm start or a resize
// does not spend one frame uploading everything; a raster a frame draws is never held back.
TEST(SpriteCacheUploadTest, PrewarmsUploadAtMostTheAllowanceAFrameAndADrawnOneAtOnce) {
  constexpr int kOut = 1000;  // 2 M pixels a frame: three 724² rasters, not four
  const int64_t allowance = int64_t(SpriteCache::kUploadScreens) * kOut * kOut;
  support::SizedOutput out(kOut, kOut);
  SpriteCache cache(out);
  std::atomic<int> made{0};
  cache.SetRasteriser([&made](const Sprite&, int w, int h) {
    ++made;
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  });
  const auto sprites = SquareSprites(13);
  const int64_t one = 724 * 724;
  // Twelve prewarmed, all made before the first frame, and one drawn later.
  for (int i = 0; i < 12; ++i) cache.Prewarm(*sprites[i], 700, 700, false);
  cache.WaitForRasters();
  ASSERT_EQ(made.load(), 12);
  ASSERT_EQ(out.uploads, 0) << "made rasters wait for a frame to upload them";
  const int per_frame = int(allowance / one);
  ASSERT_EQ(per_frame, 3) << "the fixture no longer straddles the allowance";
  std::vector<int64_t> frames;
  while (cache.pendingCount() > 0 && frames.size() < 20) {
    const int64_t before = out.uploaded_pixels;
    cache.BeginFrame();
    frames.push_back(out.uploaded_pixels - before);
    if (frames.size() == 2) {
      // Mid-way, a frame draws a sprite of its own: it comes in now, over the allowance.
      const int64_t drawn_before = out.uploaded_pixels;
      const Texture* t = cache.Get(*sprites[12], 700, 700);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->width(), 724);
      EXPECT_EQ(out.uploaded_pixels - drawn_before, one);
    }
  }
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_LE(frames[i], allowance) << "frame " << i;
  // 12 rasters, 3 a frame: in 4 frames, each of them full.
  EXPECT_EQ(frames, std::vector<int64_t>(4, 3 * one));
  EXPECT_EQ(cache.size(), 13);
  EXPECT_EQ(made.load(), 13);
}

// In a window the uploads also stop at a time allowance: a software GL can spend a
// millisecond a megabyte, so a warm start's list would otherwise fill its first frames.
TEST(SpriteCacheUploadTest, PrewarmsStopAtTheTimeAllowanceButOneAlwaysComesIn) {
  struct Case {
    double ms_per_upload;
    std::vector<int> per_frame;
  } cases[] = {
      {0.0, {3, 3, 3, 3}},           // quick uploads: the pixel allowance holds
      {1.4, {3, 3, 3, 3}},           // three fit in 3 ms (4.2 ms spent, the third started at 2.8)
      {2.0, {2, 2, 2, 2, 2, 2}},     // the third would start at 4 ms
      {10.0, std::vector<int>(12, 1)},  // slower than the whole allowance: one a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms_per_upload << " ms an upload");
    support::SizedOutput out(1000, 1000);
    SpriteCache cache(out);
    cache.SetRasteriser(
        [](const Sprite&, int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888); });
    // Each upload takes its time on this clock.
    cache.SetUploadTimeBudget(3.0, [&] { return out.uploads * c.ms_per_upload; });
    const auto sprites = SquareSprites(13);
    for (int i = 0; i < 12; ++i) cache.Prewarm(*sprites[i], 700, 700, false);
    cache.WaitForRasters();
    std::vector<int> per_frame;
    while (cache.pendingCount() > 0 && per_frame.size() < 20) {
      const int before = out.uploads;
      cache.BeginFrame();
      per_frame.push_back(out.uploads - before);
      if (per_frame.size() == 1) {
        // The time allowance is spent, yet a sprite the frame draws comes in now.
        const int drawn_before = out.uploads;
        ASSERT_NE(cache.Get(*sprites[12], 700, 700), nullptr);
        EXPECT_EQ(out.uploads - drawn_before, 1);
      }
    }
    EXPECT_EQ(per_frame, c.per_frame);
  }
}

TEST(SpriteSizeTest, NaturalSizeComesFromWidthHeightOrViewBox) {
  struct Case {
    const char* svg;
    Vec2 size;
  } cases[] = {
      {R"(<svg xmlns="x" width="240px" height="120px" viewBox="0 0 10 10">)", {240, 120}},
      {R"(<svg width='64' height='32'>)", {64, 32}},
      {R"(<?xml version="1.0"?><svg viewBox="0 0 300 150">)", {300, 150}},
      {R"(<svg width="200" viewBox="0,0,400,100">)", {200, 50}},
      {R"(<svg height="50" viewBox="0 0 400 100">)", {200, 50}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 30 40">)", {30, 40}},
      {R"(<svg stroke-width="3" x-height="9">)", {0, 0}},
      {R"(<rect width="5" height="5"/>)", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sprites::SvgSize(c.svg), c.size) << c.svg;
}

TEST(SpritesTest, RegistryGivesOneSpritePerPathAndRemembersMisses) {
  support::ScopedRoots roots({DELVORA_TEST_FIXTURES});
  auto a = Sprites::Get("sprites/red");
  EXPECT_EQ(Sprites::Get("sprites/red"), a);
  EXPECT_EQ(a->kind(), Sprite::Kind::SVG);
  EXPECT_EQ(a->size(), Vec2(100, 100));
  Log::ClearCaptured();
  Log::SetConsole(false);
  EXPECT_EQ(Sprites::Get("sprites/absent"), nullptr);
  EXPECT_EQ(Sprites::Get("sprites/absent"), nullptr);
  Log::SetConsole(true);
  EXPECT_EQ(Log::CountErrors(), 1);
  EXPECT_TRUE(Log::HasCaptured("sprite not found: sprites/absent", Log::Level::ERROR));
}

}  // namespace
}  // namespace engine
