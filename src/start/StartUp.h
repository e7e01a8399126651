#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "replay/DigRecording.h"

namespace engine {
class App;
class PrefStore;
}  // namespace engine

class AutoDigDriver;
class ReplayDriver;
class ReplayLauncher;

// The start-up every shell shares, called in this order between the shell's own steps (its
// window, the data dir and its lock, where the store lives, its controls and its loop):
// resources, log and settings, the profile's store (or a recorded dig's copy of it), the
// game's component types and host stand-ins, the one-time data start-up and the first scene,
// then what drives the run (automatic digs, a playback) and what it leaves at the end.
class StartUp {
 public:
  struct Options {
    std::string ads, install_source, language, replay_file, frame_stats, screenshot;
    // A plain name of a file in the assets' scenes folder.
    std::string scene = "gate";
    bool replay_last = false;
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<int> auto_digs;
  };

  explicit StartUp(Options options);
  ~StartUp();
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;

  // Resources come from these roots; false when the scene asked for is not among them.
  bool UseAssets(std::vector<std::filesystem::path> roots, std::string* error);
  // The log file in the data dir, then the settings.
  void OpenLog(const std::filesystem::path& data_dir);
  // The shell's store becomes the profile's, except that a playback runs on a copy of the
  // recorded profile with input from the recording only; then the seed and the language.
  // False when the dig to play cannot be read.
  bool UseStore(std::shared_ptr<engine::PrefStore> store, std::string* error);
  // The dig to be played back, once UseStore read it (the window may take its shape).
  const DigRecording* replay() const { return replay_ ? &*replay_ : nullptr; }
  // Component types, the host stand-ins behind the host interface, the one-time data
  // start-up (broken tables stop here with their file named), then the first scene. False
  // (and an error line) when the game cannot start.
  bool StartGame(engine::App& app, const std::filesystem::path& data_dir);
  // The shell's gamepad rumble, which the host's vibration drives too; none by default.
  void UseRumble(std::function<void(int ms)> rumble) { rumble_ = std::move(rumble); }
  // The seams between the game's own layers: the profile tells the game controller and the ads
  // bridge, the navigator tells the larger text of every panel it shows, the panels' presses
  // sound through the audio manager. StartGame wires them, and so do fixtures booting the game.
  static void WireSeams();
  // The seams between the game, the host stand-ins, the ads bridge and the replay module, for
  // an ads network in this mode (a name of AdsNetwork::Mode): digs are recorded through the
  // game's DigReplay, the player's ad answers are recorded and played back, and a recording
  // starts at a frame with no request open. Unwire undoes the host's part (the replay module
  // stays: a scene still running may end after it).
  static void WireHost(const std::string& ads_mode);
  static void UnwireHost();
  // Times start-up to the first frame whose title takes a tap (for --frame-stats).
  void MarkInteractive(engine::App& app);

  struct Drive {
    // Closes the shell's own cards an automatic dig would find in its way.
    std::function<void()> shell_popups;
    // Plays a recording in a window of its own (the results' "watch again"); none: no button.
    std::function<bool(const DigRecording&)> watch_again;
    // A window stays on a playback's results this many frames before it closes.
    int linger_frames = 0;
  };
  // Automatic digs press the screens' buttons and end the run themselves; a playback gives
  // each frame its recorded step and ends the run when it is over. Outside a playback the
  // shell's watch_again is the replay module's launcher while this start-up lives.
  void StartDrivers(engine::App& app, Drive drive);
  // The run has ended: figures and screenshot written; the exit code (0 when all went well,
  // a playback's verdict, the digs' result). The drivers end here, before the App does.
  int Finish(engine::App& app);

 private:
  int ExitCode(engine::App& app);

  Options options_;
  std::function<void(int ms)> rumble_;
  std::optional<DigRecording> replay_;
  std::unique_ptr<AutoDigDriver> driver_;
  std::unique_ptr<ReplayDriver> replayer_;
  std::unique_ptr<ReplayLauncher> launcher_;
};
