#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A texture of four coloured quadrants, 4×4 texels each.
std::shared_ptr<Texture> Quadrants(Renderer& r) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  const Uint32 c[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = c[(y / 4) * 2 + x / 4];
  auto t = r.CreateTexture(s);
  SDL_FreeSurface(s);
  return t;
}

std::vector<Uint32> Pixels(SDL_Surface* s) {
  std::vector<Uint32> px(size_t(s->w) * s->h);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&px[size_t(y) * s->w], static_cast<Uint8*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
  return px;
}

// A picture far larger than the output is cut to what shows before the software renderer
// scales it; the pixels must be those of drawing it whole onto a surface that holds it all.
TEST(SdlRendererTest, APictureLargerThanTheOutputDrawsLikeItsVisiblePart) {
  constexpr int kW = 45, kH = 80;  // a portrait output the game's box leaves as it is
  struct Case {
    Rect dst;
    bool flip_x, flip_y;
    bool with_src;
  } cases[] = {
      {{-70, -130, 200, 300}, false, false, false}, {{-70, -130, 200, 300}, true, false, false},
      {{-70, -130, 200, 300}, false, true, false},  {{-33.5f, -41.25f, 170, 190}, true, true, false},
      {{-60, -20, 160, 150}, false, false, true},   {{-60, -20, 160, 150}, true, true, true},
      {{10, 10, 20, 30}, true, false, false},  // inside the output: untouched
  };
  auto out = SdlRenderer::CreateOffscreen(kW, kH);
  auto big = SdlRenderer::CreateOffscreen(450, 800);
  ASSERT_EQ(out->OutputWidth(), kW);
  auto t_out = Quadrants(*out), t_big = Quadrants(*big);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dst.x << "," << c.dst.y << " " << c.dst.w << "x" << c.dst.h
                                    << (c.flip_x ? " flip x" : "") << (c.flip_y ? " flip y" : ""));
    const Rect src{2, 1, 5, 6};
    out->Clear(Color::Black());
    out->DrawTexture(*t_out, c.with_src ? &src : nullptr, c.dst, 0, {0, 0}, c.flip_x, c.flip_y, Color::White());
    // The reference: the same draw shifted into a surface large enough for all of it.
    const float ox = 200, oy = 300;
    big->Clear(Color::Black());
    big->DrawTexture(*t_big, c.with_src ? &src : nullptr, {c.dst.x + ox, c.dst.y + oy, c.dst.w, c.dst.h}, 0, {0, 0},
                     c.flip_x, c.flip_y, Color::White());
    const auto got = Pixels(out->surface()), all = Pixels(big->surface());
    // Linear filtering of a cut source may differ slightly in phase; a wrong texel differs by
    // a whole colour.
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Uint32 p = got[size_t(y) * kW + x], q = all[size_t(y + int(oy)) * 450 + x + int(ox)];
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
      }
    EXPECT_LE(worst, 40);
  }
}

