// One frame (update + render, software renderer) of a scene with 300 sprites and 60 UI
// nodes, against a bare SDL2 loop drawing the same 300 textures at the same places.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/World.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 540, kHeight = 960, kSprites = 300, kUiNodes = 60;
// With this scale the 540x960 output shows 5.4 by 9.6 world units around the centre.
constexpr float kPxPerUnit = 100.f;  // camera half-height 4.8 on a 960 px output

struct Placed {
  std::string sprite;
  float x, y, size;  // world units
};

// Reseeds the generator on each call, so both scenes get the same list however many random numbers
// were drawn in between. The braced initialiser evaluates left to right, which fixes the order of
// the draws as x, y, size.
std::vector<Placed> Layout() {
  const auto items = engine::Resources::ListFolder("art/items");
  engine::Random::Seed(42);
  std::vector<Placed> out;
  for (int i = 0; i < kSprites; ++i)
    out.push_back({items[i % items.size()], engine::Random::Range(-2.4f, 2.4f), engine::Random::Range(-4.4f, 4.4f),
                   engine::Random::Range(0.4f, 0.9f)});
  return out;
}

// The UI: a canvas with a grid of 60 icons (every other one labelled would add text; icons
// keep both sides comparable to plain textures).
std::string UiJson() {
  const auto icons = engine::Resources::ListFolder("art/ui");
  nlohmann::json kids = nlohmann::json::array();
  // Ten columns by six rows with a step of 105, leaving 15 between icons of 90. Node 23 falls in
  // column 3 of row 2, so its pos is (375, -270).
  for (int i = 0; i < kUiNodes; ++i)
    kids.push_back({{"name", "icon" + std::to_string(i)},
                    {"components",
                     {{{"type", "RectTransform"},
                       {"anchorMin", {0, 1}},
                       {"anchorMax", {0, 1}},
                       {"pos", {60 + (i % 10) * 105, -60 - (i / 10) * 105}},
                       {"size", {90, 90}}},
                      {{"type", "Image"}, {"sprite", icons[i % icons.size()]}}}}});
  nlohmann::json ui = {{"name", "UI"},
                       {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}, {"anchorMax", {1, 1}}}}},
                       {"children", kids}};
  return ui.dump();
}

// The engine's side of the comparison. The renderer is shared with the world's render system; the
// pointer is kept here because Frame presents through it.
struct EngineScene {
  engine::World world;
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(kWidth, kHeight);
  EngineScene() {
    world.MakeCurrent();
    engine::ComponentRegistry::RegisterBuiltins();
    world.Service<engine::RenderSystem>().SetRenderer(renderer);
    auto* cam = world.CreateRoot("Camera")->AddComponent<engine::Camera>();
    // 960 / (2 * 100) = 4.8, so one world unit covers 100 pixels, the same scale BareScene applies
    // by hand.
    cam->orthographicSize = kHeight / (2 * kPxPerUnit);
    engine::Node* root = world.CreateRoot("Sprites");
    int i = 0;
    for (const Placed& p : Layout()) {
      engine::Node* n = root->CreateChild("s" + std::to_string(i));
      n->SetLocalPosition({p.x, p.y, 0});
      auto* sr = n->AddComponent<engine::SpriteRenderer>();
      sr->SetSprite(p.sprite);
      sr->size = {p.size, p.size};
      // Orders run 0 to 6 and repeat, so s8 gets order 1. This is also the only place i advances,
      // after the node's name has used it.
      sr->sortingOrder = i++ % 7;
    }
    std::string error;
    auto ui = engine::Template::Parse(UiJson(), "bench/ui", "bench/ui", &error);
    if (!ui || !ui->Instantiate(nullptr)) engine::Log::Error("bench UI did not build: {}", error);
    for (int f = 0; f < 3; ++f) world.Step(1.f / 60.f);  // warm the caches
  }
  // The step is a fixed 1/60 s whatever the real time taken, so slow frames do not simulate more.
  // Presenting is a separate call, matching the present in the bare frame.
  void Frame() {
    world.Step(1.f / 60.f);
    renderer->Present();
  }
};

// The baseline draws the sprites alone, in list order; the 60 UI icons are a cost of the engine's
// side only. The target must stay declared before the renderer, whose initialiser uses it.
struct BareScene {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  struct Sprite {
    SDL_Texture* tex;
    SDL_FRect dst;
  };
  std::vector<Sprite> sprites;
  BareScene() {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const Placed& p : Layout()) {
      // Rasterised at the drawn size rounded up: a size of 0.456 gives a 46 px texture drawn into
      // a 45.6 px rectangle.
      const int px = static_cast<int>(std::ceil(p.size * kPxPerUnit));
      SDL_RWops* rw = SDL_RWFromFile(engine::Resources::FindFile(p.sprite + ".svg")->c_str(), "rb");
      SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, px, px);
      // The SVG loader leaves the stream open, so it is closed here.
      SDL_RWclose(rw);
      SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the engine draws
      SDL_FreeSurface(s);
      const float w = p.size * kPxPerUnit;
      // World y points up and pixel y down, hence the minus. A sprite at (1, 2) of size 0.5 has w
      // = 50 and its top left corner at (345, 255).
      sprites.push_back({t, {kWidth / 2.f + p.x * kPxPerUnit - w / 2, kHeight / 2.f - p.y * kPxPerUnit - w / 2, w, w}});
    }
  }
  // The textures and the renderer go before the surface they draw on.
  ~BareScene() {
    for (auto& s : sprites) SDL_DestroyTexture(s.tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
  }
  void Frame() {
    SDL_SetRenderDrawColor(r, 25, 25, 36, 255);
    SDL_RenderClear(r);
    for (const auto& s : sprites) SDL_RenderCopyF(r, s.tex, nullptr, &s.dst);
    SDL_RenderPresent(r);
  }
};

void BM_FrameAgainstBareSdl(benchmark::State& state) {
  engine::Log::SetConsole(false);
  EngineScene scene;
  BareScene bare;
  double engine_s = 0, bare_s = 0;
  for (auto _ : state) {
    // Both sides run within each iteration, so they meet the same machine load, and t1 ends one
    // span and begins the other. The benchmark's own time covers the pair; the counters split it.
    const auto t0 = Clock::now();
    scene.Frame();
    const auto t1 = Clock::now();
    bare.Frame();
    const auto t2 = Clock::now();
    engine_s += std::chrono::duration<double>(t1 - t0).count();
    bare_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engine_s / n * 1e6;
  state.counters["bare_sdl_us"] = bare_s / n * 1e6;
  state.counters["ratio"] = engine_s / bare_s;
  // The count from the last frame, not an average.
  state.counters["sprites_drawn"] = scene.world.Service<engine::RenderSystem>().lastSpriteCount();
}
BENCHMARK(BM_FrameAgainstBareSdl)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
