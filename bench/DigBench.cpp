// The dig through the real scene. Headless: one whole automatic dig (wheel, dig, box, results,
// collect, back home) with the null renderer, game time against wall time. Software renderer at
// 1080x1920: frames of a dig in progress (update + render + present), each followed by a bare
// SDL2 loop replaying that frame's own draw calls (same textures, sizes, places, angles, tints,
// clips) on a software renderer of its own.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "replay/DigRecorder.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "drivers/AutoDigDriver.h"
#include "screens/GamePanel.h"
#include "support/DigScreens.h"
#include "support/HomeBoot.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080, kHeight = 1920;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

using SurfacePtr = std::shared_ptr<SDL_Surface>;

// One call the engine made on its renderer, with a copy of the pixels of the texture it drew.
struct Op {
  enum Kind { CLEAR, DRAW, FILL, CLIP } kind;
  SurfacePtr pixels;
  std::optional<SDL_Rect> src;
  SDL_FRect rect{};
  double angle = 0;
  SDL_FPoint pivot{};
  int flip = 0;
  SDL_Color color{};
  bool has_clip = false;
  SDL_Rect clip{};
};

// The offscreen software renderer with a tap on it: keeps a copy of every texture's pixels and,
// while recording, the calls of a frame. Forwarding costs a virtual call and a flag test.
class TapRenderer final : public engine::Renderer {
 public:
  explicit TapRenderer(std::unique_ptr<engine::SdlRenderer> inner) : inner_(std::move(inner)) {}

