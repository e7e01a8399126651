/*
 * Starts SDL with a window or a headless renderer, then turns each pass of the loop into one world
 * step and one presented frame. Init has to succeed first, because Frame, ShowSplash and
 * SaveScreenshot use the renderer it makes. Frame pumps events, looks for a change of scene, steps
 * the world, whose RENDER hooks draw, lays the splash on top and presents. Two flags carry a scene
 * change through the frame: deferring_frame_ asks for the second draw, and first_of_scene_ tells
 * Present to log the frame apart. The list of held rasters, saved per output size, lets a later
 * start at that size prewarm its sprites.
 */
#include "engine/App.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#include "engine/Audio.h"
#include "engine/ComponentRegistry.h"
#include "engine/FrameProfile.h"
#include "engine/GamePause.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/ProcessMemory.h"
#include "engine/SafeFile.h"
#include "engine/Threads.h"
#include "engine/render/RasterDiskCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
// A list of a few thousand sprite paths; anything far larger is not ours.
constexpr uintmax_t kMaxRasterListBytes = 4u << 20;
}  // namespace

// An AppShell with empty hooks stands in when none is given, so shell_ is never null and its calls
// need no check.
App::App(Config config, std::shared_ptr<AppShell> shell)
    : config_(std::move(config)), shell_(shell ? std::move(shell) : std::make_shared<AppShell>()),
      world_(std::make_unique<World>()) {
  // Zero point of first_frame_ms_ and interactive_ms_, so both include the time Init takes.
  created_counter_ = SDL_GetPerformanceCounter();
  world_->MakeCurrent();
}

// The order matters: the raster list needs the world and the renderer, the splash texture goes
// before the renderer that made it, and the shell's Closing still finds the window open.
App::~App() {
  // Destroying a joinable std::thread ends the process, so the preload is joined even after an
  // Init that failed half way.
  if (font_preload_.joinable()) font_preload_.join();
  if (resize_prewarms_seen_ > 0) {
    // Only frames presented after the last resize count: with 1000 frames in all and 940 at the
    // settle, the last 60 are summarised.
    const auto s = frame_stats_.SummariseLast(size_t(frame_stats_.count() - frames_before_settle_));
    RenderSystem& rs = render();
    const std::string late = rs.resizePrewarmLoading()
                                 ? "its prewarm still coming in"
                                 : std::to_string(rs.sprites().rasterCount() - rs.rastersWhenResizeLoaded()) +
                                       " rasters since its prewarm came in";
    Log::Info("since the last resize settled: {} frames, max {:.1f} ms, {} over 25 ms, {} over 50 ms; {}", s.frames,
              s.max, s.over25, s.over50, late);
  }
  if (renderer_) SaveRasterList(renderer_->OutputWidth(), renderer_->OutputHeight());
  world_.reset();
  splash_.reset();
  renderer_.reset();
  AudioSystem::Get().Close();
  shell_->Closing(*this);
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_) SDL_Quit();
}

