#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/AppShell.h"
#include "engine/FramePacer.h"
#include "engine/FrameStats.h"
#include "engine/World.h"

union SDL_Event;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Renderer;
class RenderSystem;
class Texture;

// Owns SDL, the window (or the headless backend), the world and the main loop. The game
// advances in fixed 1/60 s steps: paced by the real clock in a window, back to back headless.
class App {
 public:
  static constexpr float kStep = 1.f / 60.f;
  // A window's frame gives changed labels this long to rasterise (see Text::SetFrameBudgetMs).
  static constexpr double kTextBudgetMs = 3.0;
  // The same for uploads of prewarmed sprites.
  static constexpr double kUploadBudgetMs = 3.0;

  struct Config {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool headless = false;
    // Headless only: draw into an offscreen software surface (for screenshots) instead of
    // the null renderer.
    bool offscreen = false;
    std::string title = "Delvora";
    // Rasters are kept here between runs (none when empty).
    std::filesystem::path raster_cache_dir;
  };

  // The shell's part of the loop (see AppShell), kept alive by the App; none: the game alone.
  explicit App(Config config, std::shared_ptr<AppShell> shell = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // SDL, window and renderer; false (and an error line) when they cannot be had.
  bool Init();

  World& world() { return *world_; }
  Renderer& renderer() { return *renderer_; }
  RenderSystem& render();
  SDL_Window* window() const { return window_; }
  const Config& config() const { return config_; }
  AppShell& shell() { return *shell_; }

  // Runs n frames (stops early on a quit request).
  void RunFrames(int n);
  // Runs until the window closes or RequestQuit.
  void RunUntilQuit();
  // One frame: events, one game step, splash overlay, present.
  void Frame();
  void RequestQuit() { quit_ = true; }
  // Where each frame's time step comes from: called once before every frame (a played-back
  // dig gives the recorded steps); none: the fixed step.
  void SetStepSource(std::function<float()> source) { step_source_ = std::move(source); }
  bool quitRequested() const { return quit_; }
  long long framesRun() const { return frames_; }

  // Draws the current state once more and writes it to a PNG (a window's back buffer is
  // only valid before presenting, so this never reads a presented frame).
  bool SaveScreenshot(const std::filesystem::path& png);

  // An image drawn over everything, from before the first frame until HideSplash.
  bool ShowSplash(const std::filesystem::path& image);
  void HideSplash();
  bool splashShown() const { return splash_ != nullptr; }
  // The splash texture (null when none is shown).
  const Texture* splash() const { return splash_.get(); }
  // The picture scaled down to the size class it is drawn at in a ow×oh output (the caller
  // frees it); null when it is shown at its own size or larger.
  static SDL_Surface* FitSplash(SDL_Surface* image, int ow, int oh);

  // Time between presented frames over the whole run.
  const FrameStats& frameStats() const { return frame_stats_; }
  // From the App's creation to the first presented frame; 0 before it.
  double firstFrameMs() const { return first_frame_ms_; }
  // Rasters started since the last scene's first frame was shown.
  long long rastersAfterStartup() const;
  // The game says its title now takes a tap: the next presented frame is the interactive one.
  void MarkInteractive();
  // From the App's creation to the first frame that took a tap; 0 before it.
  double interactiveMs() const { return interactive_ms_; }
  bool interactiveMarked() const { return interactive_pending_ || interactive_ms_ > 0; }
  // Writes the run's figures as JSON; false when the file cannot be written.
  bool WriteFrameStats(const std::filesystem::path& file) const;

  // Focus loss and minimising pause the game (time scale 0) and the audio; see GamePause.
  void SetPaused(bool paused);
  bool paused() const;
  void ToggleFullscreen();
  // Handles one SDL event (the loop's pump; tests feed events directly).
  void HandleEvent(const SDL_Event& e);

 private:
  std::function<float()> step_source_;
  void PumpEvents();
  bool OpenWindow();
  void DrawSplash();
  void UpdateScreenSize();
  void BeginFrameDraws();
  void FinishDeferredDraws();
  void Present();
  // Hidden, minimised or paused: pacing need not be exact.
  bool IdleWindow() const;
  void OpenRasterCache();
  // What the cache holds for the w×h output, listed for the next start at that size.
  void SaveRasterList(int w, int h) const;
  std::filesystem::path RasterListFile(int w, int h) const;
  void NoteResizeSettled();

  Config config_;
  std::shared_ptr<AppShell> shell_;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  std::shared_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  std::shared_ptr<Texture> splash_;
  bool quit_ = false;
  long long frames_ = 0;
  FramePacer pacer_{kStep};
  // The first frame and the first after the scene's roots change rasterise their sprites in
  // parallel and are drawn a second time once the images are in.
  std::vector<const Node*> last_roots_;
  double last_step_s_ = 0;
  bool deferring_frame_ = false;
  std::thread font_preload_;
  FrameStats frame_stats_;
  unsigned long long created_counter_ = 0;
  unsigned long long last_present_ = 0;
  double first_frame_ms_ = 0;
  double interactive_ms_ = 0;
  bool interactive_pending_ = false;
  double rss_interactive_mb_ = 0;
  std::vector<double> scene_first_frames_ms_;
  bool first_of_scene_ = false;
  int resize_prewarms_seen_ = 0;
  int64_t frames_before_settle_ = 0;  // presented frames when the last resize settled
};

}  // namespace engine
