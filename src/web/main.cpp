// The browser shell: the page's query as the command line, the save in IndexedDB, and the
// browser's animation frames driving the same App and World as the desktop.
#include <CLI/CLI.hpp>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PlayerOptions.h"
#include "desktop/DesktopControls.h"
#include "desktop/DesktopSave.h"
#include "desktop/SaveNotice.h"
#include "drivers/AutoDigDriver.h"
#include "engine/App.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "engine/Template.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "framework/FrameworkComponents.h"
#include "game/DigComponents.h"
#include "game/GameComponents.h"
#include "game/LoadingScene.h"
#include "game/StartFiles.h"
#include "platform/AdsNetwork.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopAttribution.h"
#include "platform/DesktopHost.h"
#include "replay/DigRecorder.h"
#include "replay/ReplayDriver.h"
#include "screens/LogoPanel.h"
#include "screens/ScreenComponents.h"
#include "services/AndroidHost.h"
#include "services/ServiceComponents.h"
#include "web/WebStorage.h"

namespace {

constexpr const char* kDataDir = "/save";
// The Chinese font stays out of the packed data: the page fetches it when Chinese is chosen.
constexpr const char* kCjkFont = "wqy-microhei.ttc";

struct Options {
  std::string ads, install_source, language, scene = "gate", frame_stats;
  std::optional<uint64_t> seed;
  std::optional<int> frames, auto_digs;
  std::optional<double> seconds;
};

CLI::Validator Whole(unsigned long long lo, unsigned long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& v) -> std::string {
        unsigned long long n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
          return "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" +
                 v.substr(0, 40) + "\"";
        return "";
      },
      "N");
}

// Everything the page's loop needs lives here, on the heap: main returns before the first frame.
struct Run {
  Options o;
  std::unique_ptr<engine::App> app;
  std::shared_ptr<engine::SqlitePrefStore> store;
  std::unique_ptr<AutoDigDriver> driver;
  std::unique_ptr<DesktopControls> controls;
  uint64_t synced_revision = 0;
  bool storage_ok = true;
  bool refused_shown = false;
  long long frames_left = -1;
  double next_frame_ms = 0;
  bool font_asked = false;
  // Fetched or not: a failed fetch is not asked again, the game goes on with boxes.
  bool font_settled = false;
};
Run* run = nullptr;

// The game's start-up as the desktop's, with the desktop host's stand-ins for the browser.
bool StartGame(engine::App& app, const Options& o) {
  try {
    Pebblekit::RegisterFrameworkComponents();
    RegisterGameComponents();
    RegisterDigComponents();
    RegisterServiceComponents();
    RegisterScreenComponents();
    const std::string ads = o.ads.empty() ? engine::Settings::Get("ads", "interactive") : o.ads;
    const auto mode = AdsNetwork::ParseMode(ads);
    if (!mode) throw std::invalid_argument("ads setting \"" + ads + "\" is not interactive, fill, no-fill or silent");
    const std::string source =
        o.install_source.empty() ? engine::Settings::Get("install_source", "organic") : o.install_source;
    if (!DesktopAttribution::IsValidSource(source))
      throw std::invalid_argument("install_source setting \"" + source + "\" is not organic or non-organic");
    AndroidHost::Install(std::make_shared<DesktopHost>(DesktopHost::Options{*mode, source, kDataDir, &app}));
    DigRecorder::ads_mode = AdsNetwork::ModeName(*mode);
    AdsOverlay::on_answer = &DigRecorder::OnAdAnswer;
    ReplayDriver::answer_ad = &AdsOverlay::Answer;
    if (o.scene == "gate") StartFiles::Check();
    Pebblekit::LoadingScene::InitGame();
    return engine::Resources::LoadTemplateOrThrow("scenes/" + o.scene)->Instantiate(nullptr) != nullptr;
  } catch (const std::exception& e) {
    engine::Log::Error("cannot start: {}", e.what());
    std::fprintf(stderr, "delvora: cannot start: %s\n", e.what());
    return false;
  }
}

