/*
 * Checks that sprites rasterised ahead of time or in the background give the same pixels as direct
 * draws, and that no raster is made twice. The first tests drive a SpriteCache by hand on an
 * offscreen renderer; the later ones run a whole App and prewarm from UI and world templates.
 * Nearly all of them follow one pattern: start the work, wait for it with a Finish call, note
 * rasterCount, then draw and require that the count has not moved. Waiting before reading the
 * count matters, since jobs still under way could change it later.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/render/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "engine/Template.h"
#include "support/Harness.h"

namespace engine {
namespace {

// Copies row by row because a surface's pitch may be wider than its pixels; the padding would
// otherwise enter the comparison. Expects four bytes a pixel. The result is a copy, so it stays
// valid after the surface is drawn over or freed.
std::vector<Uint32> Pixels(SDL_Surface* s) {
  std::vector<Uint32> px(size_t(s->w) * s->h);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&px[size_t(y) * s->w], static_cast<Uint8*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
  return px;
}

class SpriteCachePrewarmTest : public ::testing::Test {
 protected:
  // The texture's pixels, drawn 1:1 onto a cleared target.
  std::vector<Uint32> Drawn(const Texture& t) {
    // Both textures of a comparison go through the same target, so what the previous one left has
    // to be wiped first.
    renderer_->Clear(Color::Black());
    renderer_->DrawTexture(t, nullptr, {0, 0, float(t.width()), float(t.height())}, 0, {0, 0}, false, false,
                           Color::White());
    return Pixels(renderer_->surface());
  }

  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  // Has to be at least as large as any raster compared, or the part past the edge would go
  // unchecked.
  std::unique_ptr<SdlRenderer> renderer_ = SdlRenderer::CreateOffscreen(540, 960);
};

// A request in pixels. The cache rounds it up to a size class, so the texture may be larger than
// asked: 100 gives 128 and 200 gives 256.
struct Item {
  const char* sprite;
  int w, h;
  bool grey;
};
// Each entry must need a raster of its own, since the tests compare counts with the length of this
// list. The first two differ in grey alone, which is enough to keep them apart.
constexpr Item kItems[] = {
    {"sprites/quadrants", 100, 100, false}, {"sprites/quadrants", 100, 100, true},
    {"sprites/wide", 200, 50, false},       {"sprites/red", 250, 33, false},
    {"sprites/blue", 13, 9, false},
};

TEST_F(SpriteCachePrewarmTest, BackgroundRastersEqualDirectOnesAndRunOnce) {
  enum class Mode { PREWARM, DEFER };
  for (Mode mode : {Mode::PREWARM, Mode::DEFER}) {
    SCOPED_TRACE(mode == Mode::PREWARM ? "prewarm" : "defer");
    // Fresh caches for each mode, so the counts start at zero. They share the renderer but no
    // rasters: the direct one makes its own in Get and serves as the reference.
    SpriteCache direct(*renderer_), background(*renderer_);
    if (mode == Mode::PREWARM) {
      std::vector<SpriteCache::PrewarmItem> list;
      for (const Item& it : kItems) list.push_back({Sprites::Get(it.sprite), it.w, it.h, it.grey});
      list.push_back(list.front());  // asked twice, rasterised once
      // Nothing waits here; the Get calls in the comparison loop below have to wait for these jobs
      // themselves.
      background.Prewarm(list);
    } else {
      // While deferring, Get starts a job and hands out the placeholder at once. EndDeferring
      // tells how many were missing, and FinishDeferred waits until the real textures are in.
      background.BeginDeferring();
      for (const Item& it : kItems) {
        const Texture* t = background.Get(*Sprites::Get(it.sprite), it.w, it.h, it.grey);
        EXPECT_EQ(t, &background.Placeholder()) << it.sprite;
      }
      EXPECT_EQ(background.EndDeferring(), static_cast<int>(std::size(kItems)));
      EXPECT_EQ(background.pendingCount(), static_cast<int>(std::size(kItems)));
      background.FinishDeferred();
      EXPECT_EQ(background.pendingCount(), 0);
    }
    for (const Item& it : kItems) {
      auto sprite = Sprites::Get(it.sprite);
      const Texture* want = direct.Get(*sprite, it.w, it.h, it.grey);
      const Texture* got = background.Get(*sprite, it.w, it.h, it.grey);
      ASSERT_NE(got, &background.Placeholder()) << it.sprite;
      EXPECT_EQ(got->width(), want->width()) << it.sprite;
      EXPECT_EQ(got->height(), want->height()) << it.sprite;
      EXPECT_EQ(Drawn(*got), Drawn(*want)) << it.sprite << " " << it.w << "x" << it.h << (it.grey ? " grey" : "");
    }
    EXPECT_EQ(background.pendingCount(), 0);
    // The Get calls above added none. In prewarm mode the list had six entries with one repeated,
    // and still five rasters were made.
    EXPECT_EQ(background.rasterCount(), static_cast<int>(std::size(kItems)));
    EXPECT_EQ(background.size(), static_cast<int>(std::size(kItems)));
  }
}

TEST_F(SpriteCachePrewarmTest, APrewarmCoveredByARasterOrAJobStartsNothing) {
  auto sprite = Sprites::Get("sprites/quadrants");
  SpriteCache cache(*renderer_);
  const Texture* cached = cache.Get(*sprite, 100, 100);  // 128
  // 103 is served by the 128 raster; 200 needs a new class, and 199 is served by that job.
  cache.Prewarm({{sprite, 98, 103}, {sprite, 200, 200}, {sprite, 199, 199}});
  // Of the three requests just one became a job. size() counts the textures already in, so it
  // stays at 1 until that job is taken in.
  EXPECT_EQ(cache.size(), 1);
  EXPECT_EQ(cache.pendingCount(), 1);
  EXPECT_EQ(cache.Get(*sprite, 100, 100), cached);
  // Outside a deferring or streaming frame Get waits for it.
  EXPECT_EQ(cache.Get(*sprite, 200, 200)->width(), 256);
  EXPECT_EQ(cache.pendingCount(), 0);
  // The 128 raster made by the first Get and the 256 one made by the job.
  EXPECT_EQ(cache.rasterCount(), 2);
  // Clear drops what is under way as well.
  cache.Prewarm({{sprite, 30, 30}});
  cache.Clear();
  EXPECT_EQ(cache.pendingCount(), 0);
  EXPECT_EQ(cache.size(), 0);
}

TEST_F(SpriteCachePrewarmTest, ADeferringFrameWaitsOnlyForWhatItDrew) {
  SpriteCache cache(*renderer_);
  auto shown = Sprites::Get("sprites/red"), hidden = Sprites::Get("sprites/blue");
  cache.Prewarm({{hidden, 100, 100}});
  cache.BeginDeferring();
  EXPECT_EQ(cache.Get(*shown, 100, 100), &cache.Placeholder());
  // Counts just what the frame asked for and did not get; the hidden sprite's job was started by
  // Prewarm, not by a draw.
  EXPECT_EQ(cache.EndDeferring(), 1);
  cache.FinishDeferred();
  EXPECT_NE(cache.Get(*shown, 100, 100), &cache.Placeholder());
  // The hidden one goes on in the background (or is done): it is never uploaded by the wait.
  EXPECT_EQ(cache.size(), 1);
  // Unlike FinishDeferred, this waits for every job, so the hidden sprite comes in too.
  cache.FinishPending();
  EXPECT_EQ(cache.size(), 2);
}

// With this renderer no pixels are made: Get answers with a texture that is not the placeholder
// even while deferring, so a frame has nothing to wait for.
TEST_F(SpriteCachePrewarmTest, NullRendererNeitherPrewarmsNorDefers) {
  NullRenderer null;
  SpriteCache cache(null);
  auto sprite = Sprites::Get("sprites/red");
  cache.Prewarm({{sprite, 100, 100}});
  cache.BeginDeferring();
  const Texture* t = cache.Get(*sprite, 64, 64);
  EXPECT_EQ(cache.EndDeferring(), 0);
  EXPECT_NE(t, &cache.Placeholder());
  EXPECT_EQ(cache.pendingCount(), 0);
  EXPECT_EQ(cache.rasterCount(), 0);
}

// A failure is remembered for the sprite, not for one size: the request at 40 after the one at 10
// makes no second attempt. The failed attempt still counts in rasterCount, hence 1.
TEST_F(SpriteCachePrewarmTest, ABrokenSvgLogsOnceAndDrawsThePlaceholder) {
  // A usable size but nothing nanosvg can rasterise into: a zero-sized raster fails.
  auto sprite = std::make_shared<const Sprite>("broken", "broken.svg", Sprite::Kind::SVG, Vec2(10, 10),
                                               std::make_shared<const std::string>(""));
  SpriteCache cache(*renderer_);
  // CountErrors below must see this sprite's line alone.
  Log::ClearCaptured();
  Log::SetConsole(false);
  cache.Prewarm({{sprite, 10, 10}});
  const Texture* t = cache.Get(*sprite, 10, 10);
  // Every later frame: no new attempt, no new line.
  cache.Get(*sprite, 10, 10);
  cache.Get(*sprite, 40, 40);
  Log::SetConsole(true);
  EXPECT_EQ(t, &cache.Placeholder());
  EXPECT_EQ(Log::CountErrors(), 1);
  EXPECT_EQ(cache.rasterCount(), 1);
  EXPECT_TRUE(Log::HasCaptured("cannot rasterise sprite broken", Log::Level::ERROR));
}

// The first frame of a scene and the first after its roots change rasterise in the
// background; what they show must be what a plain, synchronous draw of the same state shows.
TEST(AppDeferredFrameTest, FramesThatRasteriseInTheBackgroundLookLikeDirectDraws) {
  support::ScopedRoots roots({DELVORA_TEST_FIXTURES});
  App::Config config;
  config.headless = true;
  config.offscreen = true;
  config.width = 180;
  config.height = 320;
  App app(config);
  ASSERT_TRUE(app.Init());
  // An unchecked cast: it holds as long as the offscreen config above gives an SdlRenderer.
  auto& sdl = static_cast<SdlRenderer&>(app.renderer());
  const char* scenes[][2] = {
      {"prewarm/scene",
       R"({"children": [
            {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 1.6, "backgroundColor": "#203040"}]},
            {"name": "A", "position": [-0.4, 0.5], "rotation": 20,
             "components": [{"type": "SpriteRenderer", "sprite": "sprites/quadrants", "size": [0.9, 0.9]}]},
            {"name": "B", "position": [0.4, -0.6],
             "components": [{"type": "SpriteRenderer", "sprite": "sprites/wide", "size": [1.5, 0.4], "flipX": true}]},
            {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
             "children": [{"name": "Icon", "components": [
               {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pos": [0, 200], "size": [300, 300]},
               {"type": "Image", "sprite": "sprites/quadrants", "grey": true}]}]}]})"},
      {"prewarm/extra",
       R"({"position": [0, 1.1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/red", "size": [0.5, 0.5]}]})"},
  };
  // The second template is added beside the first, which stays in the world, so its frame shows
  // both and still needs a raster for the new sprite.
  for (const auto& [path, json] : scenes) {
    SCOPED_TRACE(path);
    std::string err;
    ASSERT_TRUE(Resources::AddTemplate(path, json, &err)) << err;
    // Read before the instance is made, so that rasters started by instantiating count as well as
    // those started by the frame.
    const int before = app.render().sprites().rasterCount();
    ASSERT_NE(Resources::LoadTemplate(path)->Instantiate(nullptr), nullptr);
    app.RunFrames(1);
    EXPECT_GT(app.render().sprites().rasterCount(), before);
    EXPECT_EQ(app.render().sprites().pendingCount(), 0);
    const auto first = Pixels(sdl.surface());
    // With the cache emptied, Render has to make every raster again. Calling it directly instead
    // of RunFrames draws the same world state a second time.
    app.render().sprites().Clear();
    app.render().Render();
    EXPECT_EQ(first, Pixels(sdl.surface()));
  }
  // Templates are held statically and would otherwise still be there for the next test.
  Resources::ClearTemplates();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

constexpr const char* kCanvasScene = R"({"children": [
  {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 1.6}]},
  {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}]}]})";

// A panel as the game's are: stretched to the canvas, fixed-size children, an image kept at
// its aspect, a greyed one and a nested template.
constexpr const char* kPanel = R"({"name": "Panel",
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
  "children": [
    {"name": "bg", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                  {"type": "Image", "sprite": "sprites/blue"}]},
    {"name": "frame", "components": [{"type": "RectTransform", "size": [900, 1200]}],
     "children": [
       {"name": "strip", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "size": [-100, 150]},
                                        {"type": "Image", "sprite": "sprites/wide", "preserveAspect": true}]},
       {"name": "off", "active": false,
        "components": [{"type": "RectTransform", "size": [300, 300]}, {"type": "Image", "sprite": "sprites/red", "grey": true}]},
       {"name": "icon", "template": "prewarm/icon"}]}]})";
// Registered under the path that the panel's icon child names, so prewarming the panel has to
// follow the reference to find this sprite.
constexpr const char* kIcon = R"({"name": "icon",
  "components": [{"type": "RectTransform", "size": [64, 64]}, {"type": "Image", "sprite": "sprites/quadrants"}]})";

// Registers the templates for each test and starts an App on demand. The App is a local of the
// test body, so it is gone before TearDown clears the templates.
class UiTemplatePrewarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::RegisterBuiltins();
    // Spelling out std::pair in the first element gives the whole list its type; the others
    // convert to it.
    for (auto [path, json] : {std::pair{"prewarm/canvas", kCanvasScene}, {"prewarm/panel", kPanel}, {"prewarm/icon", kIcon}}) {
      std::string err;
      ASSERT_TRUE(Resources::AddTemplate(path, json, &err)) << err;
    }
  }
  void TearDown() override { Resources::ClearTemplates(); }
  // The caller owns the App. Passing the same cache_dir to two starts lets the second read the
  // rasters the first one stored.
  std::unique_ptr<App> Start(const std::filesystem::path& cache_dir = {}) {
    App::Config config;
    config.headless = true;
    config.offscreen = true;
    config.width = 270;
    config.height = 480;
    config.raster_cache_dir = cache_dir;
    auto app = std::make_unique<App>(config);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(app->Init());
    return app;
  }
  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
};

TEST_F(UiTemplatePrewarmTest, APanelPrewarmedFromItsTemplateDrawsWithoutANewRaster) {
  auto app = Start();
  Node* scene = Resources::LoadTemplate("prewarm/canvas")->Instantiate(nullptr);
  ASSERT_NE(scene, nullptr);
  app->RunFrames(1);
  SpriteCache& cache = app->render().sprites();
  // Prewarm is given the template without a parent, so the sizes of stretched parts have to come
  // from the canvas. That is why the scene is up and has run a frame by now.
  app->render().Prewarm(*Resources::LoadTemplate("prewarm/panel"));
  cache.FinishPending();
  const int prewarmed = cache.rasterCount();
  // One each for the background, the strip, the greyed image and the nested icon. The greyed one
  // is inactive in the template and must be included all the same.
  EXPECT_EQ(prewarmed, 4);
  Node* panel = Resources::LoadTemplate("prewarm/panel")->Instantiate(scene->Find("UI"));
  ASSERT_NE(panel, nullptr);
  app->RunFrames(2);
  // Shows the inactive image for the first time; its grey raster has to be there already.
  panel->Find("frame/off")->SetActive(true);
  app->RunFrames(1);
  EXPECT_EQ(cache.rasterCount(), prewarmed);
}

TEST_F(UiTemplatePrewarmTest, ASecondStartRasterisesNothingItsFirstDrew) {
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_second_start_" + std::to_string(getpid()));
  // A process id can come round again, so an older run's folder may still exist and would give the
  // first start disk hits.
  std::filesystem::remove_all(dir);
  std::vector<Uint32> first_shot;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    // Destroyed at the end of each pass, so the second start begins with empty memory and has just
    // the folder to draw from.
    auto app = Start(dir);
    Node* scene = Resources::LoadTemplate("prewarm/canvas")->Instantiate(nullptr);
    Resources::LoadTemplate("prewarm/panel")->Instantiate(scene->Find("UI"));
    app->RunFrames(3);
    SpriteCache& cache = app->render().sprites();
    cache.FinishPending();
    const auto shot = Pixels(static_cast<SdlRenderer&>(app->renderer()).surface());
    if (start == 0) {
      EXPECT_GT(cache.rasterCount(), 0);
      first_shot = shot;
    } else {
      // Zero rasters alone would also fit a frame that drew nothing; the disk hits and the pixel
      // comparison rule that out.
      EXPECT_EQ(cache.rasterCount(), 0);
      EXPECT_GT(cache.diskHits(), 0);
      // Keeps the number of differing pixels and the index of the first one, for the message.
      int differ = 0, at = -1;
      for (size_t i = 0; i < shot.size(); ++i)
        if (shot[i] != first_shot[i]) ++differ, at = at < 0 ? int(i) : at;
      // 270 is the width set in Start, so index 545 reads as x = 5, y = 2. The message is
      // evaluated on failure alone, when at is a real index and no longer -1.
      EXPECT_EQ(differ, 0) << "first at " << at % 270 << "," << at / 270 << ": " << std::hex << shot[at] << " vs " << first_shot[at];
    }
  }
  std::filesystem::remove_all(dir);
}

// A world prefab spawned later: a nested template whose instance scale replaces its own, a
// child doubled in size, a mirrored node and a fixed draw size.
constexpr const char* kWorldPrefab = R"({"name": "crate", "scale": [0.5, 0.5],
  "components": [{"type": "SpriteRenderer", "sprite": "sprites/quadrants"}],
  "children": [
    {"name": "big", "scale": [2, 2], "components": [{"type": "SpriteRenderer", "sprite": "sprites/wide"}]},
    {"name": "flipped", "scale": [-1, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/red", "size": [0.3, 0.9]}]},
    {"name": "gem", "template": "prewarm/gem", "scale": [1.5, 1.5]}]})";
// The scale of 9 is there to be replaced by the 1.5 of the instance in the crate. The gem then
// measures 0.5 * 1.5 * 0.4 = 0.3 units, 36 px at 120 px a unit; with 9 it would be 216 px and the
// prewarm would pick the wrong size class.
constexpr const char* kGem = R"({"name": "gem", "scale": [9, 9],
  "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue", "size": [0.4, 0.4]}]})";

// A rig whose side part rests at no size and only shows when its clip grows it.
constexpr const char* kRig = R"({"name": "rig",
  "components": [{"type": "SkeletonAnimation", "default": "01", "clips": {"01": {"duration": 0.5, "keys": [
    {"part": "side", "t": 0, "scale": [-1, 1]}, {"part": "side", "t": 0.25, "scale": [-0.9, 1.1]},
    {"part": "side", "t": 0.5, "scale": [-1, 1]}]}}}],
  "children": [
    {"name": "body", "components": [{"type": "SpriteRenderer", "sprite": "sprites/quadrants"}]},
    {"name": "side", "scale": [0, 0], "children": [
      {"name": "pic", "components": [{"type": "SpriteRenderer", "sprite": "sprites/wide", "size": [1.5, 0.4]}]}]}]})";

// Adds world prefabs to the UI templates. The base SetUp runs first because it registers the
// component types, and the inherited TearDown clears these templates too.
class WorldTemplatePrewarmTest : public UiTemplatePrewarmTest {
 protected:
  void SetUp() override {
    UiTemplatePrewarmTest::SetUp();
    for (auto [path, json] : {std::pair{"prewarm/crate", kWorldPrefab}, {"prewarm/gem", kGem}, {"prewarm/rig", kRig}}) {
      std::string err;
      ASSERT_TRUE(Resources::AddTemplate(path, json, &err)) << err;
    }
  }
};

TEST_F(WorldTemplatePrewarmTest, APrefabPrewarmedOverAZoomRangeDrawsAtEveryZoomWithoutANewRaster) {
  auto app = Start();
  Camera* cam = app->world().CreateRoot("Camera")->AddComponent<Camera>();
  // 480 px high: an orthographic size of 2 is 120 px a unit, 8 is 30.
  constexpr float kNear = 2.f, kFar = 8.f;
  app->RunFrames(1);
  SpriteCache& cache = app->render().sprites();
  // Later counts are taken relative to this, so rasters made by the App's own first frame do not
  // matter.
  const int before = cache.rasterCount();
  // The range is given in pixels a unit, smallest first: 480 / 16 = 30 for the far end and 480 / 4
  // = 120 for the near one.
  app->render().PrewarmWorld(*Resources::LoadTemplate("prewarm/crate"), 480.f / (2 * kFar), 480.f / (2 * kNear));
  cache.FinishPending();
  const int prewarmed = cache.rasterCount() - before;
  EXPECT_GT(prewarmed, 4);  // every sprite, some at more than one class

  Resources::LoadTemplate("prewarm/crate")->Instantiate(nullptr);
  // From the far end to the near one with sizes in between: 4.5 is about 53 px a unit, so classes
  // inside the range are needed and not just those at its two ends.
  for (float size : {kFar, 6.f, 4.5f, 3.f, 2.5f, kNear}) {
    SCOPED_TRACE(size);
    cam->orthographicSize = size;
    app->RunFrames(1);
    EXPECT_EQ(cache.rasterCount() - before, prewarmed);
  }
  // All four sprites were drawn in the last frame; a sprite that was not drawn would have left the
  // raster count unchanged without proving anything.
  EXPECT_EQ(app->render().lastSpriteCount(), 4);
}

TEST_F(WorldTemplatePrewarmTest, APartOnlyAClipGrowsIsPrewarmedAtTheClipsSize) {
  auto app = Start();
  Camera* cam = app->world().CreateRoot("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 2.f;
  app->RunFrames(1);
  SpriteCache& cache = app->render().sprites();
  const int before = cache.rasterCount();
  // Both ends are 480 / 4 = 120 px a unit, a single zoom, so a second raster for a sprite could
  // not be put down to the range.
  app->render().PrewarmWorld(*Resources::LoadTemplate("prewarm/rig"), 480.f / 4, 480.f / 4);
  cache.FinishPending();
  const int prewarmed = cache.rasterCount() - before;
  // At its rest scale of zero the side part would need no raster. At the clip's scale of -1 its
  // picture is 1.5 * 120 = 180 px wide; the minus sign mirrors it and does not make it smaller.
  EXPECT_EQ(prewarmed, 2);  // the body and the side drill

  Resources::LoadTemplate("prewarm/rig")->Instantiate(nullptr);
  // Several frames, so the clip moves the side part through more than one scale before the count
  // is compared.
  app->RunFrames(20);
  cache.FinishPending();
  EXPECT_EQ(app->render().lastSpriteCount(), 2);
  EXPECT_EQ(cache.rasterCount() - before, prewarmed);
}

TEST_F(WorldTemplatePrewarmTest, AnInstanceMadeAtAZoomOutsideItsRangeStartsNoRaster) {
  auto app = Start();
  Camera* cam = app->world().CreateRoot("Camera")->AddComponent<Camera>();
  constexpr float kNear = 2.f, kFar = 8.f;
  app->RunFrames(1);
  SpriteCache& cache = app->render().sprites();
  const int before = cache.rasterCount();
  app->render().PrewarmWorld(*Resources::LoadTemplate("prewarm/crate"), 480.f / (2 * kFar), 480.f / (2 * kNear));
  cache.FinishPending();
  const int prewarmed = cache.rasterCount() - before;

  // Made during a close-up it is never drawn at (the camera moves out before it shows).
  cam->orthographicSize = kNear / 4;
  Resources::LoadTemplate("prewarm/crate")->Instantiate(nullptr);
  // No frame has run since the instance was made, so a raster counted here could come from
  // instantiating alone.
  cache.FinishPending();
  EXPECT_EQ(cache.rasterCount() - before, prewarmed);
  // Back inside the range before the first frame that draws the instance, so the prewarmed rasters
  // have to serve it.
  cam->orthographicSize = kNear;
  app->RunFrames(1);
  EXPECT_EQ(cache.rasterCount() - before, prewarmed);
}

}  // namespace
}  // namespace engine
