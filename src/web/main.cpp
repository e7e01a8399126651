// The browser shell: the page's query as the command line, the save in IndexedDB, and the
// browser's animation frames driving the same App and World as the desktop.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "shell/CommandLine.h"
#include "shell/Gamepad.h"
#include "shell/KeyControls.h"
#include "shell/SaveFile.h"
#include "shell/SaveNotice.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "replay/DigRecording.h"
#include "start/StartUp.h"
#include "web/WebShell.h"
#include "web/WebStorage.h"

namespace {

constexpr const char* kDataDir = "/save";
const std::vector<std::filesystem::path> kAssetRoots = {"/assets", "/generated"};
// The Chinese font stays out of the packed data: the page fetches it when Chinese is chosen.
constexpr const char* kCjkFont = "wqy-microhei.ttc";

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

// One run of the game on the page: the player's, or a "watch again" playback between two of them.
struct Session {
  std::unique_ptr<StartUp> start;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<KeyControls> controls;
  long long frames_left = -1;
};

// Everything the page's loop needs lives here, on the heap: main returns before the first frame.
struct Page {
  CommandLine line;
  std::shared_ptr<engine::SqlitePrefStore> store;
  std::unique_ptr<Session> session;
  uint64_t synced_revision = 0;
  bool refused_shown = false;
  double next_frame_ms = 0;
  bool font_asked = false;
  // Fetched or not: a failed fetch is not asked again, the game goes on with boxes.
  bool font_settled = false;
  bool watch_again = false;
};
Page* page = nullptr;

// A hidden tab (another tab, the phone locked) pauses as a window that lost its focus.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (page && page->session && page->session->app) page->session->app->SetPaused(e->hidden != 0);
  return EM_FALSE;
}

void ShowRefused() {
  if (page->refused_shown) return;
  page->refused_shown = true;
  SaveNotice::Show({{SAVE_BROWSER_REFUSED, {}}}, SaveNotice::Kind::STRIP);
}

bool CjkFontPresent() {
  struct stat st {};
  return stat((std::string(engine::Font::kBrowserFontDir) + "/" + kCjkFont).c_str(), &st) == 0;
}

// Starts a session on the store: the player's game, or a playback of the file the options name.
// The notice of the save's opening shows in the first one only.
std::unique_ptr<Session> StartSession(StartUp::Options options, const SaveFile::Opened* opened) {
  auto s = std::make_unique<Session>();
  s->start = std::make_unique<StartUp>(options);
  std::string error;
  if (!s->start->UseAssets(kAssetRoots, &error)) {
    std::fprintf(stderr, "delvora: --scene: %s (see --help)\n", error.c_str());
    return nullptr;
  }
  engine::Sprites::Clear();
  if (!s->start->UseStore(page->store, &error)) {
    std::fprintf(stderr, "delvora: %s\n", error.c_str());
    return nullptr;
  }
  engine::App::Config config;
  // The page sizes the canvas to the viewport; the window starts at its size.
  config.width = std::max(64, EM_ASM_INT({ return Module.canvas ? Module.canvas.clientWidth : window.innerWidth; }));
  config.height = std::max(64, EM_ASM_INT({ return Module.canvas ? Module.canvas.clientHeight : window.innerHeight; }));
  s->app = std::make_unique<engine::App>(config, std::make_shared<WebShell>());
  // Where the browser's gamepad API has no motors to offer, SDL refuses and only the phone buzzes.
  s->start->UseRumble([](int ms) { engine::Gamepad::Rumble(ms); });
  if (!s->app->Init() || !s->start->StartGame(*s->app, kDataDir)) return nullptr;
  engine::App* app = s->app.get();
  if (opened) SaveNotice::ShowOpened(*opened);
  if (!web::Storage::ok()) {
    page->refused_shown = false;
    ShowRefused();
  }
  SaveNotice::FollowStore(app->world(), page->store);
  s->start->MarkInteractive(*app);
  SDL_SetEventFilter(OneFinger, nullptr);
  s->controls = std::make_unique<KeyControls>(app->world());
  StartUp::Drive drive;
  drive.shell_popups = SaveNotice::CloseCard;
  // No second process in a browser: the page loads again to play the last dig once the frame
  // is over (a fresh start, as --replay-last on the desktop), then once more for the game.
  drive.watch_again = [](const DigRecording&) {
    page->watch_again = true;
    return true;
  };
  // The page stays on a playback's results for three seconds before the game comes back.
  drive.linger_frames = 180;
  s->start->StartDrivers(*app, std::move(drive));
  return s;
}