// One finger is the pointer: a second one is dropped (never a second tap), and the mouse
// events a browser makes up after a touch do not tap again.
int OneFinger(void*, SDL_Event* e) {
  static bool down = false;
  static SDL_FingerID finger = 0;
  static Uint32 last_touch = 0;
  constexpr Uint32 kCompatMouseMs = 1000;
  switch (e->type) {
    case SDL_FINGERDOWN:
      last_touch = SDL_GetTicks();
      if (down) return 0;
      down = true;
      finger = e->tfinger.fingerId;
      return 1;
    case SDL_FINGERMOTION:
      last_touch = SDL_GetTicks();
      return down && e->tfinger.fingerId == finger;
    case SDL_FINGERUP:
      last_touch = SDL_GetTicks();
      if (!down || e->tfinger.fingerId != finger) return 0;
      down = false;
      return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.which == SDL_TOUCH_MOUSEID) return 1;
      return down || SDL_GetTicks() - last_touch > kCompatMouseMs;
    case SDL_MOUSEMOTION:
      if (e->motion.which == SDL_TOUCH_MOUSEID) return 1;
      return !down && SDL_GetTicks() - last_touch > kCompatMouseMs;
    default:
      return 1;
  }
}

// A hidden tab (another tab, the phone locked) pauses as a window that lost its focus.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (run && run->app) run->app->SetPaused(e->hidden != 0);
  return EM_FALSE;
}

void ShowRefused() {
  if (run->refused_shown) return;
  run->refused_shown = true;
  SaveNotice::Show({{SAVE_BROWSER_REFUSED, {}}}, SaveNotice::Kind::STRIP);
}

bool CjkFontPresent() {
  struct stat st {};
  return stat((std::string(engine::Font::kBrowserFontDir) + "/" + kCjkFont).c_str(), &st) == 0;
}

void Finish(int code) {
  emscripten_cancel_main_loop();
  Run& r = *run;
  if (r.driver) r.driver->Abandon("the run ended before the last dig");
  if (!r.o.frame_stats.empty()) r.app->WriteFrameStats(r.o.frame_stats);
  web::Storage::Sync();
  std::printf("delvora: exit %d\n", code);
  std::fflush(stdout);
}

// One browser frame: at most one game step of 1/60 s, so a 120 Hz screen does not run the game
// twice as fast; a slower one simply steps less often.
void Frame() {
  Run& r = *run;
  const double now = emscripten_get_now();
  constexpr double kStepMs = 1000.0 / 60.0;
  if (now + 2.0 < r.next_frame_ms) return;
  r.next_frame_ms = std::max(r.next_frame_ms + kStepMs, now - kStepMs);
  // Chinese needs its font before its first text: hold the frame while the page fetches it.
  if (GameLanguage::current == GameLanguage::ch && !r.font_settled && !CjkFontPresent()) {
    if (!r.font_asked) web::Storage::FetchFont(kCjkFont);
    r.font_asked = true;
    return;
  }
  r.app->Frame();
  // Every committed change goes to IndexedDB before the next frame.
  const uint64_t revision = engine::PrefStore::Current().revision();
  if (revision != r.synced_revision) {
    r.synced_revision = revision;
    web::Storage::Sync();
  }
  if (!web::Storage::ok()) ShowRefused();
  if (r.frames_left > 0 && --r.frames_left == 0) r.app->RequestQuit();
  if (r.app->quitRequested()) Finish(r.driver ? r.driver->ExitCode() : 0);
}

