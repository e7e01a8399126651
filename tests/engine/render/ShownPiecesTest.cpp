#include "engine/render/ShownPieces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace engine {
namespace {

// A w×h picture, clear but where shows(x, y).
SDL_Surface* Picture(int w, int h, const std::function<bool(int, int)>& shows) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = shows(x, y) ? 0x40a0c0e0u : 0x00ffffffu;
  return s;
}

bool Inside(const std::vector<PixelBox>& boxes, int x, int y) {
  for (const PixelBox& b : boxes)
    if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
  return false;
}

TEST(ShownPiecesTest, BandsHoldEveryTexelThatShows) {
  struct Case {
    const char* what;
    std::function<bool(int, int)> shows;
    int count;  // 0: nothing to leave out
  } cases[] = {
      {"a disc", [](int x, int y) { return (x - 50) * (x - 50) + (y - 40) * (y - 40) < 30 * 30; }, 8},
      {"two blobs apart, rows between them clear", [](int x, int y) { return (y < 10 && x < 20) || (y >= 70 && x > 80); }, 2},
      {"a diagonal stroke", [](int x, int y) { return std::abs(x - y) < 4; }, 8},
      {"shows all over", [](int, int) { return true; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* s = Picture(100, 80, c.shows);
    const ShownBands bands = FindShownBands(s);
    SDL_FreeSurface(s);
    EXPECT_EQ(bands.count, c.count);
    if (bands.count == 0) continue;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        if (!c.shows(x, y)) continue;
        bool held = false;
        for (int i = 0; i < bands.count; ++i) held = held || bands.rects[size_t(i)].Contains({x + 0.5f, y + 0.5f});
        ASSERT_TRUE(held) << x << "," << y;
      }
  }
  // Too small to be worth it, and a picture without alpha shows all over.
  SDL_Surface* small = Picture(20, 20, [](int x, int) { return x < 5; });
  EXPECT_EQ(FindShownBands(small).count, 0);
  SDL_FreeSurface(small);
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 24, SDL_PIXELFORMAT_RGB888);
  EXPECT_EQ(FindShownBands(rgb).count, 0);
  SDL_FreeSurface(rgb);
}

