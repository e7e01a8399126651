// Cold start of the real game to the first interactive frame of the title panel (SDL start-up,
// window, renderer, tables, profile, item templates, the gate scene's loading routine with its
// 20-step count, the background load and switch of the game scene) against opening an SDL2
// window with a renderer and presenting once.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "framework/FrameworkComponents.h"
#include "game/LoadingScene.h"
#include "framework/UICenter.h"
#include "game/DigComponents.h"
#include "game/GameComponents.h"
#include "platform/DesktopHost.h"
#include "screens/ScreenComponents.h"
#include "services/AndroidHost.h"
#include "services/ServiceComponents.h"
#include "start/StartUp.h"

namespace {

using Clock = std::chrono::steady_clock;

bool TitleInteractive(engine::World& w) {
  auto* ui = Pebblekit::UICenter::instance;
  if (ui == nullptr || !ui->IsCurrent("LogoPanel") || w.Find("GameGate") != nullptr) return false;
  engine::Node* btn = ui->node()->Find("LogoPanel/btn_start");
  return btn && btn->activeInHierarchy() && btn->GetComponent<engine::Button>()->IsInteractable();
}

struct Round {
  double seconds = 0;
  double work = 0;  // inside the frames, without the pacing waits
  long long frames = 0;
};

Round GameStart(const std::filesystem::path& data_dir, bool headless) {
  engine::Resources::ClearTemplates();
  engine::Sprites::Clear();
  Pebblekit::LoadingScene::ResetForTests();
  PlayerDataManager::ResetForTests();
  LoadConfigData::ResetForTests();
  engine::PrefStore::Install(std::make_shared<engine::MemoryPrefStore>());
  Round r;
  const auto t0 = Clock::now();
  {
    engine::App::Config config;
    config.headless = headless;
    engine::App app(config);
    if (!app.Init()) return r;
    Pebblekit::RegisterFrameworkComponents();
    RegisterGameComponents();
    RegisterDigComponents();
    RegisterServiceComponents();
    RegisterScreenComponents();
    StartUp::WireSeams();
    AndroidHost::Install(std::make_shared<DesktopHost>(
        DesktopHost::Options{AdsNetwork::Mode::FILL, "organic", data_dir, &app}));
    Pebblekit::LoadingScene::InitGame();
    if (!engine::Resources::LoadTemplateOrThrow("scenes/gate")->Instantiate(nullptr)) return r;
    // RunFrames(1) starts its pacing afresh on every call, so a windowed round paces here:
    // frame n is not begun before n/60 s.
    while (!TitleInteractive(app.world()) && r.frames < 2000) {
      if (!headless) std::this_thread::sleep_until(t0 + std::chrono::duration<double>(r.frames * engine::App::kStep));
      const auto f0 = Clock::now();
      app.RunFrames(1);
      r.work += std::chrono::duration<double>(Clock::now() - f0).count();
      ++r.frames;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    AndroidHost::Install(nullptr);
  }
  return r;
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

// Arg 0: a paced window (the frames of the loading count run at 60 a second, as a player sees
// it); arg 1: headless, frames back to back (the start-up work alone).
void BM_BootToTitleAgainstBareWindow(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const auto dir = std::filesystem::temp_directory_path() / "delvora-bootbench";
  std::filesystem::create_directories(dir);
  double game_s = 0, work_s = 0, bare_s = 0, frames = 0;
  for (auto _ : state) {
    const Round r = GameStart(dir, state.range(0) == 1);
    game_s += r.seconds;
    work_s += r.work;
    frames += static_cast<double>(r.frames);
    bare_s += BareStart();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_ms"] = game_s / n * 1e3;
  state.counters["frames"] = frames / n;
  state.counters["frame_work_ms"] = work_s / n * 1e3;
  state.counters["bare_window_ms"] = bare_s / n * 1e3;
  state.counters["ratio"] = game_s / bare_s;
}
BENCHMARK(BM_BootToTitleAgainstBareWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