// Opaque textures are copied without blending; what shows must not change for it: a faded
// draw, a texture with one clear texel and a rotated draw still let the background through.
TEST(SdlRendererTest, OpaqueCopiesShowTheSamePixelsAsBlending) {
  constexpr Uint32 kBack = 0xff2040c0u;
  const auto texture = [](Renderer& r, Uint32 corner) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 64; ++i) static_cast<Uint32*>(s->pixels)[i] = 0xffe0a020u;
    static_cast<Uint32*>(s->pixels)[8 * 4 + 4] = corner;  // the middle texel
    auto t = r.CreateTexture(s);
    SDL_FreeSurface(s);
    return t;
  };
  struct Case {
    const char* what;
    Uint32 middle;  // the texel at (4, 4)
    float alpha, angle;
    Uint32 want_middle, want_corner;  // the output pixels at (4, 4) and (0, 0)
  } cases[] = {
      {"opaque, full alpha", 0xffe0a020u, 1.f, 0, 0xffe0a020u, 0xffe0a020u},
      {"opaque, faded by half", 0xffe0a020u, 0.5f, 0, 0xff807070u, 0xff807070u},
      {"one clear texel", 0x00e0a020u, 1.f, 0, kBack, 0xffe0a020u},
      {"opaque, turned an eighth", 0xffe0a020u, 1.f, 45, 0xffe0a020u, kBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    constexpr int kW = 45;  // a portrait output the game's box leaves as it is
    auto out = SdlRenderer::CreateOffscreen(kW, 80);
    auto t = texture(*out, c.middle);
    out->Clear(Color{0x20 / 255.f, 0x40 / 255.f, 0xc0 / 255.f, 1});
    out->DrawTexture(*t, nullptr, {8, 8, 8, 8}, c.angle, {4, 4}, false, false, Color{1, 1, 1, c.alpha});
    const auto px = Pixels(out->surface());
    for (auto [at, want] : {std::pair{12 * kW + 12, c.want_middle}, std::pair{8 * kW + 8, c.want_corner}})
      for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(int((px[size_t(at)] >> shift) & 0xff), int((want >> shift) & 0xff), 2) << "pixel " << at;
    // Outside the drawn square the background stays.
    EXPECT_EQ(px[60 * kW + 30], kBack);
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DELVORA_TEST_ASAN 1
#endif
#endif

// A hidden window on the GL renderer the game gets under Xvfb (the suite keeps SDL on its
// dummy video and software renderer otherwise); `skip` says why there is none.
class GlWindow {
 public:
  GlWindow(int w, int h) {
    if (std::getenv("DISPLAY") == nullptr) {
      skip = "needs a display (the suite runs under Xvfb)";
      return;
    }
#if defined(__SANITIZE_ADDRESS__) || defined(DELVORA_TEST_ASAN)
    // Mesa's GL driver keeps allocations past its unloading, which the leak check cannot tell
    // from ours.
    skip = "a GL context under the leak check reports the driver's own allocations";
    return;
#endif
    Set("SDL_VIDEODRIVER", "x11");
    Set("SDL_RENDER_DRIVER", nullptr);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      skip = std::string("no video: ") + SDL_GetError();
      return;
    }
    video_ = true;
    window_ = SDL_CreateWindow("fills", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) renderer = SdlRenderer::CreateWindowed(window_, false);
    SDL_RendererInfo info{};
    if (renderer) SDL_GetRendererInfo(renderer->sdl(), &info);
    if (!renderer || (info.flags & SDL_RENDERER_ACCELERATED) == 0) skip = "no GPU renderer here";
  }
  ~GlWindow() {
    renderer.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name.c_str(), old->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  std::vector<Uint32> Read(int w, int h) const {
    std::vector<Uint32> px(size_t(w) * h);
    EXPECT_EQ(SDL_RenderReadPixels(renderer->sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0);
    return px;
  }

  std::string skip;
  std::unique_ptr<SdlRenderer> renderer;

 private:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
};

// A GPU renderer draws a stretched white texel as a plain fill; the pixels must be those of
// sampling a white texture, blended over a picture, at any fade and on fractional edges.
TEST(SdlRendererTest, AStretchedWhiteTexelFillsTheSamePixelsAsAWhiteTexture) {
  constexpr int kW = 48, kH = 64;
  GlWindow gl(kW, kH);
  if (!gl.skip.empty()) GTEST_SKIP() << gl.skip;
  SdlRenderer* r = gl.renderer.get();
  const auto white = [&](int side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < side * side; ++i) static_cast<Uint32*>(s->pixels)[i] = 0xffffffffu;
    auto t = r->CreateTexture(s);
    SDL_FreeSurface(s);
    return t;
  };
  auto texel = white(1), square = white(2), back = Quadrants(*r);
  const auto frame = [&](const Texture& t, const Rect& dst, float angle, Color tint) {
    r->Clear(Color::Black());
    r->DrawTexture(*back, nullptr, {0, 0, float(kW), float(kH)}, 0, {0, 0}, false, false, Color::White());
    r->DrawTexture(t, nullptr, dst, angle, {dst.w * 0.5f, dst.h * 0.5f}, false, false, tint);
    return gl.Read(kW, kH);
  };
  struct Case {
    Rect dst;
    float angle;
    Color tint;
    bool fill;  // goes out as a fill
  } cases[] = {
      {{4, 6, 30, 40}, 0, {0.8f, 0.3f, 0.1f, 1}, true},
      {{3.4f, 5.7f, 30.2f, 40.6f}, 0, {0.2f, 0.9f, 0.5f, 0.45f}, true},
      {{-10, -10, 80, 90}, 0, {0, 0, 0, 0.6f}, true},
      {{8, 8, 20, 30}, 30, {1, 1, 1, 0.7f}, false},  // turned: still a textured quad
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dst.x << "," << c.dst.y << " " << c.dst.w << "x" << c.dst.h << " angle "
                                    << c.angle << " alpha " << c.tint.a);
    const long long before = r->plainFills();
    const auto got = frame(*texel, c.dst, c.angle, c.tint);
    EXPECT_EQ(r->plainFills() - before, c.fill ? 1 : 0);
    const auto want = frame(*square, c.dst, c.angle, c.tint);
    EXPECT_EQ(r->plainFills() - before, c.fill ? 1 : 0) << "a 2x2 texture is sampled";
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((got[i] >> shift) & 0xff) - int((want[i] >> shift) & 0xff)));
    EXPECT_LE(worst, 1);
  }
}