// A failure returns at once and leaves what was already started to the destructor, which checks
// the window and SDL before releasing them.
bool App::Init() {
  ProcessMemory::ReturnLargeBlocks();
  // fontconfig's first use costs milliseconds: let it run while SDL and the scene start.
  if (kThreads && (!config_.headless || config_.offscreen) && !font_preload_.joinable())
    font_preload_ = std::thread([] { Font::Preload(); });
  ComponentRegistry::RegisterBuiltins();
  FrameProfile::Main().BindToThisThread();
  // Headless runs touch no display and no audio device; events still carry Ctrl-C as a quit.
  const Uint32 systems = config_.headless ? SDL_INIT_EVENTS | SDL_INIT_TIMER : SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (SDL_Init(systems) != 0) {
    Log::Error("cannot start SDL: {}", SDL_GetError());
    return false;
  }
  sdl_ = true;
  shell_->Started(*this);
  if (!config_.headless && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    Log::Error("no audio device, playing silently: {}", SDL_GetError());
  // SDL_WasInit gives 0 when the audio subsystem did not start, so a windowed run without a device
  // gets the null backend too.
  AudioSystem::Get().Open(5, config_.headless || !SDL_WasInit(SDL_INIT_AUDIO));

  if (config_.headless) {
    if (config_.offscreen) renderer_ = SdlRenderer::CreateOffscreen(config_.width, config_.height);
    else renderer_ = std::make_shared<NullRenderer>(config_.width, config_.height);
    if (!renderer_) return false;
  } else {
    if (!OpenWindow()) return false;
    renderer_ = SdlRenderer::CreateWindowed(window_);
    if (!renderer_) return false;
  }
  render().SetRenderer(renderer_);
  // Needs renderer_ in place: its output size sets the disk budget and names the list to read.
  OpenRasterCache();
  render().SetWorkingSetListener([this](int w, int h) { SaveRasterList(w, h); });
  // Runs right after the render system's own RENDER hook, on the same state.
  world_->AddHook(World::Phase::RENDER, [this](World&) { FinishDeferredDraws(); });
  Input::Install(*world_);
  UpdateScreenSize();
  return true;
}

RenderSystem& App::render() { return world_->Service<RenderSystem>(); }

bool App::OpenWindow() {
  // SDL reads this hint when a texture is created, so it is set before there is a renderer to
  // create any.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  WindowRect rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), config_.width, config_.height};
  shell_->PlaceWindow(rect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(config_.title.c_str(), rect.x, rect.y, rect.width, rect.height, flags);
  if (window_ == nullptr) {
    Log::Error("cannot open a {}x{} window: {}", rect.width, rect.height, SDL_GetError());
    return false;
  }
  shell_->WindowOpened(*this, window_);
  return true;
}

void App::UpdateScreenSize() {
  // Mouse events arrive in window coordinates, which differ from output pixels on HiDPI.
  int w = config_.width, h = config_.height;
  // Headless there is no window to ask, and the configured size stands.
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  Input::SetScreenSize(w, h);
}

void App::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// A quit returns early and reaches neither the input nor the shell. Other events go on to both,
// input first, even when a case here has already acted on them.
void App::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_KEYDOWN:
      // A held key sends repeated key-downs; without the repeat test the window would flip back
      // and forth until release.
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateScreenSize();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  Input::HandleSdlEvent(e);
  shell_->HandleEvent(*this, e);
}

void App::SetPaused(bool paused) { world_->Service<GamePause>().Set(paused, GamePause::FOCUS); }
bool App::paused() const { return world_->Service<GamePause>().paused(); }

void App::ToggleFullscreen() {
  if (!window_) return;
  // The FULLSCREEN_DESKTOP mask contains the plain FULLSCREEN bit, so the test is true in either
  // fullscreen mode.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  WindowRect windowed{};
  bool placed = false;
  // Asked before the mode changes, so the events of the switch cannot alter the answer.
  const bool known = shell_->WindowedRect(windowed, placed);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && known) {
    // Leaving fullscreen, X11 can report the fullscreen size back to SDL, which then draws at
    // that scale until the next resize: the windowed size is asked for again.
    SDL_SetWindowSize(window_, windowed.width, windowed.height);
    if (placed) SDL_SetWindowPosition(window_, windowed.x, windowed.y);
  }
  UpdateScreenSize();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Log::Info("fullscreen {}: window {}x{}", full ? "off" : "on", w, h);
}

// A scene counts as new when the list of world roots differs from the last one kept, as when {A,
// B} becomes {A, C}. From then until the RENDER hook the sprite cache defers its rasters. With a
// renderer that draws nothing this returns early, so first_of_scene_ stays false there.
void App::BeginFrameDraws() {
  if (!renderer_ || !renderer_->Draws()) return;
  const auto& roots = world_->roots();
  bool changed = frames_ == 0 || roots.size() != last_roots_.size();
  // A difference in size has already set changed, so the loop runs only on lists of equal length
  // and i stays in range for last_roots_.
  for (size_t i = 0; !changed && i < roots.size(); ++i) changed = roots[i].get() != last_roots_[i];
  if (!changed) return;
  last_roots_.clear();
  std::string names;
  for (const auto& r : roots) {
    last_roots_.push_back(r.get());
    names += (names.empty() ? "" : ",") + r->name();
  }
  FrameProfile::Mark("scene " + names);
  render().sprites().BeginDeferring();
  deferring_frame_ = true;
  first_of_scene_ = true;
}

// Called from the RENDER hook after the frame's first draw. A count of 0 from EndDeferring means
// that draw was complete and can stand; otherwise the put-off rasters are finished and the same
// state is rendered again over it.
void App::FinishDeferredDraws() {
  if (!deferring_frame_) return;
  deferring_frame_ = false;
  SpriteCache& cache = render().sprites();
  if (cache.EndDeferring() == 0) return;
  cache.FinishDeferred();
  render().Render();
}

