// Which raster a world sprite is drawn from: the size class of its drawn size at the zoom the
// camera is at, every class of the camera's zoom range made at start-up, none after it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "support/Harness.h"
#include "support/SizedOutput.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A tall tile, 100×140 as its document says.
std::shared_ptr<const Sprite> Tile(const char* name = "class/tile") {
  return std::make_shared<const Sprite>(name, std::string(name) + ".svg", Sprite::Kind::SVG, Vec2(100, 140),
                                        std::make_shared<const std::string>(std::string("<svg id='") + name + "'/>"));
}

SpriteCache::Rasteriser Blank(std::atomic<int>& made) {
  return [&made](const Sprite&, int w, int h) {
    ++made;
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  };
}

class WorldSizeClassTest : public ::testing::Test {
 protected:
  WorldSizeClassTest() { fs::remove_all(dir_); }
  ~WorldSizeClassTest() override {
    cache_.reset();
    fs::remove_all(dir_);
  }
  SpriteCache& Cache(bool disk) {
    cache_ = std::make_unique<SpriteCache>(out_);
    cache_->SetRasteriser(Blank(made_));
    if (disk) cache_->SetDiskCache(std::make_shared<RasterDiskCache>(dir_));
    cache_->BeginFrame();  // takes the output's size
    return *cache_;
  }
  fs::path dir_ = fs::temp_directory_path() / ("delvora_classes_" + std::to_string(getpid()));
  support::SizedOutput out_{1080, 1920};
  std::atomic<int> made_{0};
  std::unique_ptr<SpriteCache> cache_;
};

// A world draw's long side, as the ladder gives it.
struct Draw {
  int w, h, long_side;
};

TEST_F(WorldSizeClassTest, AWorldDrawTakesTheClassOfItsSizeFromTheRangePrewarmed) {
  SpriteCache& cache = Cache(true);
  auto tile = Tile();
  // From 180×252 to 720×1008 output pixels: the classes 362 up to 1024, and 256 for the
  // smallest draws to reuse.
  cache.PrewarmWorldRange(*tile, 180, 252, 720, 1008, false);
  cache.FinishPending();
  EXPECT_EQ(made_.load(), 5);
  cache.MarkStartup();
  const Draw own[] = {
      {360, 504, 512}, {720, 1008, 1024}, {517, 724, 724}, {200, 280, 362},
      {365, 512, 512}, {366, 513, 724},   {184, 258, 362},  // either side of a class's edge
      {1000, 1400, 1024},  // past the range: the largest within the bound, no new class
  };
  for (const Draw& d : own) {
    const Texture* t = cache.Get(*tile, d.w, d.h, false, TextureKind::WORLD_SPRITE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->height(), d.long_side) << d.w << "x" << d.h;
  }
  // Small draws reuse what there is within the bound, tiny ones anything larger.
  for (const Draw& d : {Draw{180, 252, 252}, Draw{120, 168, 168}, Draw{20, 28, 28}}) {
    const Texture* t = cache.Get(*tile, d.w, d.h, false, TextureKind::WORLD_SPRITE);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->height(), d.long_side) << d.w << "x" << d.h;
    if (d.long_side >= SpriteCache::kTiny)
      EXPECT_LE(float(t->height()), d.long_side * SpriteCache::kMaxDown) << d.w << "x" << d.h;
  }
  EXPECT_EQ(cache.lateRasterCount(), 0);
}

// With nothing to keep classes on, they would all be held: the range gets the rasters the
// bound has its draws reuse, and every draw of it finds one without a new raster.
TEST_F(WorldSizeClassTest, WithNoDiskTheRangeKeepsToTheRastersItsDrawsReuse) {
  SpriteCache& cache = Cache(false);
  auto tile = Tile();
  cache.PrewarmWorldRange(*tile, 180, 252, 720, 1008, false);
  cache.FinishPending();
  EXPECT_EQ(made_.load(), 2);  // 1024 for the range's top half, 256 for its bottom
  cache.MarkStartup();
  for (const Draw& d : {Draw{720, 1008, 1008}, Draw{360, 504, 504}, Draw{366, 513, 513},
                        Draw{200, 280, 280}, Draw{180, 252, 252}}) {
    const Texture* t = cache.Get(*tile, d.w, d.h, false, TextureKind::WORLD_SPRITE);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->height() * SpriteCache::kMaxUp, float(d.long_side)) << d.w << "x" << d.h;
    EXPECT_LE(float(t->height()), d.long_side * SpriteCache::kMaxDown) << d.w << "x" << d.h;
  }
  EXPECT_EQ(cache.lateRasterCount(), 0);
}

