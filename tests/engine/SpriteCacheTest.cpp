/*
 * Checks how a sprite path becomes a texture. Sprites::Get looks the path up under the folders a
 * ScopedRoots puts in force, so the roots must stand before the lookup, and a SpriteCache bound to
 * one renderer then supplies a texture for the size asked. An SVG gets a raster per size bucket
 * and grey flag, while a PNG keeps one texture. Hits are told from misses by comparing texture
 * addresses and by rasterCount(), which counts rasters made and does not fall when one is evicted.
 */
#include "engine/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/NullRenderer.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "support/Harness.h"

namespace engine {
namespace {

class SpriteCacheTest : public ::testing::Test {
 protected:
  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  // The 64x64 frame does not limit the textures: the cases below ask for rasters up to 256x256.
  std::unique_ptr<SdlRenderer> renderer_ = SdlRenderer::CreateOffscreen(64, 64);
};

// Only the longer side is rounded up to a multiple of 8, and the other follows the sprite's own
// proportions. For the 4:1 sprite, 41x10 gives 48 wide and 48 / 4 = 12 high, although 12 is no
// multiple of 8.
TEST_F(SpriteCacheTest, SvgIsRasterisedAtTheDrawnSizeRoundedUpToTheStep) {
  struct Case {
    const char* sprite;
    int w, h, tex_w, tex_h;
  } cases[] = {
      {"sprites/red", 100, 100, 104, 104}, {"sprites/red", 104, 97, 104, 104}, {"sprites/red", 1, 3, 8, 8},
      {"sprites/red", 250, 33, 256, 256},  // stretched: sharp along the long axis
      {"sprites/wide", 200, 50, 200, 50},   {"sprites/wide", 41, 10, 48, 12},
  };
  SpriteCache cache(*renderer_);
  for (const Case& c : cases) {
    auto sprite = Sprites::Get(c.sprite);
    ASSERT_NE(sprite, nullptr);
    const Texture& t = cache.Get(*sprite, c.w, c.h);
    EXPECT_EQ(t.width(), c.tex_w) << c.w << "x" << c.h;
    EXPECT_EQ(t.height(), c.tex_h) << c.w << "x" << c.h;
  }
}

TEST_F(SpriteCacheTest, SameBucketIsRasterisedOnce) {
  auto sprite = Sprites::Get("sprites/quadrants");
  SpriteCache cache(*renderer_);
  const Texture* first = &cache.Get(*sprite, 100, 100);
  // 100x100 and 98x103 both round up to 104, so the second call must return the very same texture.
  EXPECT_EQ(&cache.Get(*sprite, 98, 103), first);
  EXPECT_EQ(cache.rasterCount(), 1);
  EXPECT_NE(&cache.Get(*sprite, 200, 200), first);
  EXPECT_EQ(&cache.Get(*sprite, 100, 100), first);
  EXPECT_EQ(cache.rasterCount(), 2);
  // The grey variant is its own texture.
  EXPECT_NE(&cache.Get(*sprite, 100, 100, true), first);
  EXPECT_EQ(cache.rasterCount(), 3);
}

TEST_F(SpriteCacheTest, LeastRecentlyUsedGoOverTheBudget) {
  auto sprite = Sprites::Get("sprites/red");
  // The budget is the exact pixel area of the first three rasters, 4096 + 3136 + 2304 = 9536, so
  // they fit together and the fourth forces an eviction.
  SpriteCache cache(*renderer_, 64 * 64 + 56 * 56 + 48 * 48);
  cache.Get(*sprite, 64, 64);
  cache.Get(*sprite, 56, 56);
  cache.Get(*sprite, 64, 64);  // most recent again
  cache.Get(*sprite, 48, 48);
  // Adding 1600 makes 11136; dropping the 56 raster (3136) brings that to 8000, so one eviction is
  // enough.
  cache.Get(*sprite, 40, 40);  // over budget: 56 goes, the least recent
  EXPECT_EQ(cache.rasterCount(), 4);
  // A count still at 4 shows that 64 survived; the step to 5 after it shows that 56 had to be made
  // again.
  cache.Get(*sprite, 64, 64);
  EXPECT_EQ(cache.rasterCount(), 4);
  cache.Get(*sprite, 56, 56);
  EXPECT_EQ(cache.rasterCount(), 5);
}

TEST_F(SpriteCacheTest, PngHasOneTextureAtItsOwnSize) {
  const auto dir = std::filesystem::temp_directory_path() / "delvora_sprite_cache_png";
  std::filesystem::create_directories(dir / "img");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "img/green.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  // The picture is written before this root is added, and the root has to be in force for the
  // lookup of "img/green", which is given without its extension.
  support::ScopedRoots png_root({dir});

  auto sprite = Sprites::Get("img/green");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->kind(), Sprite::Kind::PNG);
  EXPECT_EQ(sprite->size(), Vec2(30, 20));
  SpriteCache cache(*renderer_);
  const Texture* t = &cache.Get(*sprite, 300, 200);
  EXPECT_EQ(t->width(), 30);
  // Neither 300x200 nor 60x40 scales the picture: both get the one 30x20 texture.
  EXPECT_EQ(&cache.Get(*sprite, 60, 40), t);
  EXPECT_EQ(cache.rasterCount(), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(SpriteCacheTest, NullRendererNeverDecodes) {
  NullRenderer null;
  SpriteCache cache(null);
  auto sprite = Sprites::Get("sprites/red");
  cache.Get(*sprite, 100, 100);
  cache.Get(*sprite, 300, 300);
  EXPECT_EQ(cache.rasterCount(), 0);
}

// Width and height win over the viewBox. If one is missing it comes from the viewBox proportions,
// so width 200 with a 400x100 box gives height 50. Percentages count as missing, attributes that
// merely end in "width" or "height" do not match, and with no svg tag the size is 0x0.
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
  // Two lookups but one error: the miss itself is remembered, so a sprite asked for every frame
  // does not flood the log.
  EXPECT_EQ(Log::CountErrors(), 1);
  EXPECT_TRUE(Log::HasCaptured("sprite not found: sprites/absent", Log::Level::ERROR));
}

}  // namespace
}  // namespace engine
