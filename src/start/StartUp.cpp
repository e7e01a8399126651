/*
 * Takes a run of the game from its options to its exit code. The steps pass state through the
 * members: UseStore reads a recording into replay_ and may rewrite the ads mode in options_,
 * StartGame then reads that mode to build the host, and StartDrivers moves the recording into the
 * playback driver. The drivers made there work on the App's world until Finish asks them for a
 * result and destroys them. The wiring between modules is global and by pointer, so what is wired
 * must outlive its use or be unwired first.
 */
#include "start/StartUp.h"

#include <cstdio>
#include <stdexcept>

#include "data/PlayerOptions.h"
#include "data/ProfileAnalytics.h"
#include "data/ProfileEvents.h"
#include "drivers/AutoDigDriver.h"
#include "engine/App.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/render/Sprite.h"
#include "framework/FrameworkComponents.h"
#include "framework/PanelObserver.h"
#include "framework/PanelSounds.h"
#include "game/DigComponents.h"
#include "game/GameComponents.h"
#include "game/GameManager.h"
#include "game/LoadingScene.h"
#include "game/StartFiles.h"
#include "platform/AdsAnswers.h"
#include "platform/AdsNetwork.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopAttribution.h"
#include "platform/DesktopHost.h"
#include "replay/DigRecorder.h"
#include "replay/ReplayDriver.h"
#include "replay/ReplayHooks.h"
#include "replay/ReplayHost.h"
#include "replay/ReplayLaunch.h"
#include "replay/ReplayLauncher.h"
#include "screens/LargeText.h"
#include "screens/LogoPanel.h"
#include "screens/ScreenComponents.h"
#include "services/AndroidHost.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"
#include "services/ServiceComponents.h"

namespace {

// The host's ads as the replay module sees them: the player's answers go into the dig's
// recording, a playback gives them again, and a recording starts with no request open.
class HostAds final : public AdsAnswers, public ReplayHost {
 public:
  void Answered(bool video, bool watched) override { DigRecorder::OnAdAnswer(video, watched); }
  bool HasOpenRequest() override { return SDKManager::instance && SDKManager::instance->HasOpenRequest(); }
  bool AnswerAd(bool video, bool watched) override { return AdsOverlay::Answer(video, watched); }
};

// One object for the whole process, wired under both of its interfaces. Being a function static,
// it stays valid whichever StartUp wired it.
HostAds& Ads() {
  static HostAds ads;
  return ads;
}

// Adapts the shell's function to the launcher interface. StartDrivers makes one only when the
// function is set, so launch_ can be called without a check.
class ShellLauncher final : public ReplayLauncher {
 public:
  explicit ShellLauncher(std::function<bool(const DigRecording&)> launch) : launch_(std::move(launch)) {}
  bool Launch(const DigRecording& recording) override { return launch_(recording); }

 private:
  std::function<bool(const DigRecording&)> launch_;
};

}  // namespace

StartUp::StartUp(Options options) : options_(std::move(options)) {}

StartUp::~StartUp() {
  // Another launcher may have been wired since, and that one must stay. Ours is unwired here
  // because launcher_ is destroyed right after this body, which would leave the global pointer
  // dangling.
  if (launcher_ && ReplayLauncher::Wired() == launcher_.get()) ReplayLauncher::Wire(nullptr);
}

bool StartUp::UseAssets(std::vector<std::filesystem::path> roots, std::string* error) {
  engine::Resources::SetRoots(std::move(roots));
  engine::Sprites::Clear();
  if (engine::Resources::FindFile("scenes/" + options_.scene)) return true;
  *error = "no scene \"" + options_.scene + "\" in the assets' scenes folder";
  return false;
}

void StartUp::OpenLog(const std::filesystem::path& data_dir) {
  engine::Log::OpenFile(data_dir.string());
  // Needs UseAssets to have run with at least one root: front() on an empty list is undefined.
  engine::Log::Info("assets from {}", engine::Resources::Roots().front().string());
  engine::Settings::Load();
}

bool StartUp::UseStore(std::shared_ptr<engine::PrefStore> store, std::string* error) {
  engine::PrefStore::Install(std::move(store));
  // Either option asks for a playback; with replay_last alone, Read is given an empty file name.
  if (options_.replay_last || !options_.replay_file.empty()) {
    std::string why;
    replay_ = ReplayLaunch::Read(options_.replay_file, &why);
    if (!replay_) {
      *error = "cannot play the dig again: " + why;
      return false;
    }
    // Replaces the store installed above, so from here on the game's preferences go to the
    // throwaway one and the player's profile is not played over.
    engine::PrefStore::Install(ReplayDriver::ThrowawayStore(*replay_));
    // The ads answered as they were when the dig was played.
    if (!replay_->ads_mode.empty()) {
      // Logged only when a different mode was asked for. With "fill" asked and "silent" recorded,
      // the line is written and options_.ads becomes "silent", which also keeps StartGame from
      // consulting the settings.
      if (!options_.ads.empty() && options_.ads != replay_->ads_mode)
        engine::Log::Info("replay: ads as recorded ({}), not {}", replay_->ads_mode, options_.ads);
      options_.ads = replay_->ads_mode;
    }
    engine::Input::SetLive(false);
  }
  // Tests that a seed was given, not its value, so a seed of 0 counts.
  if (options_.seed) engine::Random::Seed(*options_.seed);
  if (!options_.language.empty())
    PlayerOptions::launch_language = PlayerOptions::ParseLanguage(options_.language.c_str());
  return true;
}

