#include <CLI/CLI.hpp>
#include <SDL.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>

#include "data/PlayerOptions.h"
#include "engine/App.h"
#include "engine/AssetRoots.h"
#include "desktop/DataDirLock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/render/Sprite.h"
#include "engine/SqlitePrefStore.h"
#include "engine/Template.h"
#include "framework/DataEncryption.h"
#include "framework/FrameworkComponents.h"
#include "game/LoadingScene.h"
#include "game/DigComponents.h"
#include "replay/DigRecorder.h"
#include "game/GameComponents.h"
#include "game/StartFiles.h"
#include "platform/AdsNetwork.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopAttribution.h"
#include "desktop/DesktopControls.h"
#include "desktop/DesktopVolume.h"
#include "platform/DesktopHost.h"
#include "desktop/DesktopSave.h"
#include "replay/ReplayLaunch.h"
#include "desktop/SaveNotice.h"
#include "drivers/AutoDigDriver.h"
#include "screens/LogoPanel.h"
#include "replay/ReplayDriver.h"
#include "screens/ScreenComponents.h"
#include "services/AndroidHost.h"
#include "services/ServiceComponents.h"

namespace {

struct Options {
  std::string data_dir, assets, window, ads, install_source, screenshot, scene = "gate", language, replay_file;
  std::string frame_stats, raster_cache;
  bool fullscreen = false, headless = false, replay_last = false;
  std::optional<uint64_t> seed;
  std::optional<int> frames, auto_digs;
  std::optional<double> seconds;
};

// Start-up stops here: one line on stderr and, with a window, a message box the player sees.
int Refuse(const std::string& message, bool headless) {
  std::fprintf(stderr, "delvora: %s\n", message.c_str());
  // Into the log file only: the console already has the line.
  engine::Log::SetConsole(false);
  engine::Log::Error("cannot start: {}", message);
  if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Delvora", message.c_str(), nullptr);
  return 1;
}

// Option values are checked as text, before CLI11 converts them, so every message stays short.
CLI::Validator Text() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        if (v.empty()) return "needs a value";
        if (v.rfind("--", 0) == 0) return "needs a value before " + v;
        return "";
      },
      "TEXT");
}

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

constexpr double kMaxSeconds = 1e6;

CLI::Validator Seconds() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        char* end = nullptr;
        const double d = v.empty() ? 0 : std::strtod(v.c_str(), &end);
        if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(d) || d <= 0 || d > kMaxSeconds)
          return "expected a number of seconds above 0 and at most 1000000, got \"" + v.substr(0, 40) + "\"";
        return "";
      },
      "S");
}

// A scene is named, not pathed: a plain name of a file in the assets' scenes folder.
CLI::Validator SceneName() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        if (v.empty() || v.size() > 64 ||
            v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos)
          return "expected the name of a scene in the assets' scenes folder (letters, digits, _ and -), got \"" +
                 v.substr(0, 40) + "\"";
        return "";
      },
      "NAME");
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "delvora: %s (see --help)\n", message.c_str());
  return 2;
}

// The game's start-up: component types, the desktop host behind the host interface, the
// one-time initialisation (so broken tables stop here with their file named), then the first
// scene: the gate, or the one named by --scene (the art gallery, a test scene).
bool StartGame(engine::App& app, const Options& o, const std::filesystem::path& data_dir) {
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
    AndroidHost::Install(std::make_shared<DesktopHost>(DesktopHost::Options{*mode, source, data_dir, &app}));
    // Host ads the player answers are part of a dig's recording, and played back from it.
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

std::optional<std::filesystem::path> OpenDataDir(const std::string& flag) {
  std::filesystem::path dir;
  if (flag.empty()) {
    char* pref = SDL_GetPrefPath("Pebblekit", "Delvora");
    if (pref == nullptr) {
      std::fprintf(stderr, "delvora: cannot create the data directory: %s\n", SDL_GetError());
      return std::nullopt;
    }
    dir = pref;
    SDL_free(pref);
  } else {
    dir = flag;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "delvora: cannot create the data directory %s: %s\n", dir.c_str(),
                   ec ? ec.message().c_str() : "not a directory");
      return std::nullopt;
    }
  }
  return dir;
}

