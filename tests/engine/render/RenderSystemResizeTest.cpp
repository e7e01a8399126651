#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/render/SpriteCache.h"
#include "engine/Template.h"
#include "support/Harness.h"
#include "support/SizedOutput.h"

namespace engine {
namespace {

using support::Harness;

// 100 px a unit at 540x960. Sizes are picked so that doubling the window needs new classes
// for most of them (a raster serves up to half again its side).
constexpr const char* kScene = R"({"children": [
  {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 4.8}]},
  {"name": "A", "position": [-1, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/quadrants", "size": [1.2, 1.2]}]},
  {"name": "B", "position": [1, -1], "scale": [1.3, 1.3],
   "components": [{"type": "SpriteRenderer", "sprite": "sprites/wide", "size": [2, 0.5]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "sprites/red", "size": [0.9, 0.9]}]},
  {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
   "children": [{"name": "Icon", "components": [{"type": "RectTransform", "size": [230, 230]},
                                                {"type": "Image", "sprite": "sprites/quadrants", "grey": true}]}]}]})";
// Opened later: only a walk over its template knows its sizes before it shows.
constexpr const char* kPanel = R"({"name": "Panel",
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
  "children": [
    {"name": "bar", "components": [{"type": "RectTransform", "size": [480, 120]}, {"type": "Image", "sprite": "sprites/wide"}]},
    {"name": "mark", "components": [{"type": "RectTransform", "size": [110, 110]}, {"type": "Image", "sprite": "sprites/blue"}]}]})";
constexpr const char* kGem = R"({"name": "gem", "position": [0, 2],
  "components": [{"type": "SpriteRenderer", "sprite": "sprites/white", "size": [0.6, 0.6]}]})";

// What the gate scene does for the game: the panels and prefabs that show later, at the size now.
void PrewarmPanel(RenderSystem& rs) { rs.Prewarm(*Resources::LoadTemplate("resize/panel")); }
void PrewarmGem(RenderSystem& rs) {
  const float ppu = float(rs.renderer()->OutputHeight()) / 9.6f;
  rs.PrewarmWorld(*Resources::LoadTemplate("resize/gem"), ppu, ppu);
}

class RenderSystemResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::RegisterBuiltins();
    for (auto [path, json] : {std::pair{"resize/scene", kScene}, {"resize/panel", kPanel}, {"resize/gem", kGem}}) {
      std::string err;
      ASSERT_TRUE(Resources::AddTemplate(path, json, &err)) << err;
    }
    h_.render().SetRenderer(out_);
    cache().SetRasteriser([this](const Sprite&, int w, int h) {
      ++made_;
      return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    });
    h_.render().SetWorkingSetListener([this](int w, int h) { complete_.emplace_back(w, h); });
  }
  void TearDown() override { Resources::ClearTemplates(); }
  SpriteCache& cache() { return h_.render().sprites(); }
  // One frame; every sprite of it drawn with a raster, none with the checker or left out.
  void Frame(size_t sprites) {
    out_->drawn.clear();
    h_.Step(1);
    EXPECT_EQ(out_->drawn.size(), sprites);
    EXPECT_EQ(std::count(out_->drawn.begin(), out_->drawn.end(), &cache().Placeholder()), 0);
  }
  static Harness::Options NoBackend() {
    Harness::Options o;
    o.backend = Harness::Backend::NONE;
    return o;
  }

  support::ScopedRoots roots_{{DELVORA_TEST_FIXTURES}};
  Harness h_{NoBackend()};
  std::shared_ptr<support::SizedOutput> out_ = std::make_shared<support::SizedOutput>(540, 960);
  std::atomic<int> made_{0};
  std::vector<std::pair<int, int>> complete_;
};

TEST_F(RenderSystemResizeTest, AResizeRePrewarmsTheWholeSceneOnceInTheBackgroundWithoutAWaitingFrame) {
  Node* scene = Resources::LoadTemplate("resize/scene")->Instantiate(nullptr);
  ASSERT_NE(scene, nullptr);
  for (auto walk : {&PrewarmPanel, &PrewarmGem}) walk(h_.render());
  h_.render().AddResizePrewarm("panel", &PrewarmPanel);
  h_.render().AddResizePrewarm("gem", &PrewarmGem);
  h_.Step(1);
  cache().FinishPending();
  const int at_start = made_.load();
  // From here on as in a window: a frame never waits for a raster.
  cache().SetStreaming(true);
  constexpr size_t kShown = 3;  // A, B and the icon

  // A drag: another size every frame, up to twice the width. Old rasters draw, scaled.
  for (int w = 558; w <= 1080; w += 18) {
    out_->Resize(w, w * 16 / 9);
    Frame(kShown);
  }
  ASSERT_EQ(out_->OutputHeight(), 1920);
  EXPECT_EQ(h_.render().resizePrewarms(), 0) << "no scene prewarm while the size keeps changing";
  EXPECT_EQ(complete_, (std::vector<std::pair<int, int>>{{540, 960}})) << "the size left is complete";
  // Held: one scene prewarm, once the size has stayed for the settle frames.
  for (int i = 1; i < RenderSystem::kResizeSettleFrames; ++i) Frame(kShown);
  EXPECT_EQ(h_.render().resizePrewarms(), 0);
  Frame(kShown);
  EXPECT_EQ(h_.render().resizePrewarms(), 1);

  // The walks, a frame each; the workers done, the frames upload what they made, and the new
  // size is complete.
  for (int i = 0; i < 10 && h_.render().resizePrewarmLoading(); ++i) {
    cache().WaitForRasters();
    Frame(kShown);
  }
  EXPECT_FALSE(h_.render().resizePrewarmLoading());
  EXPECT_EQ(complete_, (std::vector<std::pair<int, int>>{{540, 960}, {1080, 1920}}));
  const int after = made_.load();
  ASSERT_GT(after, at_start) << "the fixture no longer needs new classes at twice the size";

  // Now everything shows: the hidden node, the panel opened later, a prefab spawned.
  scene->Find("Hidden")->SetActive(true);
  ASSERT_NE(Resources::LoadTemplate("resize/panel")->Instantiate(scene->Find("UI")), nullptr);
  ASSERT_NE(Resources::LoadTemplate("resize/gem")->Instantiate(nullptr), nullptr);
  Frame(kShown + 4);
  Frame(kShown + 4);
  cache().WaitForRasters();
  EXPECT_EQ(made_.load(), after) << "a sprite the resize prewarm missed was rasterised on demand";
  EXPECT_EQ(cache().pendingCount(), 0);
  // The list for the next start at this size leaves out what only the old size used.
  const auto held = cache().HeldRasters();
  EXPECT_GT(held.size(), 0u);
  EXPECT_LT(int(held.size()), cache().size());
}

TEST_F(RenderSystemResizeTest, ASizeLeftAndComeBackToBeforeItHoldsPrewarmsNothing) {
  ASSERT_NE(Resources::LoadTemplate("resize/scene")->Instantiate(nullptr), nullptr);
  h_.render().AddResizePrewarm("panel", &PrewarmPanel);
  h_.Step(1);
  cache().FinishPending();
  cache().SetStreaming(true);
  out_->Resize(600, 1067);
  Frame(3);
  out_->Resize(540, 960);
  for (int i = 0; i <= RenderSystem::kResizeSettleFrames; ++i) Frame(3);
  EXPECT_EQ(h_.render().resizePrewarms(), 0);
  // Its working set is still the one held: left once, never completed again.
  EXPECT_EQ(complete_, (std::vector<std::pair<int, int>>{{540, 960}}));
}

}  // namespace
}  // namespace engine