void Start(bool storage_ok) {
  Run& r = *run;
  const Options& o = r.o;
  engine::Resources::SetRoots({"/assets", "/generated"});
  engine::Sprites::Clear();
  ::umask(077);
  // The log stays in memory: written through to IndexedDB it would cost a copy each commit.
  engine::Log::OpenFile("/tmp");
  engine::Settings::Load();
  DesktopSave::Opened save = DesktopSave::Start(kDataDir);
  if (!save.store) {
    std::fprintf(stderr, "delvora: %s\n", save.error.c_str());
    return;
  }
  r.store = save.store;
  engine::PrefStore::Install(save.store);
  r.synced_revision = save.store->revision();
  if (o.seed) engine::Random::Seed(*o.seed);
  if (!o.language.empty()) PlayerOptions::launch_language = PlayerOptions::ParseLanguage(o.language.c_str());

  engine::App::Config config;
  // The page sizes the canvas to the viewport; the window starts at its size.
  config.width = std::max(64, EM_ASM_INT({ return Module.canvas ? Module.canvas.clientWidth : window.innerWidth; }));
  config.height = std::max(64, EM_ASM_INT({ return Module.canvas ? Module.canvas.clientHeight : window.innerHeight; }));
  r.app = std::make_unique<engine::App>(config);
  if (!r.app->Init() || !StartGame(*r.app, o)) return;
  engine::Log::Info("delvora {} started in the browser", DELVORA_VERSION);
  if (!save.notice.empty()) {
    std::fprintf(stderr, "delvora: %s\n", save.notice.c_str());
    SaveNotice::Show(save.says, save.store->ok() ? SaveNotice::Kind::CARD : SaveNotice::Kind::STRIP);
  }
  if (!storage_ok) ShowRefused();
  engine::App* app = r.app.get();
  SDL_SetEventFilter(OneFinger, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
  r.controls = std::make_unique<DesktopControls>(app->world());
  app->world().AddHook(engine::World::Phase::END_OF_FRAME, [app](engine::World& w) {
    if (!app->interactiveMarked() && LogoPanel::AcceptsTap(w)) app->MarkInteractive();
  });
  if (o.auto_digs) {
    AutoDigDriver::Options d;
    d.digs = *o.auto_digs;
    d.host_popups = [] {
      AdsOverlay* ad = AdsOverlay::Current();
      if (ad && (ad->kind == AdsOverlay::Kind::PAGE || ad->watched)) ad->Close();
      if (SaveNotice* card = SaveNotice::Card()) card->Close();
    };
    r.driver = std::make_unique<AutoDigDriver>(app->world(), std::move(d));
    r.driver->on_done = [app] { app->RequestQuit(); };
  }
  if (o.frames) r.frames_left = *o.frames;
  else if (o.seconds) r.frames_left = static_cast<long long>(std::ceil(*o.seconds / engine::App::kStep - 1e-6));
  web::Storage::Sync();
  emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_storage_loaded(int ok) { Start(ok != 0); }

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_font_loaded(int ok) {
  run->font_settled = true;
  if (ok) engine::Font::ForgetMissingFallback();
  else engine::Log::Info("the Chinese font did not load: Chinese text shows as boxes");
}

int main(int argc, char** argv) {
  run = new Run;
  Options& o = run->o;
  CLI::App cli{"Delvora: dig for treasure.", "delvora"};
  cli.set_version_flag("--version", "delvora " DELVORA_VERSION);
  cli.add_option("--ads", o.ads, "Ads simulator: interactive, fill, no-fill or silent")
      ->check(CLI::IsMember({"interactive", "fill", "no-fill", "silent"}));
  cli.add_option("--install-source", o.install_source, "Reported install source: organic or non-organic")
      ->check(CLI::IsMember({"organic", "non-organic"}));
  cli.add_option("--seed", o.seed, "Seed of the random source")->check(Whole(0, UINT64_MAX));
  auto* frames = cli.add_option("--frames", o.frames, "Run this many frames, then stop")->check(Whole(1, 1'000'000'000));
  auto* seconds = cli.add_option("--seconds", o.seconds, "Run this many seconds of game time, then stop")
                      ->check(CLI::Range(1e-6, 1e6));
  frames->excludes(seconds);
  cli.add_option("--auto-digs", o.auto_digs, "Play this many automatic digs and print a summary of each")
      ->check(Whole(0, 1'000'000));
  cli.add_option("--language", o.language, "Show the game in this language and keep it: en or zh")
      ->check(CLI::IsMember({"en", "zh"}));
  cli.add_option("--frame-stats", o.frame_stats, "At the end, write the run's frame-time figures to this file");
  cli.add_option("--scene", o.scene, "Start in this scene of assets/scenes instead of the gate");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);
    std::fprintf(stderr, "delvora: %s (see --help)\n", e.what());
    return 2;
  }
  web::Storage::Load(kDataDir);
  return 0;
}