// Every output pixel whose filtered sample can read a texel that shows must be inside a piece,
// and the pieces must not overlap (a pixel drawn twice would blend twice).
TEST(ShownPiecesTest, PiecesHoldEveryPixelTheDrawCanChangeAndDoNotOverlap) {
  constexpr int kW = 160, kH = 120;
  const auto shows = [](int x, int y) { return (x - 80) * (x - 80) + (y - 60) * (y - 60) < 35 * 35 || (y > 100 && x < 12); };
  SDL_Surface* s = Picture(kW, kH, shows);
  const ShownBands bands = FindShownBands(s);
  SDL_FreeSurface(s);
  ASSERT_GT(bands.count, 0);
  struct Case {
    const char* what;
    TexturedDraw draw;
    PixelBox limit;
  } cases[] = {
      {"square, scaled up", {kW, kH, {0, 0, kW, kH}, {40.3f, 20.6f, 400, 300}, 0, {}, false, false}, {0, 0, 540, 960}},
      {"square, mirrored both ways", {kW, kH, {0, 0, kW, kH}, {10, 500.5f, 320, 240}, 0, {}, true, true}, {0, 0, 540, 960}},
      {"turned a third", {kW, kH, {0, 0, kW, kH}, {100, 300, 320, 240}, 30, {160, 120}, false, false}, {0, 0, 540, 960}},
      {"turned, mirrored, pivot off centre", {kW, kH, {0, 0, kW, kH}, {100, 300, 320, 240}, -75, {20, 200}, true, false}, {0, 0, 540, 960}},
      {"part of the texture", {kW, kH, {30, 40, 90, 70}, {50, 50, 270, 210}, 0, {}, false, false}, {0, 0, 540, 960}},
      {"under a clip, past the output's edge", {kW, kH, {0, 0, kW, kH}, {-150, -100, 480, 360}, 10, {240, 180}, false, false}, {0, 0, 540, 300}},
  };
  std::vector<PixelBox> boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TexturedDraw& d = c.draw;
    ASSERT_TRUE(ShownPieces(bands, d, c.limit, &boxes));
    ASSERT_FALSE(boxes.empty());
    long long area = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const PixelBox& b = boxes[i];
      area += b.area();
      EXPECT_TRUE(b.x0 >= c.limit.x0 && b.y0 >= c.limit.y0 && b.x1 <= c.limit.x1 && b.y1 <= c.limit.y1);
      for (size_t k = i + 1; k < boxes.size(); ++k)
        EXPECT_TRUE(b.x1 <= boxes[k].x0 || boxes[k].x1 <= b.x0 || b.y1 <= boxes[k].y0 || boxes[k].y1 <= b.y0) << i << " " << k;
    }
    EXPECT_LT(area, (long long)(d.dst.w * d.dst.h)) << "it left nothing out";
    // Each pixel's centre back into texels: undo the turn, then the placement and the flips.
    const float a = d.angle_deg * kDegToRad, cx = d.dst.x + d.pivot.x, cy = d.dst.y + d.pivot.y;
    for (int y = c.limit.y0; y < c.limit.y1; ++y)
      for (int x = c.limit.x0; x < c.limit.x1; ++x) {
        const float px = x + 0.5f - cx, py = y + 0.5f - cy;
        const float lx = std::cos(a) * px + std::sin(a) * py + cx, ly = -std::sin(a) * px + std::cos(a) * py + cy;
        float fx = (lx - d.dst.x) / d.dst.w, fy = (ly - d.dst.y) / d.dst.h;
        if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) continue;
        if (d.flip_x) fx = 1 - fx;
        if (d.flip_y) fy = 1 - fy;
        const float u = d.src.x + fx * d.src.w - 0.5f, v = d.src.y + fy * d.src.h - 0.5f;
        // The texels a linear sample there reads, clamped at the texture's edge.
        bool reads = false;
        for (int ty : {int(std::floor(v)), int(std::floor(v)) + 1})
          for (int tx : {int(std::floor(u)), int(std::floor(u)) + 1})
            reads = reads || shows(std::clamp(tx, 0, kW - 1), std::clamp(ty, 0, kH - 1));
        if (reads) ASSERT_TRUE(Inside(boxes, x, y)) << "pixel " << x << "," << y;
      }
  }
}

TEST(ShownPiecesTest, DrawnWholeWhenPiecesWouldNotPayAndLeftOutWhenNothingLandsInside) {
  // A picture clear only in a thin strip at its side: cutting would save fewer pixels than a
  // draw costs.
  SDL_Surface* s = Picture(200, 200, [](int x, int) { return x >= 4; });
  const ShownBands nearly = FindShownBands(s);
  SDL_FreeSurface(s);
  std::vector<PixelBox> boxes;
  EXPECT_FALSE(ShownPieces(nearly, {200, 200, {0, 0, 200, 200}, {0, 0, 200, 200}, 0, {}, false, false}, {0, 0, 540, 960}, &boxes));
  EXPECT_TRUE(boxes.empty());
  // A small disc in a big picture, drawn where only its clear corner is inside the clip.
  s = Picture(200, 200, [](int x, int y) { return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 20 * 20; });
  const ShownBands disc = FindShownBands(s);
  SDL_FreeSurface(s);
  EXPECT_TRUE(ShownPieces(disc, {200, 200, {0, 0, 200, 200}, {0, 0, 200, 200}, 0, {}, false, false}, {0, 0, 40, 40}, &boxes));
  EXPECT_TRUE(boxes.empty());
  // Nothing known of the picture: drawn whole.
  EXPECT_FALSE(ShownPieces(ShownBands{}, {200, 200, {0, 0, 200, 200}, {0, 0, 200, 200}, 0, {}, false, false}, {0, 0, 540, 960}, &boxes));
}

}  // namespace
}  // namespace engine
