#include "desktop/DesktopStart.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "desktop/DataDirLock.h"
#include "shell/KeyControls.h"
#include "desktop/DesktopVolume.h"
#include "shell/SaveFile.h"
#include "desktop/DesktopShell.h"
#include "shell/Gamepad.h"
#include "desktop/PlaybackFolders.h"
#include "shell/SaveNotice.h"
#include "engine/App.h"
#include "engine/AssetRoots.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"
#include "engine/render/RasterDiskCache.h"
#include "replay/ReplayLaunch.h"

namespace {

// Start-up stops here: one line on stderr and, with a window, a message box the player sees.
int Refuse(const std::string& message, bool headless) {
  std::fprintf(stderr, "delvora: %s\n", message.c_str());
  // Into the log file only: the console already has the line.
  engine::Log::SetConsole(false);
  engine::Log::Error("cannot start: {}", message);
  if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Delvora", message.c_str(), nullptr);
  return 1;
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
void RememberWindow(engine::App::Config& config, DesktopShell::Options& shell, bool size_given) {
  shell.placement_file = engine::WindowPlacement::DefaultFile();
  if (shell.placement_file.empty()) return;
  const auto saved = engine::WindowPlacement::Load(shell.placement_file);
  if (!saved) return;
  if (!size_given) {
    config.width = saved->width;
    config.height = saved->height;
  }
  shell.x = saved->x;
  shell.y = saved->y;
  config.fullscreen = config.fullscreen || saved->fullscreen;
  DesktopVolume::Restore(*saved);
}

// One game per data dir, taken before anything in it is opened; false once refused.
bool Lock(engine::DataDirLock& lock, const std::filesystem::path& dir, bool headless) {
  switch (lock.Acquire(dir)) {
    case engine::DataDirLock::Result::LOCKED:
      break;
    case engine::DataDirLock::Result::BUSY:
      Refuse(lock.error() + "; close it first", headless);
      return false;
    case engine::DataDirLock::Result::UNLOCKABLE:
      engine::Log::Error("{}; starting without the lock", lock.error());
      break;
  }
  return true;
}

// The window's size and mode, where it opens, and the raster cache.
engine::App::Config WindowFor(const CommandLine& line, const StartUp& start, DesktopShell::Options& shell) {
  const bool headless = line.start.headless;
  engine::App::Config config;
  if (line.width) {
    config.width = *line.width;
    config.height = *line.height;
  } else if (const DigRecording* replay = start.replay()) {
    ReplayLaunch::WindowFor(*replay, config.width, config.height);
  }
  config.fullscreen = line.fullscreen;
  if (!headless) RememberWindow(config, shell, line.width.has_value() || start.replay() != nullptr);
  config.headless = headless;
  config.offscreen = headless && !line.start.screenshot.empty();
  if (line.raster_cache != "none")
    config.raster_cache_dir =
        line.raster_cache.empty() ? engine::RasterDiskCache::DefaultDir() : std::filesystem::path(line.raster_cache);
  return config;
}

// What drives the run besides the player: "watch again" in a second process, a window that
// lingers on a playback's results.
StartUp::Drive DriveFor(const StartUp& start, bool headless) {
  StartUp::Drive drive;
  drive.shell_popups = SaveNotice::CloseCard;
  drive.watch_again = [headless](const DigRecording& r) { return ReplayLaunch::Spawn(r, headless); };
  // A window stays on a playback's results for three seconds before it closes.
  drive.linger_frames = headless ? 0 : 180;
  if (!start.replay()) {
    std::error_code ec;
    if (const auto temp = std::filesystem::temp_directory_path(ec); !ec) PlaybackFolders::RemoveStale(temp);
  }
  return drive;
}

}  // namespace

int RunDesktop(CommandLine line) {
  const bool headless = line.start.headless;
  StartUp start(line.start);
  std::string error;
  if (!start.UseAssets(engine::AssetRoots::Find(engine::AssetRoots::BinaryDir(), line.assets), &error)) {
    std::fprintf(stderr, "delvora: --scene: %s (see --help)\n", error.c_str());
    return 2;
  }

  // Everything the game creates in its data dir is the player's alone: folders 0700, files 0600.
  ::umask(077);
  const auto data_dir = OpenDataDir(line.data_dir);
  if (!data_dir) return 1;
  engine::DataDirLock lock;
  if (!Lock(lock, *data_dir, headless)) return 1;
  start.OpenLog(*data_dir);
  const SaveFile::Opened save = SaveFile::Start(*data_dir, !line.PlaysRecording());
  if (!save.store) return Refuse(save.error, headless);
  if (!start.UseStore(save.store, &error)) return Refuse(error, headless);

  DesktopShell::Options shell;
  const engine::App::Config config = WindowFor(line, start, shell);
  engine::App app(config, std::make_shared<DesktopShell>(std::move(shell)));
  if (!headless) start.UseRumble([](int ms) { engine::Gamepad::Rumble(ms); });
  if (!app.Init() || !start.StartGame(app, *data_dir)) return 1;
  engine::Log::Info("delvora {} started, data in {}", DELVORA_VERSION, data_dir->string());
  SaveNotice::ShowOpened(save);
  // A write that fails during play (a full disk) puts up the strip; the first one that works
  // takes it down again.
  SaveNotice::FollowStore(app.world(), save.store);
  start.MarkInteractive(app);

  std::unique_ptr<KeyControls> controls;
  std::unique_ptr<DesktopVolume> volume;
  if (!headless) {
    controls = std::make_unique<KeyControls>(app.world());
    volume = std::make_unique<DesktopVolume>(app.world());
  }
  start.StartDrivers(app, DriveFor(start, headless));

  if (const auto frames = line.FramesToRun()) app.RunFrames(static_cast<int>(*frames));
  else app.RunUntilQuit();
  return start.Finish(app);
}