  int OutputWidth() const override { return inner_->OutputWidth(); }
  int OutputHeight() const override { return inner_->OutputHeight(); }
  bool Draws() const override { return true; }
  std::shared_ptr<engine::Texture> CreateTexture(SDL_Surface* surface) override {
    auto t = inner_->CreateTexture(surface);
    if (t) pixels_[t.get()] = SurfacePtr(SDL_DuplicateSurface(surface), SDL_FreeSurface);
    return t;
  }
  void Clear(engine::Color c) override {
    if (recording_) ops_.push_back({.kind = Op::CLEAR, .color = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
    inner_->Clear(c);
  }
  void DrawTexture(const engine::Texture& tex, const engine::Rect* src, const engine::Rect& dst, float angle_deg,
                   engine::Vec2 pivot, bool flip_x, bool flip_y, engine::Color tint) override {
    ++draws_;
    if (recording_) {
      Op op{.kind = Op::DRAW};
      op.pixels = pixels_.at(&tex);
      if (src)
        op.src = SDL_Rect{int(std::lround(src->x)), int(std::lround(src->y)), int(std::lround(src->w)),
                          int(std::lround(src->h))};
      op.rect = {dst.x, dst.y, dst.w, dst.h};
      op.angle = angle_deg;
      op.pivot = {pivot.x, pivot.y};
      op.flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
      op.color = {Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
      ops_.push_back(std::move(op));
    }
    inner_->DrawTexture(tex, src, dst, angle_deg, pivot, flip_x, flip_y, tint);
  }
  void FillRect(const engine::Rect& r, engine::Color c) override {
    ++draws_;
    if (recording_)
      ops_.push_back({.kind = Op::FILL, .rect = {r.x, r.y, r.w, r.h}, .color = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
    inner_->FillRect(r, c);
  }
  void SetClip(const engine::Rect* r) override {
    if (recording_) {
      Op op{.kind = Op::CLIP};
      if (r) {
        const int x0 = int(std::floor(r->x)), y0 = int(std::floor(r->y));
        const int x1 = int(std::ceil(r->x + r->w)), y1 = int(std::ceil(r->y + r->h));
        op.has_clip = true;
        op.clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
      }
      ops_.push_back(op);
    }
    inner_->SetClip(r);
  }
  void Present() override { inner_->Present(); }
  bool SaveFrame(const std::filesystem::path& png) override { return inner_->SaveFrame(png); }

  void Record(bool on) {
    if (on) ops_.clear();
    recording_ = on;
  }
  const std::vector<Op>& ops() const { return ops_; }
  long long draws() const { return draws_; }

 private:
  std::unique_ptr<engine::SdlRenderer> inner_;
  std::unordered_map<const engine::Texture*, SurfacePtr> pixels_;
  bool recording_ = false;
  std::vector<Op> ops_;
  long long draws_ = 0;
};

// Plain SDL2: a software renderer on a surface, the recorded textures uploaded once (outside
// the timed frames), and each frame a recorded list of calls in order.
class BareLoop {
 public:
  BareLoop() {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    r_ = SDL_CreateSoftwareRenderer(target_);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  }
  ~BareLoop() {
    for (auto& [s, t] : textures_) SDL_DestroyTexture(t.second);
    SDL_DestroyRenderer(r_);
    SDL_FreeSurface(target_);
  }
  BareLoop(const BareLoop&) = delete;
  BareLoop& operator=(const BareLoop&) = delete;

  void Upload(const std::vector<Op>& ops) {
    for (const Op& op : ops) {
      if (op.kind != Op::DRAW || textures_.count(op.pixels.get())) continue;
      SDL_Texture* t = SDL_CreateTextureFromSurface(r_, op.pixels.get());
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      textures_[op.pixels.get()] = {op.pixels, t};  // keeps the pixels' address from being reused
    }
  }
  void Frame(const std::vector<Op>& ops) {
    for (const Op& op : ops) {
      switch (op.kind) {
        case Op::CLEAR:
          SDL_RenderSetClipRect(r_, nullptr);
          SDL_SetRenderDrawColor(r_, op.color.r, op.color.g, op.color.b, op.color.a);
          SDL_RenderClear(r_);
          break;
        case Op::DRAW: {
          SDL_Texture* t = textures_.at(op.pixels.get()).second;
          SDL_SetTextureColorMod(t, op.color.r, op.color.g, op.color.b);
          SDL_SetTextureAlphaMod(t, op.color.a);
          const SDL_Rect* src = op.src ? &*op.src : nullptr;
          if (op.angle == 0 && op.flip == 0)
            SDL_RenderCopyF(r_, t, src, &op.rect);
          else
            SDL_RenderCopyExF(r_, t, src, &op.rect, op.angle, &op.pivot, static_cast<SDL_RendererFlip>(op.flip));
          break;
        }
        case Op::FILL:
          SDL_SetRenderDrawColor(r_, op.color.r, op.color.g, op.color.b, op.color.a);
          SDL_RenderFillRectF(r_, &op.rect);
          break;
        case Op::CLIP:
          SDL_RenderSetClipRect(r_, op.has_clip ? &op.clip : nullptr);
          break;
      }
    }
    SDL_RenderPresent(r_);
  }
  int textureCount() const { return static_cast<int>(textures_.size()); }

 private:
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* r_ = nullptr;
  std::map<SDL_Surface*, std::pair<SurfacePtr, SDL_Texture*>> textures_;
};

int DrawCount(const std::vector<Op>& ops) {
  int n = 0;
  for (const Op& op : ops) n += op.kind == Op::DRAW || op.kind == Op::FILL;
  return n;
}

bool OnDig() { return GameManager::instance && GameManager::instance->isOnDig; }

// The home screen of a first start with the lessons done, the driller on automatic.
bool ReadyAtHome(support::DigScreens& s) {
  if (!s.ToHome()) return false;
  PlayerDataManager::teach_process = 10;
  PlayerManager::instance->isAuto = true;
  return true;
}

// From the in-game screen's opening to the home screen again: the wheel, the dig, the box when
// one was found (closed without the video), the results and the plain collect.
bool WholeDig(support::DigScreens& s, double& dig_game, double& dig_wall) {
  GamePanel* p = s.OpenGamePanel();
  if (p == nullptr || !s.StepUntil(OnDig, 60 * 6)) return false;
  const double g0 = engine::Time::time();
  const auto w0 = Clock::now();
  for (int i = 0; i < 60 * 600 && OnDig(); ++i) s.h().Step();
  dig_game = engine::Time::time() - g0;
  dig_wall = Since(w0);
  if (OnDig()) return false;
  if (!s.StepUntil([p] { return p->results_running() || p->get_box->activeSelf(); }, 60 * 10)) return false;
  if (p->get_box->activeSelf()) {
    if (!s.StepUntil([p] { return p->box_close->activeSelf(); }, 60 * 3)) return false;
    if (!s.Click("get_box/btn_close")) return false;
    if (!s.StepUntil([p] { return p->results_running(); }, 60 * 3)) return false;
  }
  if (!s.StepUntil([p] { return !p->results_running() && p->isClick && p->btn_normal_get->node()->localScale().x == 1.f; },
                   60 * 60))
    return false;
  if (!s.Click("Get/btn_get")) return false;
  return s.StepUntil([&s, p] { return s.IsCurrent("StartPanel") && !p->node()->activeSelf(); }, 60 * 5);
}

void BM_AutoDigHeadless(benchmark::State& state) {
  engine::Log::SetConsole(false);
  double game = 0, wall = 0, dig_game = 0, dig_wall = 0;
  long long frames = 0;
  for (auto _ : state) {
    support::DigScreens s;
    if (!ReadyAtHome(s)) {
      state.SkipWithError("the game did not reach the home screen");
      return;
    }
    double g = 0, w = 0;
    const double g0 = engine::Time::time();
    const long long f0 = engine::Time::frameCount();
    const auto w0 = Clock::now();
    const bool done = WholeDig(s, g, w);
    const double wall_s = Since(w0);
    if (!done) {
      state.SkipWithError("the automatic dig stalled");
      return;
    }
    state.SetIterationTime(wall_s);
    game += engine::Time::time() - g0;
    frames += engine::Time::frameCount() - f0;
    wall += wall_s;
    dig_game += g;
    dig_wall += w;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_seconds"] = game / n;
  state.counters["wall_seconds"] = wall / n;
  state.counters["ratio"] = game / wall;
  state.counters["dig_only_ratio"] = dig_game / dig_wall;
  state.counters["frames"] = static_cast<double>(frames) / n;
}
BENCHMARK(BM_AutoDigHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Automatic digs per second as --auto-digs plays them (the real screens' buttons, a save on
// disk), with the dig recorder on or switched off.
double AutoDigsPerSecond(bool recording, int digs) {
  static int runs = 0;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("delvora-recbench-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  DigRecorder::enabled = recording;
  double rate = 0;
  {
    auto store = std::make_shared<engine::SqlitePrefStore>(dir / "prefs.db");
    support::HomeBoot boot(support::HomeBoot::Options{.seed = 5});
    engine::PrefStore::Install(store);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    if (quiet && boot.BootToTitle()) {
      AutoDigDriver driver(boot.h().world(), AutoDigDriver::Options{.digs = digs, .out = quiet});
      const auto t0 = Clock::now();
      for (int i = 0; i < 60 * 60 * 60 && !driver.done(); ++i) {
        support::SettleBackgroundLoad(boot.h().world());
        boot.h().Step();
      }
      if (driver.passed()) rate = digs / Since(t0);
    }
    if (quiet) std::fclose(quiet);
  }
  DigRecorder::enabled = true;
  std::filesystem::remove_all(dir);
  return rate;
}

// The recorder's cost: runs with it on and off alternate, so both see the same machine load.
void BM_AutoDigsRecordedVsUnrecorded(benchmark::State& state) {
  engine::Log::SetConsole(false);
  constexpr int kDigs = 15;
  double on = 0, off = 0;
  for (auto _ : state) {
    const double r_on = AutoDigsPerSecond(true, kDigs), r_off = AutoDigsPerSecond(false, kDigs);
    if (r_on <= 0 || r_off <= 0) {
      state.SkipWithError("the automatic digs did not finish");
      return;
    }
    on += kDigs / r_on;
    off += kDigs / r_off;
    state.SetIterationTime(kDigs / r_on + kDigs / r_off);
  }
  const double digs = static_cast<double>(state.iterations()) * kDigs;
  state.counters["digs_per_s_recorded"] = digs / on;
  state.counters["digs_per_s_unrecorded"] = digs / off;
  state.counters["ratio"] = off / on;
}
BENCHMARK(BM_AutoDigsRecordedVsUnrecorded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A long automatic dig in progress on the offscreen software renderer; built on first use and
// shared by both frame benchmarks. The frames of the last frame run are kept for the bare loop.
struct DigFrames {
  support::DigScreens s;
  TapRenderer* tap = nullptr;
  BareLoop bare;
  std::vector<std::vector<Op>> last_run;
  double engine_run_s = 0;
  int world_sprites = 0;

  bool Start() {
    auto offscreen = engine::SdlRenderer::CreateOffscreen(kWidth, kHeight);
    if (!offscreen) return false;
    auto r = std::make_shared<TapRenderer>(std::move(offscreen));
    tap = r.get();
    s.h().render().SetRenderer(r);
    if (!ReadyAtHome(s)) return false;
    // Deep and strong enough that the frames measured are all of digging.
    PlayerDataManager::fish_line_length = 150;
    PlayerDataManager::fish_line_strength = 60;
    if (s.OpenGamePanel() == nullptr || !s.StepUntil(OnDig, 60 * 6)) return false;
    s.h().Step(60);  // past the start of the dig
    tap->Record(true);
    return OnDig();
  }
  // One frame of the game with its calls recorded, presented.
  void Frame() {
    tap->Record(true);
    s.h().Step();
    tap->Present();
  }
};

std::unique_ptr<DigFrames> g_frames;
bool g_frames_failed = false;

DigFrames* Frames() {
  if (!g_frames && !g_frames_failed) {
    engine::Log::SetConsole(false);
    g_frames = std::make_unique<DigFrames>();
    if (!g_frames->Start()) {
      g_frames.reset();
      g_frames_failed = true;
    }
  }
  return g_frames.get();
}

// Each game frame, then the bare loop replaying that very frame's calls, timed apart.
void BM_DigFrameSoftware1080x1920(benchmark::State& state) {
  DigFrames* f = Frames();
  if (f == nullptr) {
    state.SkipWithError("no dig in progress on the software renderer");
    return;
  }
  double engine_s = 0, bare_s = 0;
  long long draws = 0, world_sprites = 0;
  int frames_on_dig = 0;
  f->last_run.clear();
  for (auto _ : state) {
    frames_on_dig += OnDig();
    const auto t0 = Clock::now();
    f->Frame();
    const double e = Since(t0);
    state.SetIterationTime(e);
    engine_s += e;
    f->last_run.push_back(f->tap->ops());
    f->bare.Upload(f->last_run.back());
    const auto t1 = Clock::now();
    f->bare.Frame(f->last_run.back());
    bare_s += Since(t1);
    draws += DrawCount(f->last_run.back());
    world_sprites += f->s.h().render().lastSpriteCount();
  }
  const double n = static_cast<double>(state.iterations());
  f->engine_run_s = engine_s;
  state.counters["engine_us"] = engine_s / n * 1e6;
  state.counters["bare_us"] = bare_s / n * 1e6;
  state.counters["ratio"] = engine_s / bare_s;
  state.counters["draws"] = static_cast<double>(draws) / n;
  state.counters["world_sprites"] = static_cast<double>(world_sprites) / n;
  state.counters["ui_draws"] = static_cast<double>(draws - world_sprites) / n;
  state.counters["on_dig"] = frames_on_dig / n;
}
BENCHMARK(BM_DigFrameSoftware1080x1920)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// The frames of the last frame run replayed in order by plain SDL2; the ratio is of that run's
// game frames to these.
void BM_BareSdlLoop1080x1920(benchmark::State& state) {
  DigFrames* f = Frames();
  if (f == nullptr || f->last_run.empty()) {
    state.SkipWithError("no recorded dig frames (run the frame benchmark first)");
    return;
  }
  double bare_s = 0, engine_s = 0;
  long long draws = 0;
  size_t i = 0;
  const double engine_frame_s = f->engine_run_s / static_cast<double>(f->last_run.size());
  for (auto _ : state) {
    const std::vector<Op>& ops = f->last_run[i++ % f->last_run.size()];
    const auto t0 = Clock::now();
    f->bare.Frame(ops);
    const double b = Since(t0);
    state.SetIterationTime(b);
    bare_s += b;
    engine_s += engine_frame_s;
    draws += DrawCount(ops);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_us"] = bare_s / n * 1e6;
  state.counters["draws"] = static_cast<double>(draws) / n;
  state.counters["textures"] = f->bare.textureCount();
  state.counters["dig_over_bare"] = engine_s / bare_s;
}
BENCHMARK(BM_BareSdlLoop1080x1920)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_frames.reset();
  benchmark::Shutdown();
  return 0;
}