TEST_F(WorldSizeClassTest, ADrawWhoseClassIsOnTheDiskDrawsWhatIsHeldUntilItComesIn) {
  SpriteCache& cache = Cache(true);
  auto tile = Tile();
  cache.PrewarmWorldRange(*tile, 180, 252, 720, 1008, false);
  cache.FinishPending();
  ASSERT_EQ(cache.size(), 0) << "prewarmed for later: on the disk only";
  cache.MarkStartup();
  cache.SetStreaming(true);
  // The close-up's raster is read at once: nothing of the tile is held yet.
  EXPECT_EQ(cache.Get(*tile, 720, 1008, false, TextureKind::WORLD_SPRITE)->height(), 1024);
  cache.BeginFrame();
  // Zoomed out: the held raster, minified, while the nearer class is read on a worker (unless
  // the worker is done by then).
  const int meanwhile = cache.Get(*tile, 360, 504, false, TextureKind::WORLD_SPRITE)->height();
  EXPECT_TRUE(meanwhile == 1024 || meanwhile == 512) << meanwhile;
  cache.WaitForRasters();
  cache.BeginFrame();
  EXPECT_EQ(cache.Get(*tile, 360, 504, false, TextureKind::WORLD_SPRITE)->height(), 512);
  EXPECT_EQ(cache.lateRasterCount(), 0);
  EXPECT_EQ(cache.rasterCount(), 5);  // all made before start-up ended
}

TEST_F(WorldSizeClassTest, AUiDrawStillReusesARasterWithinTheBound) {
  SpriteCache& cache = Cache(true);
  auto icon = Tile("class/icon");
  EXPECT_EQ(cache.Get(*icon, 720, 1008)->height(), 1024);
  cache.PrewarmLater(*icon, 360, 504, false);
  cache.FinishPending();
  EXPECT_EQ(cache.Get(*icon, 360, 504)->height(), 1024);
  EXPECT_EQ(made_.load(), 1);
}

// The game's camera: the far view, the close view and the logo's close-up, at 1080×1920.
constexpr float kFar = 16.f, kClose = 9.6f, kLogo = 4.8f;
constexpr const char* kTileTemplate =
    R"({"name": "tile", "components": [{"type": "SpriteRenderer", "sprite": "sprites/slab", "size": [3.6, 5.04]}]})";

class WorldZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    ComponentRegistry::RegisterBuiltins();
    std::string err;
    ASSERT_TRUE(Resources::AddTemplate("class/tile", kTileTemplate, &err)) << err;
    h_.render().SetRenderer(out_);
    cache().SetRasteriser(Blank(made_));
    cache().SetDiskCache(std::make_shared<RasterDiskCache>(dir_));
    cam_ = h_.world().CreateRoot("Cam")->AddComponent<Camera>();
    cam_->orthographicSize = kLogo;
  }
  void TearDown() override {
    Resources::ClearTemplates();
    h_.render().SetRenderer(nullptr);
    fs::remove_all(dir_);
  }
  SpriteCache& cache() { return h_.render().sprites(); }
  // The tile's drawn long side at the camera's zoom, in output pixels.
  float Drawn() const { return 5.04f * 1920.f / (2.f * cam_->orthographicSize); }
  // One frame: the tile drawn, never the checker; the raster it took.
  const Texture* Frame() {
    out_->drawn.clear();
    h_.Step(1);
    EXPECT_EQ(out_->drawn.size(), 1u);
    if (out_->drawn.empty()) return nullptr;
    EXPECT_NE(out_->drawn.back(), &cache().Placeholder());
    return out_->drawn.back();
  }

  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  support::Harness h_{[] {
    support::Harness::Options o;
    o.backend = support::Harness::Backend::NONE;
    return o;
  }()};
  std::shared_ptr<support::SizedOutput> out_ = std::make_shared<support::SizedOutput>(1080, 1920);
  fs::path dir_ = fs::temp_directory_path() / ("delvora_zoom_" + std::to_string(getpid()));
  std::atomic<int> made_{0};
  Camera* cam_ = nullptr;
};

TEST_F(WorldZoomTest, EveryZoomOfTheRangeDrawsTheTileFromItsOwnClassAndNoRasterIsMadeAfterStartUp) {
  h_.Step(1);
  h_.render().PrewarmWorld(*Resources::LoadTemplate("class/tile"), 1920.f / (2 * kFar), 1920.f / (2 * kLogo));
  cache().FinishPending();
  const int prewarmed = made_.load();
  EXPECT_EQ(prewarmed, 4);  // 362 to 1024
  cache().MarkStartup();
  ASSERT_NE(Resources::LoadTemplate("class/tile")->Instantiate(nullptr), nullptr);
  cache().SetStreaming(true);

  // Out from the close-up to the far view and back in, a frame a step as a tween goes, then
  // held at each stop until what it asked for is in.
  std::vector<float> sizes;
  for (int i = 0; i <= 30; ++i) sizes.push_back(kLogo + (kFar - kLogo) * float(i) / 30.f);
  for (int i = 29; i >= 0; --i) sizes.push_back(sizes[size_t(i)]);
  for (float size : sizes) {
    SCOPED_TRACE(size);
    cam_->orthographicSize = size;
    const Texture* t = Frame();
    ASSERT_NE(t, nullptr);
    // Meanwhile what is held stands in, never blurred past the bound.
    EXPECT_GE(float(t->height()) * SpriteCache::kMaxUp, Drawn());
    cache().WaitForRasters();
  }
  for (float size : {kLogo, 7.6f, kClose, 12.f, kFar, kClose}) {
    SCOPED_TRACE(size);
    cam_->orthographicSize = size;
    Frame();
    cache().WaitForRasters();
    const Texture* t = Frame();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->height(), SpriteCache::ClassSide(int(std::ceil(Drawn()))));
  }
  EXPECT_EQ(made_.load(), prewarmed);
  EXPECT_EQ(cache().lateRasterCount(), 0);
}

}  // namespace
}  // namespace engine
