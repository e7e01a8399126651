#include "platform/DesktopTools.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <stdexcept>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

void DesktopTools::Call(const std::string& method, const Pebblekit::HostArgs& args) {
  if (method == "OnInit") return;
  if (method == "ShowSplash") {
    const auto* name = args.empty() ? nullptr : std::any_cast<std::string>(&args[0]);
    if (name == nullptr) throw std::invalid_argument("ShowSplash: no image name");
    splash_ = true;
    if (app_ == nullptr) return;
    auto file = engine::Resources::FindFile(*name);
    if (!file) throw std::runtime_error("ShowSplash: no image " + *name);
    if (!app_->ShowSplash(*file)) throw std::runtime_error("ShowSplash: cannot show " + file->string());
  } else if (method == "HideSplash") {
    splash_ = false;
    if (app_) app_->HideSplash();
  } else if (method == "Shake") {
    const auto* ms = args.empty() ? nullptr : std::any_cast<int32_t>(&args[0]);
    if (ms == nullptr) throw std::invalid_argument("Shake: no time");
    Shake(*ms);
  } else {
    throw std::invalid_argument("the tools plug-in has no method " + method);
  }
}

namespace {

// A few real-time frames of the window jumping round its place, then back.
engine::Routine ShakeWindow(SDL_Window* window, float seconds) {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  static constexpr int kOffsets[][2] = {{6, 0}, {-6, 3}, {4, -4}, {-3, 2}};
  for (int i = 0; seconds > 0; ++i) {
    SDL_SetWindowPosition(window, x + kOffsets[i % 4][0], y + kOffsets[i % 4][1]);
    co_await engine::WaitRealtime(0.016f);
    seconds -= 0.016f;
  }
  SDL_SetWindowPosition(window, x, y);
}

}  // namespace

void DesktopTools::Shake(int ms) {
  ++shakes_;
  // A buzz in the hands is no motion on screen: reduced motion keeps it.
  if (rumble_ && ms > 0) rumble_(ms);
  SDL_Window* window = app_ ? app_->window() : nullptr;
#ifdef __EMSCRIPTEN__
  // A phone's browser buzzes for real; elsewhere nothing moves (a page has no window to shake).
  // Before the player's first tap the browser refuses (and says so in the console).
  if (window != nullptr && ms > 0)
    EM_ASM({
      const ua = navigator.userActivation;
      if (navigator.vibrate && (!ua || ua.hasBeenActive)) navigator.vibrate($0);
    }, ms);
  return;
#endif
  // The desktop's stand-in for the phone's buzz moves the window: reduced motion keeps it still.
  if (window == nullptr || ms <= 0 || engine::Tween::calm()) return;
  if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0) return;
  // Owned by no node: it runs to its end even across a scene switch.
  engine::StartRoutine(nullptr, ShakeWindow(window, static_cast<float>(ms) / 1000.f));
}