void App::Present() {
  FrameProfile& profile = FrameProfile::Main();
  shell_->DrawOver(*this, *renderer_);
  // The frame is drawn to the end before the wait, so what the pacer times is the swap alone.
  const double t0 = FrameProfile::NowMs();
  renderer_->Finish();
  const double t1 = FrameProfile::NowMs();
  profile.AddPhase(FrameProfile::FINISH, t1 - t0);
#ifndef __EMSCRIPTEN__
  // In a browser the page's animation frames pace the loop: a wait there would stall the tab.
  if (window_ && !config_.headless) pacer_.Wait(!IdleWindow());
#endif
  const double t2 = FrameProfile::NowMs();
  profile.AddPhase(FrameProfile::WAIT, t2 - t1);
  renderer_->Present();
  profile.AddPhase(FrameProfile::PRESENT, FrameProfile::NowMs() - t2);
  const unsigned long long now = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  // Ticks become milliseconds: 16,667,000 ticks at 1,000,000,000 per second give 16.667 ms. A
  // last_present_ of 0 means nothing was presented yet, so the first frame is timed from the App's
  // creation and kept out of frame_stats_, where it would distort the spacing of the others.
  const double ms = double(now - (last_present_ ? last_present_ : created_counter_)) * 1000.0 / freq;
  if (last_present_ == 0) first_frame_ms_ = ms;
  else frame_stats_.Add(ms);
  // Frame has already raised frames_, so the first frame it presents is number 1. The last
  // argument also tests last_present_ because the null renderer never sets first_of_scene_.
  FrameProfile::Main().EndFrame(frames_, ms, first_of_scene_ || last_present_ == 0);
  last_present_ = now;
  // Settled here rather than in MarkInteractive, so the figure is when the tappable title was
  // presented, not when the game announced it.
  if (interactive_pending_) {
    interactive_pending_ = false;
    interactive_ms_ = double(now - created_counter_) * 1000.0 / freq;
    rss_interactive_mb_ = ProcessMemory::RssMb();
  }
  if (first_of_scene_) {
    first_of_scene_ = false;
    scene_first_frames_ms_.push_back(ms);
    // Rasters started from here on count as late ones in rastersAfterStartup, until the next
    // scene's first frame moves the mark.
    render().sprites().MarkStartup();
  }
}

long long App::rastersAfterStartup() const {
  if (!renderer_ || !world_) return 0;
  return const_cast<App*>(this)->render().sprites().lateRasterCount();
}

// Later calls change nothing: the mark is pending until Present, and after it interactive_ms_
// stays above 0.
void App::MarkInteractive() {
  if (!interactiveMarked()) interactive_pending_ = true;
}

bool App::WriteFrameStats(const std::filesystem::path& file) const {
  FrameStats::Extra extra;
  extra.interactive_ms = interactive_ms_;
  extra.rss_interactive_mb = rss_interactive_mb_;
  extra.rss_exit_mb = ProcessMemory::RssMb();
  extra.rss_peak_mb = ProcessMemory::PeakRssMb();
  if (renderer_ && world_) {
    const SpriteCache& cache = const_cast<App*>(this)->render().sprites();
    // Four bytes a pixel: 2,621,440 pixels are 10,485,760 bytes, which is 10 MB.
    extra.rasters_mb = double(cache.pixels()) * 4 / (1024.0 * 1024.0);
    extra.rasters_held = cache.size();
    // Sprites by the kind their sets were last used as; the rest as the renderer counted them.
    constexpr double kMb = 1024.0 * 1024.0;
    for (TextureKind kind : {TextureKind::WORLD_SPRITE, TextureKind::UI_SPRITE, TextureKind::TEXT, TextureKind::OTHER}) {
      const bool sprite = kind == TextureKind::WORLD_SPRITE || kind == TextureKind::UI_SPRITE;
      const int64_t bytes = sprite ? cache.TextureBytes(kind) : renderer_->TextureBytes(kind);
      extra.texture_mb.emplace_back(TextureKindName(kind), double(bytes) / kMb);
    }
  }
  extra.slowest_frames_json = FrameProfile::Main().SlowestJson();
  const FrameProfile& profile = FrameProfile::Main();
  extra.marked_frames_json = profile.MarkedJson();
  extra.late_frames_json = profile.LateJson();
  for (int p = 0; p < FrameProfile::kPhases; ++p)
    extra.phase_mean_ms.emplace_back(FrameProfile::PhaseName(FrameProfile::Phase(p)), profile.PhaseMeanMs(FrameProfile::Phase(p)));
  for (int w = 0; w < FrameProfile::kWorks; ++w)
    extra.work_mean_ms.emplace_back(FrameProfile::WorkName(FrameProfile::Work(w)), profile.WorkMeanMs(FrameProfile::Work(w)));
  return FrameStats::WriteJson(file, frame_stats_.Summarise(), first_frame_ms_, rastersAfterStartup(),
                               scene_first_frames_ms_, extra);
}