// Ends the session: its figures written, the drivers, controls and App gone.
int EndSession() {
  Session& s = *page->session;
  const int code = s.start->Finish(*s.app);
  s.controls.reset();
  s.app.reset();
  s.start.reset();
  page->session.reset();
  web::Storage::Sync();
  return code;
}

void Stop(int code) {
  emscripten_cancel_main_loop();
  std::printf("delvora: exit %d\n", code);
  std::fflush(stdout);
}

// Loads the page again once the save is in IndexedDB: for a playback of the last dig, or back
// to the game after one. Automatic digs are not asked for again either way.
void Reload(bool playback) {
  emscripten_cancel_main_loop();
  // Plain JS in the macro: no regular expressions or single quotes, which it mangles.
  EM_ASM(
      {
        var keep = location.search.substring(1).split("&").filter(function(p) {
          var name = decodeURIComponent(p.split("=")[0]);
          return p && name != "replay-last" && name != "auto-digs";
        });
        if ($0) keep.push("replay-last");
        var url = location.pathname + (keep.length ? "?" + keep.join("&") : "") + location.hash;
        FS.syncfs(false, function() { location.replace(url); });
      },
      playback ? 1 : 0);
}

// One browser frame: at most one game step of 1/60 s, so a 120 Hz screen does not run the game
// twice as fast; a slower one simply steps less often.
void Frame() {
  Page& p = *page;
  const double now = emscripten_get_now();
  constexpr double kStepMs = 1000.0 / 60.0;
  if (now + 2.0 < p.next_frame_ms) return;
  p.next_frame_ms = std::max(p.next_frame_ms + kStepMs, now - kStepMs);
  // Chinese needs its font before its first text: hold the frame while the page fetches it.
  if (GameLanguage::current == GameLanguage::ch && !p.font_settled && !CjkFontPresent()) {
    if (!p.font_asked) web::Storage::FetchFont(kCjkFont);
    p.font_asked = true;
    return;
  }
  Session& s = *p.session;
  s.app->Frame();
  // Every committed change goes to IndexedDB before the next frame.
  const uint64_t revision = p.store->revision();
  if (revision != p.synced_revision) {
    p.synced_revision = revision;
    web::Storage::Sync();
  }
  if (!web::Storage::ok()) ShowRefused();
  if (s.frames_left > 0 && --s.frames_left == 0) s.app->RequestQuit();
  if (p.watch_again) {
    EndSession();
    Reload(true);
  } else if (s.app->quitRequested()) {
    const int code = EndSession();
    if (p.line.start.replay_last) Reload(false);
    else Stop(code);
  }
}

void Start(bool storage_ok) {
  Page& p = *page;
  ::umask(077);
  // What StartUp::OpenLog does, once for every session of the page; the log stays in memory:
  // written through to IndexedDB it would cost a copy at each commit.
  engine::Resources::SetRoots(kAssetRoots);
  engine::Log::OpenFile("/tmp");
  engine::Settings::Load();
  // A playback writes nothing to the save: it takes no backup of it either.
  SaveFile::Opened opened = SaveFile::Start(kDataDir, !p.line.PlaysRecording());
  if (!opened.store) {
    std::fprintf(stderr, "delvora: %s\n", opened.error.c_str());
    return Stop(1);
  }
  p.store = opened.store;
  p.synced_revision = p.store->revision();
  p.session = StartSession(p.line.start, &opened);
  if (!p.session) return Stop(1);
  engine::Log::Info("delvora {} started in the browser", DELVORA_VERSION);
  p.session->frames_left = p.line.FramesToRun().value_or(-1);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
  web::Storage::Sync();
  emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_storage_loaded(int ok) { Start(ok != 0); }

extern "C" EMSCRIPTEN_KEEPALIVE void delvora_font_loaded(int ok) {
  page->font_settled = true;
  if (ok) engine::Font::ForgetMissingFallback();
  else engine::Log::Info("the Chinese font did not load: Chinese text shows as boxes");
}

int main(int argc, char** argv) {
  // The desktop's own parser: the page passes only the options that mean something here.
  CommandLine::Parsed parsed = CommandLine::Parse(argc, argv);
  if (!parsed.line) return parsed.exit_code;
  page = new Page;
  page->line = std::move(*parsed.line);
  web::Storage::Load(kDataDir);
  return 0;
}
