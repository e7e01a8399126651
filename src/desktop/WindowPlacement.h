#pragma once

#include <filesystem>
#include <optional>

struct SDL_Window;

namespace engine {

// The window's size, position and fullscreen state, and the music and effects volumes, kept
// between runs in a small JSON file in the per-user config folder (not in the profile: they
// belong to the machine, not the player).
struct WindowPlacement {
  static constexpr int kMinWidth = 180, kMinHeight = 320;

  int width = 540, height = 960;
  std::optional<int> x, y;  // none: centred
  bool fullscreen = false;
  std::optional<float> music_volume, effects_volume;  // 0 to 1; none: the audio layer's default

  // <config>/delvora/window.json, where <config> is $XDG_CONFIG_HOME when absolute, else
  // $HOME/.config; empty when neither is known.
  static std::filesystem::path DefaultFile(const char* xdg_config_home, const char* home);
  static std::filesystem::path DefaultFile();
  // None when the file is missing or does not hold a placement.
  static std::optional<WindowPlacement> Load(const std::filesystem::path& file);
  bool Save(const std::filesystem::path& file) const;

  // Fitted into a screen's usable area: at least the minimum size, never larger than the
  // area (shrunk with its aspect kept), and wholly on it (else centred).
  WindowPlacement FitTo(int area_x, int area_y, int area_w, int area_h) const;
  // The window's current placement; while fullscreen, the size and place it returns to.
  static WindowPlacement Of(SDL_Window* window, const WindowPlacement& last_windowed);
};

}  // namespace engine