void App::OpenRasterCache() {
  if (config_.raster_cache_dir.empty() || !renderer_->Draws()) return;
  auto disk = std::make_shared<RasterDiskCache>(
      config_.raster_cache_dir, RasterDiskCache::BudgetFor(renderer_->OutputWidth(), renderer_->OutputHeight()));
  if (!disk->usable()) {
    // An empty folder name turns the cache off for the rest of the run, since SaveRasterList tests
    // it before writing.
    config_.raster_cache_dir.clear();
    return;
  }
  disk->Prune();
  SpriteCache& cache = render().sprites();
  cache.SetDiskCache(disk);
  // What the last run at this size drew comes back from disk on the workers while the first
  // scene runs.
  std::istringstream in(
      SafeFile::ReadWhole(RasterListFile(renderer_->OutputWidth(), renderer_->OutputHeight()), kMaxRasterListBytes)
          .value_or(""));
  std::string path;
  int side = 0, grey = 0;
  // One record is a quoted path, a side and a grey flag, such as "ui/big coin.png" 128 1; the
  // quotes keep a path with spaces in one piece. Reading ends at the first record that does not
  // parse, and an unreadable list is empty text, so nothing is prewarmed.
  while (in >> std::quoted(path) >> side >> grey) {
    // The list is a file anyone with the account can edit: only resource paths inside the roots.
    const std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || path.find("..") != std::string::npos) continue;
    if (auto sprite = Sprites::Get(path)) cache.PrewarmSide(*sprite, side, grey != 0);
  }
}

// A 1080 by 1920 output gives held-1080x1920.txt, so each size keeps its own list.
std::filesystem::path App::RasterListFile(int w, int h) const {
  return config_.raster_cache_dir / ("held-" + std::to_string(w) + "x" + std::to_string(h) + ".txt");
}

// Called for a working-set change and at close. The record layout must stay the one
// OpenRasterCache parses. A failed write is only logged, because the list does no more than speed
// up a later start.
void App::SaveRasterList(int w, int h) const {
  if (config_.raster_cache_dir.empty() || !renderer_ || !renderer_->Draws() || !world_) return;
  const auto held = const_cast<App*>(this)->render().sprites().HeldRasters();
  const auto file = RasterListFile(w, h);
  std::ostringstream out;
  for (const auto& r : held) out << std::quoted(r.path) << ' ' << r.side << ' ' << (r.grey ? 1 : 0) << '\n';
  std::string error;
  if (!SafeFile::WriteWhole(file, out.str(), &error)) Log::Error("cannot keep the list of held rasters: {}", error);
}

// BeginFrameDraws has to run before the step, because drawing happens in the RENDER hooks inside
// Step and must find the cache already deferring. The label budget below reads the flag it sets.
void App::Frame() {
  FrameProfile& profile = FrameProfile::Main();
  const double t0 = FrameProfile::NowMs();
  PumpEvents();
  BeginFrameDraws();
  const float step = step_source_ ? step_source_() : kStep;
  // A scene's first frame shows every label; after it a window spreads them over frames.
  Text::SetFrameBudgetMs(window_ && !deferring_frame_ ? kTextBudgetMs : std::numeric_limits<double>::infinity());
  const double t1 = FrameProfile::NowMs();
  profile.AddPhase(FrameProfile::EVENTS, t1 - t0);
  world_->Step(step);
  const double t2 = FrameProfile::NowMs();
  profile.AddPhase(FrameProfile::STEP, t2 - t1);
  last_step_s_ = (t2 - t1) / 1000.0;
  ++frames_;
  // After the first frame a window never waits for a raster: misses draw what is there.
  if (window_ && !render().sprites().streaming()) {
    render().sprites().SetStreaming(true);
    render().sprites().SetUploadTimeBudget(kUploadBudgetMs);
  }
  // The step has already drawn the game, so the splash comes after it or it would be covered.
  DrawSplash();
  Present();
  // Follows Present, which adds this frame to frame_stats_, so the frame that saw the resize
  // settle counts as before it.
  NoteResizeSettled();
}

// Compares the render system's prewarm counter with the last value seen. Each further resize moves
// the starting point again, so the destructor reports on the last one only.
void App::NoteResizeSettled() {
  if (!renderer_ || !renderer_->Draws()) return;
  const int n = render().resizePrewarms();
  if (n == resize_prewarms_seen_) return;
  resize_prewarms_seen_ = n;
  frames_before_settle_ = frame_stats_.count();
}

