/*
 * Keeps the window's placement through screen changes, fullscreen and restarts, and passes events
 * on to the gamepad and the overlay. PlaceWindow picks the opening rectangle and seeds
 * last_windowed_, HandleEvent updates it while the window is not fullscreen, WindowedRect hands it
 * back, and Closing saves the placement. window_ is null before WindowOpened and after Closing,
 * and the methods that need it test for that.
 */
#include "desktop/DesktopShell.h"

#include <SDL.h>

#include "engine/App.h"
#include "engine/Audio.h"
#include "shell/Gamepad.h"

void DesktopShell::Started(engine::App& app) {
  if (!app.config().headless) engine::Gamepad::Init();
}

void DesktopShell::PlaceWindow(engine::WindowRect& rect) {
  engine::WindowPlacement want;
  want.width = rect.width;
  want.height = rect.height;
  want.x = options_.x;
  want.y = options_.y;
  // The screen the window was last on, else the first; it never opens larger than that screen.
  int display = 0;
  const SDL_Point at{options_.x.value_or(0), options_.y.value_or(0)};
  SDL_Rect area{0, 0, rect.width, rect.height};
  // With no saved x the loop does not run and display stays 0. area is scratch space here and is
  // filled again below.
  for (int i = 0; options_.x && i < SDL_GetNumVideoDisplays(); ++i)
    if (SDL_GetDisplayBounds(i, &area) == 0 && SDL_PointInRect(&at, &area)) display = i;
  // The usable bounds leave out system bars such as a taskbar; the full bounds are the fallback.
  if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
  const engine::WindowPlacement p = want.FitTo(area.x, area.y, area.w, area.h);
  // A coordinate that FitTo leaves unset becomes SDL's request to centre on the chosen display.
  rect.x = p.x ? *p.x : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  rect.y = p.y ? *p.y : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  rect.width = p.width;
  rect.height = p.height;
  last_windowed_ = p;
}

void DesktopShell::WindowOpened(engine::App& app, SDL_Window* window) {
  window_ = window;
  SDL_SetWindowMinimumSize(window, engine::WindowPlacement::kMinWidth, engine::WindowPlacement::kMinHeight);
  if (!app.config().fullscreen) last_windowed_ = engine::WindowPlacement::Of(window, last_windowed_);
}

engine::WindowPlacement DesktopShell::placement() const {
  if (!window_) return last_windowed_;
  return engine::WindowPlacement::Of(window_, last_windowed_);
}

bool DesktopShell::WindowedRect(engine::WindowRect& rect, bool& placed) const {
  if (!window_) return false;
  rect.width = last_windowed_.width;
  rect.height = last_windowed_.height;
  // Both coordinates are needed; otherwise rect.x and rect.y are left as the caller set them.
  placed = last_windowed_.x && last_windowed_.y;
  if (placed) {
    rect.x = *last_windowed_.x;
    rect.y = *last_windowed_.y;
  }
  return true;
}

void DesktopShell::HandleEvent(engine::App& app, const SDL_Event& e) {
  // Key repeats are skipped, so holding F3 toggles once.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) overlay_.Toggle();
  // Fullscreen returns to the last windowed placement: remember it while windowed.
  if (e.type == SDL_WINDOWEVENT && window_ &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) &&
      !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
    last_windowed_ = engine::WindowPlacement::Of(window_, last_windowed_);
  engine::Gamepad::HandleSdlEvent(e);
}

void DesktopShell::DrawOver(engine::App& app, engine::Renderer& r) {
  overlay_.Draw(r, app.frameStats(), app.rastersAfterStartup(), app.framesRun());
}

void DesktopShell::Closing(engine::App& app) {
  if (window_ && !options_.placement_file.empty()) {
    // Read while window_ is still set; the volumes are saved in the same file.
    engine::WindowPlacement p = placement();
    p.music_volume = engine::AudioSystem::Get().musicVolume();
    p.effects_volume = engine::AudioSystem::Get().effectsVolume();
    p.Save(options_.placement_file);
  }
  engine::Gamepad::CloseAll();
  window_ = nullptr;
}