// A window opens where and as large as it was last closed; --window and --fullscreen win.
void RememberWindow(engine::App::Config& config, bool size_given) {
  config.placement_file = engine::WindowPlacement::DefaultFile();
  if (config.placement_file.empty()) return;
  const auto saved = engine::WindowPlacement::Load(config.placement_file);
  if (!saved) return;
  if (!size_given) {
    config.width = saved->width;
    config.height = saved->height;
  }
  config.x = saved->x;
  config.y = saved->y;
  config.fullscreen = config.fullscreen || saved->fullscreen;
  DesktopVolume::Restore(*saved);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Delvora: dig for treasure.", "delvora"};
  cli.set_version_flag("--version", "delvora " DELVORA_VERSION);
  cli.add_option("--data-dir", o.data_dir, "Folder for the save, the log and analytics (default: the per-user data dir)")
      ->check(Text());
  cli.add_option("--assets", o.assets, "Read the packaged resources from this folder")
      ->check(Text())
      ->check(CLI::ExistingDirectory);
  cli.add_option("--window", o.window, "Window size, WxH (default 540x960)")->check(Text());
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
  cli.add_option("--ads", o.ads, "Ads simulator: interactive, fill, no-fill or silent")
      ->check(Text())
      ->check(CLI::IsMember({"interactive", "fill", "no-fill", "silent"}));
  cli.add_option("--install-source", o.install_source, "Reported install source: organic or non-organic")
      ->check(Text())
      ->check(CLI::IsMember({"organic", "non-organic"}));
  cli.add_option("--seed", o.seed, "Seed of the random source")->check(Whole(0, UINT64_MAX));
  cli.add_flag("--headless", o.headless, "No window, no audio device; frames run back to back");
  auto* frames = cli.add_option("--frames", o.frames, "Run this many frames, then exit")->check(Whole(1, 1'000'000'000));
  auto* seconds = cli.add_option("--seconds", o.seconds, "Run this many seconds of game time, then exit")
                      ->check(Seconds());
  frames->excludes(seconds);
  cli.add_option("--auto-digs", o.auto_digs, "Play this many automatic digs and print a summary of each")
      ->check(Whole(0, 1'000'000));
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file before exiting")->check(Text());
  cli.add_option("--language", o.language, "Show the game in this language and keep it: en or zh")
      ->check(Text())
      ->check(CLI::IsMember({"en", "zh"}));
  auto* replay_last = cli.add_flag("--replay-last", o.replay_last,
                                   "Play the last dig again, frame for frame, and check it ends as it did (exit 1 if not)");
  cli.add_option("--replay-file", o.replay_file, "Play the dig recorded in this file again, as --replay-last")
      ->check(Text())
      ->excludes(replay_last);
  cli.add_option("--frame-stats", o.frame_stats, "At exit, write the run's frame-time figures to this JSON file")
      ->check(Text());
  cli.add_option("--raster-cache", o.raster_cache,
                 "Keep rasterised sprites in this folder (default: the per-user cache dir; \"none\" for no cache)")
      ->check(Text());
  cli.add_option("--scene", o.scene, "Start in this scene of assets/scenes instead of the gate (e.g. gallery)")
      ->check(SceneName());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);
    std::fprintf(stderr, "delvora: %s (see --help)\n", e.what());
    return 2;
  }

  engine::App::Config config;
  if (!o.window.empty()) {
    std::smatch m;
    if (!std::regex_match(o.window, m, std::regex(R"((\d{2,5})x(\d{2,5}))")))
      return Usage("--window: expected WxH, for example 540x960, got \"" + o.window + "\"");
    config.width = std::stoi(m[1]);
    config.height = std::stoi(m[2]);
    if (config.width < 64 || config.height < 64 || config.width > 16384 || config.height > 16384)
      return Usage("--window: each side must be between 64 and 16384 pixels");
  }
  if (!o.screenshot.empty() && std::filesystem::path(o.screenshot).extension() != ".png")
    return Usage("--screenshot: the file must end in .png");

  engine::Resources::SetRoots(engine::AssetRoots::Find(engine::AssetRoots::BinaryDir(), o.assets));
  engine::Sprites::Clear();
  if (!engine::Resources::FindFile("scenes/" + o.scene))
    return Usage("--scene: no scene \"" + o.scene + "\" in the assets' scenes folder");

  // Everything the game creates in its data dir is the player's alone: folders 0700, files 0600.
  ::umask(077);
  const auto data_dir = OpenDataDir(o.data_dir);
  if (!data_dir) return 1;
  // One game per data dir, taken before anything in it is opened.
  engine::DataDirLock lock;
  switch (lock.Acquire(*data_dir)) {
    case engine::DataDirLock::Result::LOCKED:
      break;
    case engine::DataDirLock::Result::BUSY:
      return Refuse(lock.error() + "; close it first", o.headless);
    case engine::DataDirLock::Result::UNLOCKABLE:
      engine::Log::Error("{}; starting without the lock", lock.error());
      break;
  }
  engine::Log::OpenFile(data_dir->string());
  engine::Log::Info("assets from {}", engine::Resources::Roots().front().string());
  engine::Settings::Load();
  DesktopSave::Opened save = DesktopSave::Start(*data_dir);
  if (!save.store) return Refuse(save.error, o.headless);
  engine::PrefStore::Install(save.store);
  // A playback runs on a copy of the recorded profile, with input from the recording only.
  std::optional<DigRecording> replay;
  if (o.replay_last || !o.replay_file.empty()) {
    std::string error;
    replay = ReplayLaunch::Read(o.replay_file, &error);
    if (!replay) return Refuse("cannot play the dig again: " + error, o.headless);
    engine::PrefStore::Install(ReplayDriver::ThrowawayStore(*replay));
    // The ads answered as they were when the dig was played.
    if (!replay->ads_mode.empty()) {
      if (!o.ads.empty() && o.ads != replay->ads_mode)
        engine::Log::Info("replay: ads as recorded ({}), not {}", replay->ads_mode, o.ads);
      o.ads = replay->ads_mode;
    }
    engine::Input::SetLive(false);
    if (o.window.empty()) ReplayLaunch::WindowFor(*replay, config.width, config.height);
  }
  if (o.seed) engine::Random::Seed(*o.seed);
  if (!o.language.empty()) PlayerOptions::launch_language = PlayerOptions::ParseLanguage(o.language.c_str());

  config.fullscreen = o.fullscreen;
  if (!o.headless) RememberWindow(config, !o.window.empty() || replay.has_value());
  config.headless = o.headless;
  config.offscreen = o.headless && !o.screenshot.empty();
  if (o.raster_cache != "none")
    config.raster_cache_dir = o.raster_cache.empty() ? engine::RasterDiskCache::DefaultDir() : std::filesystem::path(o.raster_cache);
  engine::App app(config);
  if (!app.Init() || !StartGame(app, o, *data_dir)) return 1;
  engine::Log::Info("delvora {} started, data in {}", DELVORA_VERSION, data_dir->string());
  if (!save.notice.empty()) {
    std::fprintf(stderr, "delvora: %s\n", save.notice.c_str());
    SaveNotice::Show(save.says, save.store->ok() ? SaveNotice::Kind::CARD : SaveNotice::Kind::STRIP);
  }

  // --frame-stats times start-up to the first frame whose title takes a tap.
  app.world().AddHook(engine::World::Phase::END_OF_FRAME, [&app](engine::World& w) {
    if (!app.interactiveMarked() && LogoPanel::AcceptsTap(w)) app.MarkInteractive();
  });

  std::unique_ptr<DesktopControls> controls;
  std::unique_ptr<DesktopVolume> volume;
  if (!o.headless) {
    controls = std::make_unique<DesktopControls>(app.world());
    volume = std::make_unique<DesktopVolume>(app.world());
  }

  // --auto-digs: the driver presses the screens' buttons frame by frame and ends the run itself.
  std::unique_ptr<AutoDigDriver> driver;
  if (o.auto_digs) {
    AutoDigDriver::Options d;
    d.digs = *o.auto_digs;
    d.host_popups = [] {
      AdsOverlay* ad = AdsOverlay::Current();
      if (ad && (ad->kind == AdsOverlay::Kind::PAGE || ad->watched)) ad->Close();
      if (SaveNotice* card = SaveNotice::Card()) card->Close();
    };
    driver = std::make_unique<AutoDigDriver>(app.world(), std::move(d));
    driver->on_done = [&app] { app.RequestQuit(); };
  }

  std::unique_ptr<ReplayDriver> replayer;
  if (replay) {
    replayer = std::make_unique<ReplayDriver>(app.world(), std::move(*replay));
    // A window stays on the results for three seconds before it closes.
    int linger = o.headless ? 0 : 180;
    app.SetStepSource([&replayer, &app, linger]() mutable {
      if (replayer->done() && linger-- <= 0) app.RequestQuit();
      return replayer->NextStep();
    });
  } else {
    ReplayDriver::watch_again = [headless = o.headless](const DigRecording& r) { return ReplayLaunch::Spawn(r, headless); };
    std::error_code ec;
    if (const auto temp = std::filesystem::temp_directory_path(ec); !ec) ReplayLaunch::RemoveStale(temp);
  }

  if (o.frames) app.RunFrames(*o.frames);
  else if (o.seconds) app.RunFrames(static_cast<int>(std::ceil(*o.seconds / engine::App::kStep - 1e-6)));
  else app.RunUntilQuit();
  if (driver) driver->Abandon("the run ended before the last dig");
  if (!o.frame_stats.empty() && !app.WriteFrameStats(o.frame_stats)) return 1;
  if (!o.screenshot.empty() && !app.SaveScreenshot(o.screenshot)) return 1;
  if (replayer) return replayer->done() ? replayer->ExitCode() : 1;
  return driver ? driver->ExitCode() : 0;
}
