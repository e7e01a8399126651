// Cold start to the first presented frame of the sample scene (SDL start-up, window,
// renderer, scene load, first step with its sprite rasterising and text, present) against
// opening an SDL2 window with a renderer and presenting once.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"

namespace {

using Clock = std::chrono::steady_clock;

double EngineStart() {
  // Nothing parsed or rasterised may carry over from the previous round.
  engine::Resources::ClearTemplates();
  engine::Sprites::Clear();
  const auto t0 = Clock::now();
  {
    engine::App app(engine::App::Config{});
    if (!app.Init()) return 0;
    if (!engine::Resources::LoadTemplateOrThrow("scenes/sample")->Instantiate(nullptr)) return 0;
    app.RunFrames(1);
    const auto t1 = Clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
  }
}

double BareStart() {
  const auto t0 = Clock::now();
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (r == nullptr) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  SDL_SetRenderDrawColor(r, 29, 43, 68, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  const auto t1 = Clock::now();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_ColdStartAgainstBareWindow(benchmark::State& state) {
  engine::Log::SetConsole(false);
  double engine_s = 0, bare_s = 0;
  for (auto _ : state) {
    engine_s += EngineStart();
    bare_s += BareStart();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine_s / n * 1e3;
  state.counters["bare_window_ms"] = bare_s / n * 1e3;
  state.counters["ratio"] = engine_s / bare_s;
}
BENCHMARK(BM_ColdStartAgainstBareWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