bool StartUp::StartGame(engine::App& app, const std::filesystem::path& data_dir) {
  // Bad settings are thrown as exceptions too, so that they end in the same log line and false as
  // a scene that fails to load.
  try {
    Pebblekit::RegisterFrameworkComponents();
    RegisterGameComponents();
    RegisterDigComponents();
    RegisterServiceComponents();
    RegisterScreenComponents();
    WireSeams();
    // An option wins over the setting, and the setting over the default.
    const std::string ads = options_.ads.empty() ? engine::Settings::Get("ads", "interactive") : options_.ads;
    const auto mode = AdsNetwork::ParseMode(ads);
    if (!mode) throw std::invalid_argument("ads setting \"" + ads + "\" is not interactive, fill, no-fill or silent");
    const std::string source = options_.install_source.empty() ? engine::Settings::Get("install_source", "organic")
                                                               : options_.install_source;
    if (!DesktopAttribution::IsValidSource(source))
      throw std::invalid_argument("install_source setting \"" + source + "\" is not organic or non-organic");
    // rumble_ is read here, so UseRumble has to be called before StartGame.
    AndroidHost::Install(std::make_shared<DesktopHost>(DesktopHost::Options{*mode, source, data_dir, &app, rumble_}));
    WireHost(AdsNetwork::ModeName(*mode));
    if (options_.scene == "gate") StartFiles::Check();
    Pebblekit::LoadingScene::InitGame();
    // Comes last: the scene's components need their types registered, and the host and seams in
    // place.
    return engine::Resources::LoadTemplateOrThrow("scenes/" + options_.scene)->Instantiate(nullptr) != nullptr;
  } catch (const std::exception& e) {
    engine::Log::Error("cannot start: {}", e.what());
    std::fprintf(stderr, "delvora: cannot start: %s\n", e.what());
    return false;
  }
}

void StartUp::WireSeams() {
  ProfileEvents::Wire(&GameManager::ProfileListener());
  ProfileAnalytics::Wire(&SDKManager::EventSender());
  Pebblekit::PanelObserver::Wire(&LargeText::Follower());
  Pebblekit::PanelSounds::Wire(&MediaManager::PressSounds());
}

void StartUp::WireHost(const std::string& ads_mode) {
  // Host ads the player answers are part of a dig's recording, and played back from it.
  DigRecorder::ads_mode = ads_mode;
  AdsAnswers::Wire(&Ads());
  ReplayHost::Wire(&Ads());
  DigReplay::Wire(&ReplayHooks::Module());
}

void StartUp::UnwireHost() {
  AdsAnswers::Wire(nullptr);
  ReplayHost::Wire(nullptr);
  DigRecorder::ads_mode.clear();
}

void StartUp::MarkInteractive(engine::App& app) {
  app.world().AddHook(engine::World::Phase::END_OF_FRAME, [&app](engine::World& w) {
    // The mark is tested first, so once it is set the hook no longer searches the world for the
    // title.
    if (!app.interactiveMarked() && LogoPanel::AcceptsTap(w)) app.MarkInteractive();
  });
}

void StartUp::StartDrivers(engine::App& app, Drive drive) {
  if (options_.auto_digs) {
    AutoDigDriver::Options d;
    d.digs = *options_.auto_digs;
    d.host_popups = [shell_popups = std::move(drive.shell_popups)] {
      AdsOverlay* ad = AdsOverlay::Current();
      // An ad of another kind that has not been watched yet is left open; a later call closes it
      // once watched is set.
      if (ad && (ad->kind == AdsOverlay::Kind::PAGE || ad->watched)) ad->Close();
      if (shell_popups) shell_popups();
    };
    driver_ = std::make_unique<AutoDigDriver>(app.world(), std::move(d));
    driver_->on_done = [&app] { app.RequestQuit(); };
  }
  if (replay_) {
    replayer_ = std::make_unique<ReplayDriver>(app.world(), std::move(*replay_));
    // A moved-from optional still holds a value; without the reset, replay() would go on returning
    // the emptied recording.
    replay_.reset();
    app.SetStepSource([this, &app, linger = drive.linger_frames]() mutable {
      // The countdown starts only once the playback is done, because && skips the decrement before
      // that. With linger_frames 2, the calls after the end see 2, 1 and 0, and the third asks to
      // quit; with 0, the first does.
      if (replayer_->done() && linger-- <= 0) app.RequestQuit();
      return replayer_->NextStep();
    });
  } else {
    launcher_ = drive.watch_again ? std::make_unique<ShellLauncher>(std::move(drive.watch_again)) : nullptr;
    // Without watch_again this wires null, which also clears a launcher left by an earlier
    // start-up.
    ReplayLauncher::Wire(launcher_.get());
  }
}

int StartUp::Finish(engine::App& app) {
  // Taken before the resets, since the code comes from the drivers.
  const int code = ExitCode(app);
  // The drivers hold hooks in the App's world: they go first.
  replayer_.reset();
  driver_.reset();
  return code;
}

int StartUp::ExitCode(engine::App& app) {
  if (driver_) driver_->Abandon("the run ended before the last dig");
  // A failed write returns 1 at once: the screenshot is then not tried, and the drivers' own
  // result is not reported.
  if (!options_.frame_stats.empty() && !app.WriteFrameStats(options_.frame_stats)) return 1;
  if (!options_.screenshot.empty() && !app.SaveScreenshot(options_.screenshot)) return 1;
  // A playback cut short, as by closing the window, counts as a failure. When automatic digs ran
  // as well, the playback's result is the one returned.
  if (replayer_) return replayer_->done() ? replayer_->ExitCode() : 1;
  return driver_ ? driver_->ExitCode() : 0;
}