bool App::IdleWindow() const {
  if (!window_) return false;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return paused() || (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

void App::RunFrames(int n) {
  // Windowed, each frame is shown on the pacer's 1/60 s grid (Present waits); headless runs
  // back to back.
  pacer_.Reset();
  for (int i = 0; i < n && !quit_; ++i) Frame();
}

// 1 << 30 frames last about 207 days at 60 a second; the outer loop starts another batch, so the
// count never ends the run.
void App::RunUntilQuit() {
  while (!quit_) RunFrames(1 << 30);
}

// Renders without stepping, so the game does not advance. Splash and shell overlay follow in the
// same order as in a frame, and the label budget is put back so that later frames spread their
// labels as before.
bool App::SaveScreenshot(const std::filesystem::path& png) {
  // The picture shows every label as it is now.
  const double budget = Text::frameBudgetMs();
  Text::SetFrameBudgetMs(std::numeric_limits<double>::infinity());
  render().Render();
  Text::SetFrameBudgetMs(budget);
  DrawSplash();
  shell_->DrawOver(*this, *renderer_);
  const bool ok = renderer_->SaveFrame(png);
  if (ok) Log::Info("screenshot written to {}", png.string());
  return ok;
}

// For a 2000x4000 picture in a 540x960 output, k is min(0.27, 0.24) = 0.24 and the long side needs
// 960 pixels. If ClassSide answers 1024, f is 0.256 and the result is 512x1024. A class no smaller
// than the source gives null, since scaling would save nothing.
SDL_Surface* App::FitSplash(SDL_Surface* image, int ow, int oh) {
  if (image == nullptr || image->w <= 0 || image->h <= 0 || ow <= 0 || oh <= 0) return nullptr;
  // Drawn fitted inside the output: a larger picture is kept at the window's size class only.
  const float k = std::min(float(ow) / float(image->w), float(oh) / float(image->h));
  const int source_side = std::max(image->w, image->h);
  const int side = SpriteCache::ClassSide(int(std::ceil(float(source_side) * k)));
  if (k >= 1.f || side >= source_side) return nullptr;
  const float f = float(side) / float(source_side);
  // Rounding could take the short side of a very thin picture to 0, which is no valid surface
  // size, hence the floor of 1.
  const int w = std::max(1, int(std::lround(float(image->w) * f))), h = std::max(1, int(std::lround(float(image->h) * f)));
  // A 32-bit picture is scaled in its own format: no full-size copy on the way.
  SDL_Surface* src = image->format->BytesPerPixel == 4 ? image : SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
  // SDL_SoftStretchLinear wants both surfaces 32-bit and in one format, so the target copies the
  // source's.
  SDL_Surface* out = src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format) : nullptr;
  if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  // Frees only the converted copy; the image passed in still belongs to the caller.
  if (src && src != image) SDL_FreeSurface(src);
  return out;
}

bool App::ShowSplash(const std::filesystem::path& image) {
  SDL_Surface* s = IMG_Load(image.string().c_str());
  if (s == nullptr) {
    Log::Error("cannot load the splash image {}: {}", image.string(), IMG_GetError());
    return false;
  }
  SDL_Surface* shown = FitSplash(s, renderer_->OutputWidth(), renderer_->OutputHeight());
  // A null from FitSplash, whether no shrinking was needed or the scaling failed, means the
  // picture is uploaded at its own size.
  splash_ = renderer_->Upload(shown ? shown : s, TextureKind::OTHER);
  if (shown) SDL_FreeSurface(shown);
  SDL_FreeSurface(s);
  if (!splash_) return false;
  // Shown at once: the first frame may be a while coming.
  renderer_->Clear(Color::Black());
  DrawSplash();
  renderer_->Present();
  return true;
}

void App::HideSplash() { splash_.reset(); }

void App::DrawSplash() {
  if (!splash_) return;
  Renderer& r = *renderer_;
  const float ow = float(r.OutputWidth()), oh = float(r.OutputHeight());
  // Black hides the game's frame, which would otherwise show beside a picture of another aspect.
  r.FillRect({0, 0, ow, oh}, Color::Black());
  // Fit inside the output, aspect kept, centred.
  const float k = std::min(ow / float(splash_->width()), oh / float(splash_->height()));
  const float w = splash_->width() * k, h = splash_->height() * k;
  // A 512x1024 splash in a 540x960 output has k = 0.9375, so it is drawn 480x960 at x 30, y 0.
  r.DrawTexture(*splash_, nullptr, {(ow - w) * 0.5f, (oh - h) * 0.5f, w, h}, 0, {w * 0.5f, h * 0.5f}, false, false,
                Color::White());
}

}  // namespace engine
