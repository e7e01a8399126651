#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/BlindRenderer.h"
#include "support/Harness.h"

namespace engine {
namespace {

using support::Harness;

// A wall of slabs (opaque cores, transparent corners and a clear strip at one side) over a
// full-screen background, as the dig draws its ground: what the slabs hide is left out, and the
// frame must come out the same as when everything is drawn.
class RenderSystemOcclusionTest : public ::testing::Test {
 protected:
  RenderSystemOcclusionTest() : roots_({DELVORA_TEST_FIXTURES}), h_(Options()) {
    camera_ = h_.world().CreateRoot("Camera")->AddComponent<Camera>();
    camera_->orthographicSize = 4.8f;  // 100 px per unit on 540x960
    camera_->backgroundColor = Color::Black();
  }
  static Harness::Options Options() {
    Harness::Options o;
    o.backend = Harness::Backend::OFFSCREEN;
    return o;
  }
  SpriteRenderer* Add(const char* sprite, Vec2 pos, Vec2 size, int order) {
    Node* n = h_.world().CreateRoot(sprite);
    n->SetLocalPosition({pos.x, pos.y, 0});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprite);
    sr->size = size;
    sr->sortingOrder = order;
    return sr;
  }
  std::vector<Uint32> Frame() {
    h_.Step();
    SDL_Surface* s = h_.offscreen()->surface();
    std::vector<Uint32> px(size_t(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
      std::memcpy(&px[size_t(y) * s->w], static_cast<Uint8*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    return px;
  }
    // Pixels that differ by more than a step in a channel.
  static int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255);
        if (d > 1 || d < -1) {
          ++n;
          break;
        }
      }
    return n;
  }

  support::ScopedRoots roots_;
  Harness h_;
  Camera* camera_ = nullptr;
};

TEST_F(RenderSystemOcclusionTest, HiddenSpritesAreLeftOutAndTheFrameStaysTheSame) {
  Add("sprites/blue", {0, 0}, {6.4f, 10.4f}, 0);  // the background, past every edge
  // Slabs 100x140 px, their opaque part 80 px wide, on a 100 x 120 px grid: each row overlaps
  // the one below, every other column is mirrored (its clear strip on the left).
  std::vector<SpriteRenderer*> slabs;
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 6; ++col) {
      SpriteRenderer* s = Add("sprites/slab", {-2.5f + col, -4.4f + 1.2f * row}, {1.f, 1.4f}, 10 + row);
      s->flipX = col % 2 == 1;
      slabs.push_back(s);
    }
  // Left out: under a slab's core, and under the opaque side of a mirrored one.
  Add("sprites/red", {-0.5f, -0.8f}, {0.3f, 0.3f}, 5);
  Add("sprites/red", {-1.12f, -2.f}, {0.1f, 0.3f}, 5);
  // Drawn, since they show: in a mirrored slab's clear strip, under a faded and a turned slab.
  Add("sprites/red", {-1.9f, -2.f}, {0.1f, 0.3f}, 5);
  slabs[4 * 6 + 3]->color.a = 0.5f;
  Add("sprites/red", {0.5f, 0.4f}, {0.3f, 0.3f}, 5);
  slabs[5 * 6 + 1]->node()->SetLocalEulerAngles({0, 0, 30});
  Add("sprites/red", {-1.5f, 1.6f}, {0.3f, 0.3f}, 5);

  const std::vector<Uint32> culled = Frame();
  const RenderSystem::OcclusionStats stats = h_.render().lastOcclusion();
  h_.render().SetOcclusion(false);
  const std::vector<Uint32> whole = Frame();
  EXPECT_EQ(h_.render().lastOcclusion().hidden, 0);

  EXPECT_EQ(Differing(culled, whole), 0);
  EXPECT_EQ(stats.hidden, 2);
  // The software renderer clips a scaled copy by resampling it: nothing is cut into pieces.
  EXPECT_EQ(stats.pieced, 0);
  EXPECT_EQ(stats.pixels_saved, 30 * 30 + 10 * 30);
}