// A blended draw filled only around where its texture shows must leave exactly the pixels of
// the whole draw: turned, mirrored, from part of the texture, under a clip, past the edge.
TEST(SdlRendererTest, ABlendedDrawTrimmedToWhereItsTextureShowsLeavesTheSamePixels) {
  constexpr int kW = 200, kH = 300;
  GlWindow gl(kW, kH);
  if (!gl.skip.empty()) GTEST_SKIP() << gl.skip;
  SdlRenderer* r = gl.renderer.get();
  // A 96x96 picture: a soft-edged disc and a thin stroke in a clear square, colours in every texel.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const float d = std::sqrt(float((x - 50) * (x - 50) + (y - 44) * (y - 44)));
      const int a = d < 20 ? 255 : d < 26 ? int(255 * (26 - d) / 6) : (y == 88 && x > 10 && x < 30) ? 200 : 0;
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = Uint32(a) << 24 | Uint32(x * 2) << 16 | Uint32(y * 2) << 8 | 0x80u;
    }
  auto sprite = r->CreateTexture(s);
  SDL_FreeSurface(s);
  auto back = Quadrants(*r);
  ASSERT_GT(sprite->shownBands().count, 0);
  struct Case {
    const char* what;
    Rect dst;
    float angle;
    bool flip_x, flip_y;
    std::optional<Rect> src, clip;
    float alpha;
  } cases[] = {
      {"square, scaled", {20.4f, 30.7f, 150, 150}, 0, false, false, {}, {}, 1},
      {"turned", {30, 60, 140, 140}, 33, false, false, {}, {}, 1},
      {"turned, mirrored, faded", {10, 40, 170, 160}, -110, true, true, {}, {}, 0.6f},
      {"part of the texture", {0, 20, 190, 220}, 0, true, false, Rect{20, 10, 60, 70}, {}, 1},
      {"under a clip, past the edge", {-40, 150, 200, 200}, 12, false, false, {}, Rect{10, 160, 150, 120}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frame = [&](bool trim) {
      r->SetTrimming(trim);
      r->Clear(Color{0.1f, 0.2f, 0.3f, 1});
      r->DrawTexture(*back, nullptr, {0, 0, float(kW), float(kH)}, 0, {0, 0}, false, false, Color::White());
      if (c.clip) r->SetClip(&*c.clip);
      r->DrawTexture(*sprite, c.src ? &*c.src : nullptr, c.dst, c.angle, {c.dst.w * 0.4f, c.dst.h * 0.6f}, c.flip_x,
                     c.flip_y, Color{1, 1, 1, c.alpha});
      r->SetClip(nullptr);
      return gl.Read(kW, kH);
    };
    const long long before = r->trimmedDraws();
    const auto trimmed = frame(true);
    EXPECT_EQ(r->trimmedDraws() - before, 1);
    const auto whole = frame(false);
    EXPECT_EQ(r->trimmedDraws() - before, 1);
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += trimmed[i] != whole[i];
    EXPECT_EQ(differing, 0);
  }
}

