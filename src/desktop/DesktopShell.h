#pragma once

#include <filesystem>
#include <optional>

#include "desktop/FrameOverlay.h"
#include "desktop/WindowPlacement.h"
#include "engine/AppShell.h"

// The desktop's part of the App's loop: the window opens where it was last closed (fitted to
// that screen) and its placement is saved when the App closes, game controllers come and go,
// (none headless), and F3 shows the frame-time overlay.
class DesktopShell : public engine::AppShell {
 public:
  struct Options {
    // Where the window opens (none: centred).
    std::optional<int> x, y;
    // The file its placement is saved to when the App closes (empty: not remembered).
    std::filesystem::path placement_file;
  };

  explicit DesktopShell(Options options) : options_(std::move(options)) {}

  void Started(engine::App& app) override;
  void PlaceWindow(engine::WindowRect& rect) override;
  void WindowOpened(engine::App& app, SDL_Window* window) override;
  bool WindowedRect(engine::WindowRect& rect, bool& placed) const override;
  void HandleEvent(engine::App& app, const SDL_Event& e) override;
  void DrawOver(engine::App& app, engine::Renderer& r) override;
  void Closing(engine::App& app) override;

  // The window's placement now (its windowed size and place while fullscreen).
  engine::WindowPlacement placement() const;
  engine::FrameOverlay& overlay() { return overlay_; }

 private:
  Options options_;
  SDL_Window* window_ = nullptr;
  engine::WindowPlacement last_windowed_;
  engine::FrameOverlay overlay_;
};