TEST_F(RenderSystemOcclusionTest, OnlyOpaqueSquareFullAlphaDrawsHide) {
  // A slab and a sprite under it, the slab as each case draws it.
  struct Case {
    const char* name;
    float alpha;
    float angle;
    int hidden;
  };
  const Case cases[] = {{"full alpha", 1.f, 0.f, 1}, {"faded", 0.99f, 0.f, 0}, {"turned", 1.f, 2.f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* under = Add("sprites/red", {0, 0}, {0.4f, 0.4f}, 0);
    SpriteRenderer* slab = Add("sprites/slab", {0.1f, 0}, {2.f, 2.8f}, 1);
    slab->color.a = c.alpha;
    slab->node()->SetLocalEulerAngles({0, 0, c.angle});
    h_.Step();
    EXPECT_EQ(h_.render().lastOcclusion().hidden, c.hidden);
    h_.world().ScheduleDestroy(under->node());
    h_.world().ScheduleDestroy(slab->node());
    h_.Step();
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// On a renderer whose clip is a scissor, a partly hidden draw is cut into the pieces that show.
TEST(RenderSystemPiecesTest, APartlyHiddenDrawIsClippedToWhatShows) {
  support::ScopedRoots roots({DELVORA_TEST_FIXTURES});
  Harness::Options o;
  o.backend = Harness::Backend::BLIND;
  Harness h(o);
  auto* blind = static_cast<support::BlindRenderer*>(h.renderer());
  blind->SetExactClip(true);
  Camera* cam = h.world().CreateRoot("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 4.8f;  // 100 px per unit on 540x960
  const auto add = [&](const char* sprite, Vec2 size, int order) {
    auto* sr = h.world().CreateRoot(sprite)->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprite);
    sr->size = size;
    sr->sortingOrder = order;
    return sr;
  };
  add("sprites/blue", {6.4f, 10.4f}, 0);
  // 200 px square at the centre, [170, 370) x [380, 580), from a 256-texel raster: a texel
  // (0.78 px) in from each side, whole pixels.
  SpriteRenderer* square = add("sprites/blue", {2.f, 2.f}, 1);
  h.Step();
  const auto& draws = blind->draws();
  ASSERT_EQ(draws.size(), 5u);
  const std::vector<Rect> want = {{0, 0, 540, 381}, {0, 579, 540, 381}, {0, 381, 171, 198}, {369, 381, 171, 198}};
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(draws[i].clipped);
    EXPECT_EQ(draws[i].clip, want[i]);
    // Each piece is the whole picture, clipped.
    EXPECT_NEAR(draws[i].dst.x, -50, 0.01);
    EXPECT_NEAR(draws[i].dst.y, -40, 0.01);
    EXPECT_NEAR(draws[i].dst.w, 640, 0.01);
    EXPECT_NEAR(draws[i].dst.h, 1040, 0.01);
  }
  EXPECT_FALSE(draws[4].clipped);
  EXPECT_EQ(h.render().lastOcclusion().pieced, 1);
  EXPECT_EQ(h.render().lastOcclusion().pixels_saved, 198 * 198);

  // Mirrored, a slab's core goes with its picture: the clear strip (the right fifth) shows on
  // the left. 100x140 px at the centre, its raster 129x181 texels.
  square->node()->SetActive(false);
  SpriteRenderer* slab = add("sprites/slab", {1.f, 1.4f}, 1);
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "as drawn");
    slab->flipX = mirrored;
    h.Step();
    float left = 540, right = 0;
    for (const auto& d : blind->draws())
      if (d.clipped && d.clip.y <= 480 && d.clip.y + d.clip.h >= 481) {
        // The pieces of the background on the slab's middle row: left and right of its core.
        if (d.clip.x == 0) left = d.clip.w;
        else right = d.clip.x;
      }
    // The slab spans [220, 320); its opaque part is 80 px of it, minus the texel-wide edges.
    if (mirrored) {
      EXPECT_GT(left, 240);
      EXPECT_LT(left, 244);
      EXPECT_GT(right, 316);
      EXPECT_LE(right, 320);
    } else {
      EXPECT_GE(left, 220);
      EXPECT_LT(left, 224);
      EXPECT_GT(right, 296);
      EXPECT_LT(right, 300);
    }
  }
}

// The clear is left to the renderer only when the opaque cores of the frame's draws cover all
// of the output; any pixel left uncovered keeps it.
TEST(RenderSystemPiecesTest, AFrameBeginsWithoutItsFillOnlyWhenOpaqueDrawsCoverTheOutput) {
  support::ScopedRoots roots({DELVORA_TEST_FIXTURES});
  Harness::Options o;
  o.backend = Harness::Backend::BLIND;
  Harness h(o);
  auto* blind = static_cast<support::BlindRenderer*>(h.renderer());
  Camera* cam = h.world().CreateRoot("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 4.8f;  // 100 px per unit on 540x960
  struct Case {
    const char* what;
    Vec2 pos, size;
    float alpha, angle;
    bool occlusion;
    bool covered;
  } cases[] = {
      {"a background past every edge", {0, 0}, {6.4f, 10.4f}, 1, 0, true, true},
      {"two columns short of the right edge", {-0.02f, 0}, {5.36f, 10.4f}, 1, 0, true, false},
      {"a row short of the bottom", {0, 0.05f}, {6.4f, 9.7f}, 1, 0, true, false},
      {"faded", {0, 0}, {6.4f, 10.4f}, 0.98f, 0, true, false},
      {"turned a little", {0, 0}, {6.4f, 10.4f}, 1, 0.5f, true, false},
      {"occlusion off", {0, 0}, {6.4f, 10.4f}, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.render().SetOcclusion(c.occlusion);
    Node* n = h.world().CreateRoot("back");
    n->SetLocalPosition({c.pos.x, c.pos.y, 0});
    n->SetLocalEulerAngles({0, 0, c.angle});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite("sprites/blue");
    sr->size = c.size;
    sr->color.a = c.alpha;
    // A slab over it covers only part of the output: it must not count for more.
    auto* slab = h.world().CreateRoot("slab")->AddComponent<SpriteRenderer>();
    slab->SetSprite("sprites/slab");
    slab->size = {1.f, 1.4f};
    slab->sortingOrder = 1;
    h.Step();
    EXPECT_EQ(blind->lastCovered(), c.covered);
    EXPECT_EQ(h.render().lastOcclusion().covered, c.covered);
    h.world().ScheduleDestroy(n);
    h.world().ScheduleDestroy(slab->node());
    h.Step();  // destroyed at the end of this frame
    h.Step();
    EXPECT_FALSE(blind->lastCovered()) << "an empty world";
  }
}

}  // namespace
}  // namespace engine