// A frame whose opaque draws cover the picture begins without its fill on a GPU renderer: the
// pixels are those of a cleared frame, and what was there before shows where nothing is drawn.
TEST(SdlRendererTest, ACoveredFrameLeavesItsFillOutOnAGpuRendererOnly) {
  constexpr int kW = 45, kH = 80;  // a portrait output the game's box leaves as it is
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  {
    auto soft = SdlRenderer::CreateOffscreen(kW, kH);
    soft->Clear(green);
    soft->ClearCovered(blue);
    EXPECT_EQ(Pixels(soft->surface())[0], 0xff0000ffu) << "the software renderer still clears";
    EXPECT_EQ(soft->fillsLeftOut(), 0);
  }
  GlWindow gl(kW, kH);
  if (!gl.skip.empty()) GTEST_SKIP() << gl.skip;
  SdlRenderer* r = gl.renderer.get();
  auto back = Quadrants(*r);
  const Rect all{0, 0, float(kW), float(kH)};
  r->Clear(red);
  r->DrawTexture(*back, nullptr, all, 0, {0, 0}, false, false, Color::White());
  const auto cleared = gl.Read(kW, kH);
  r->Clear(green);
  r->ClearCovered(blue);
  EXPECT_EQ(r->fillsLeftOut(), 1);
  EXPECT_EQ(gl.Read(kW, kH)[0], 0xff00ff00u) << "the fill was left out";
  r->ClearCovered(blue);
  r->DrawTexture(*back, nullptr, all, 0, {0, 0}, false, false, Color::White());
  EXPECT_EQ(gl.Read(kW, kH), cleared);
}

// The cores a texture carries from its upload: the blocks a draw at full alpha is sure to hide.
TEST(SdlRendererTest, TexturesCarryTheirOpaqueCores) {
  // A 64×80 picture: opaque but for what each case clears.
  const auto picture = [](auto clear) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 80, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 64; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = clear(x, y) ? 0x80ffffffu : 0xff336699u;
    return s;
  };
  struct Case {
    const char* what;
    bool (*clear)(int x, int y);
    std::vector<Rect> want;
  } cases[] = {
      {"all opaque", [](int, int) { return false; }, {{0, 0, 64, 80}}},
      {"clear corners: a wide and a tall core",
       [](int x, int y) { return (x < 6 || x >= 58) && (y < 8 || y >= 72); },
       {{0, 8, 64, 64}, {6, 0, 52, 80}}},
      {"a clear strip at the right", [](int x, int) { return x >= 50; }, {{0, 0, 50, 80}}},
      {"a clear texel at the top-left only", [](int x, int y) { return x == 0 && y == 0; }, {{0, 1, 64, 79}, {1, 0, 63, 80}}},
      {"a clear centre", [](int x, int y) { return x == 32 && y == 40; }, {}},
  };
  auto out = SdlRenderer::CreateOffscreen(45, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* s = picture(c.clear);
    auto t = out->CreateTexture(s);
    SDL_FreeSurface(s);
    ASSERT_TRUE(t);
    const OpaqueCores& got = t->opaqueCores();
    ASSERT_EQ(got.count, int(c.want.size()));
    for (int i = 0; i < got.count; ++i) EXPECT_EQ(got.rects[i], c.want[size_t(i)]) << "core " << i;
  }
  // Too small to hide much, and a picture without alpha is opaque all over.
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(small, nullptr, 0xff000000u);
  EXPECT_EQ(FindOpaqueCores(small).count, 0);
  SDL_FreeSurface(small);
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 40, 50, 24, SDL_PIXELFORMAT_RGB888);
  const OpaqueCores all = FindOpaqueCores(rgb);
  SDL_FreeSurface(rgb);
  ASSERT_EQ(all.count, 1);
  EXPECT_EQ(all.rects[0], (Rect{0, 0, 40, 50}));
}

}  // namespace
}  // namespace engine
