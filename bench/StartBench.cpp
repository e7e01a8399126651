// Cold start to the first presented frame of the sample scene (SDL start-up, window,
// renderer, scene load, first step with its sprite rasterising and text, present) against
// opening an SDL2 window with a renderer and presenting once.
//
// Cold: every round starts a fresh process of this program (exec, dynamic linking,
// fontconfig's first use, every cache empty); the figure runs from the spawn to the child's
// word that it presented. The baseline child is the same executable, so both pay the same
// loader cost; *_main_ms are the same starts counted from the child's main().
// Warm: the same start inside this long-lived process, the template and sprite caches
// cleared each round but libraries, fontconfig and open fonts kept.
//
// Figures are medians over the rounds: a round slowed by other load on the machine moves a
// mean a lot and a median hardly. Both sides of a ratio alternate round by round.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Seconds to the first present; the App is handed back so its teardown stays out of the figure.
double EngineStart(std::unique_ptr<engine::App>& keep) {
  // Nothing parsed or rasterised may carry over from the previous round.
  engine::Resources::ClearTemplates();
  engine::Sprites::Clear();
  const auto t0 = Clock::now();
  keep = std::make_unique<engine::App>(engine::App::Config{});
  if (!keep->Init()) return 0;
  if (!engine::Resources::LoadTemplateOrThrow("scenes/sample")->Instantiate(nullptr)) return 0;
  keep->RunFrames(1);
  return Seconds(t0, Clock::now());
}

struct Bare {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Bare() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

double BareStart(Bare& b) {
  const auto t0 = Clock::now();
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  b.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (b.renderer == nullptr) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
  SDL_SetRenderDrawColor(b.renderer, 29, 43, 68, 255);
  SDL_RenderClear(b.renderer);
  SDL_RenderPresent(b.renderer);
  return Seconds(t0, Clock::now());
}

// Child side: start, present, write the seconds since main() on stdout, leave at once.
int RunChild(const char* what, Clock::time_point main_start) {
  engine::Log::SetConsole(false);
  // Reported while the App or the bare window still stands: teardown is no part of a start
  // (closing the dummy audio device alone waits out its mixing thread's sleep, ~50 ms).
  auto report = [&] {
    std::printf("%.9f\n", Seconds(main_start, Clock::now()));
    std::fflush(stdout);
    _exit(0);
  };
  if (std::strcmp(what, "engine") == 0) {
    std::unique_ptr<engine::App> app;
    if (EngineStart(app) <= 0) return 1;
    report();
  }
  Bare b;
  BareStart(b);
  report();
  return 0;
}

struct ChildRound {
  double spawn_to_present = 0;  // seconds, seen by the parent
  double main_to_present = 0;   // seconds, seen by the child
};

ChildRound SpawnChild(const char* what) {
  ChildRound r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string arg = std::string("--start-child=") + what;
  char* argv[] = {const_cast<char*>("StartBench"), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return r;
  }
  char buf[64] = {};
  size_t got = 0;
  while (got < sizeof buf - 1) {
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (std::memchr(buf, '\n', got)) break;
  }
  const auto t1 = Clock::now();
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
  r.spawn_to_present = Seconds(t0, t1);
  r.main_to_present = std::strtod(buf, nullptr);
  return r;
}

void BM_ColdStartAgainstBareWindow(benchmark::State& state) {
  std::vector<double> engine_s, bare_s, engine_main_s, bare_main_s;
  for (auto _ : state) {
    const ChildRound e = SpawnChild("engine");
    const ChildRound b = SpawnChild("bare");
    if (e.spawn_to_present <= 0 || b.spawn_to_present <= 0) {
      state.SkipWithError("a child process failed to start or present");
      return;
    }
    engine_s.push_back(e.spawn_to_present);
    bare_s.push_back(b.spawn_to_present);
    engine_main_s.push_back(e.main_to_present);
    bare_main_s.push_back(b.main_to_present);
  }
  const double e = Median(engine_s), b = Median(bare_s);
  state.counters["engine_ms"] = e * 1e3;
  state.counters["bare_window_ms"] = b * 1e3;
  state.counters["ratio"] = e / b;
  state.counters["engine_main_ms"] = Median(engine_main_s) * 1e3;
  state.counters["bare_main_ms"] = Median(bare_main_s) * 1e3;
  state.counters["ratio_main"] = Median(engine_main_s) / Median(bare_main_s);
}
BENCHMARK(BM_ColdStartAgainstBareWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_WarmStartAgainstBareWindow(benchmark::State& state) {
  engine::Log::SetConsole(false);
  std::vector<double> engine_s, bare_s;
  for (auto _ : state) {
    {
      std::unique_ptr<engine::App> app;
      engine_s.push_back(EngineStart(app));
      state.PauseTiming();
      app.reset();
      state.ResumeTiming();
    }
    Bare b;
    bare_s.push_back(BareStart(b));
  }
  const double e = Median(engine_s), b = Median(bare_s);
  state.counters["engine_ms"] = e * 1e3;
  state.counters["bare_window_ms"] = b * 1e3;
  state.counters["ratio"] = e / b;
}
BENCHMARK(BM_WarmStartAgainstBareWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const auto main_start = Clock::now();
  constexpr std::string_view kChild = "--start-child=";
  if (argc > 1 && std::string_view(argv[1]).starts_with(kChild)) return RunChild(argv[1] + kChild.size(), main_start);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
