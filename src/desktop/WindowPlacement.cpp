/*
 * Reads, checks, fits and writes the window's remembered placement and the two volumes. Load
 * accepts a file only if it has a usable size, and drops other bad values one by one. FitTo adapts
 * a copy to a screen, Of takes a new reading from the live window, and Save writes the result back
 * as JSON. Failures are logged and reported through the return value.
 */
#include "desktop/WindowPlacement.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/SafeFile.h"

namespace engine {
namespace {
constexpr int kMaxSide = 16384;
// A placement is under a hundred bytes; anything far larger is not one.
constexpr uintmax_t kMaxFileBytes = 64 << 10;
}

// A variable that is set but empty counts as unset.
std::filesystem::path WindowPlacement::DefaultFile(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
  // A relative $XDG_CONFIG_HOME is invalid and must be ignored.
  if (xdg_config_home && *xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute())
    base = xdg_config_home;
  else if (home && *home)
    base = std::filesystem::path(home) / ".config";
  else
    return {};
  return base / "delvora" / "window.json";
}

std::filesystem::path WindowPlacement::DefaultFile() { return DefaultFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string error;
  const auto text = SafeFile::ReadWhole(file, kMaxFileBytes, &error);
  if (!text) {
    Log::Error("ignoring the window settings: {}", error);
    return std::nullopt;
  }
  // Exceptions are off, so broken text gives a discarded value, which the object check below turns
  // away.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  auto side = [&](const char* k) -> std::optional<int> {
    if (!j.contains(k) || !j[k].is_number_integer()) return std::nullopt;
    // Range-checked as long long before narrowing, so 5000000000 is refused instead of wrapping
    // into a plausible int.
    const auto v = j[k].get<long long>();
    if (v < 1 || v > kMaxSide) return std::nullopt;
    return int(v);
  };
  auto coord = [&](const char* k) -> std::optional<int> {
    if (!j.contains(k) || !j[k].is_number_integer()) return std::nullopt;
    const auto v = j[k].get<long long>();
    // Negative values are valid, since a screen can lie left of or above the primary one.
    if (v < -kMaxSide || v > 4 * kMaxSide) return std::nullopt;
    return int(v);
  };
  if (!j.is_object()) {
    Log::Error("ignoring the window settings in {}: not a JSON object", file.string());
    return std::nullopt;
  }
  const auto w = side("width"), h = side("height");
  if (!w || !h) {
    Log::Error("ignoring the window settings in {}: no valid width and height", file.string());
    return std::nullopt;
  }
  WindowPlacement p;
  p.width = *w;
  p.height = *h;
  p.x = coord("x");
  p.y = coord("y");
  // Half a position is no use, so one bad coordinate drops both and the window is centred.
  if (!p.x || !p.y) p.x = p.y = std::nullopt;
  p.fullscreen = j.contains("fullscreen") && j["fullscreen"].is_boolean() && j["fullscreen"].get<bool>();
  auto volume = [&](const char* k) -> std::optional<float> {
    if (!j.contains(k) || !j[k].is_number()) return std::nullopt;
    const double v = j[k].get<double>();
    if (!(v >= 0 && v <= 1)) return std::nullopt;
    return float(v);
  };
  p.music_volume = volume("music_volume");
  p.effects_volume = volume("effects_volume");
  return p;
}

bool WindowPlacement::Save(const std::filesystem::path& file) const {
  nlohmann::json j{{"width", width}, {"height", height}, {"fullscreen", fullscreen}};
  if (x && y) {
    j["x"] = *x;
    j["y"] = *y;
  }
  // In hundredths, so the file reads 0.6 rather than the float's 0.6000000238.
  auto hundredths = [](float v) { return std::round(double(v) * 100) / 100; };
  if (music_volume) j["music_volume"] = hundredths(*music_volume);
  if (effects_volume) j["effects_volume"] = hundredths(*effects_volume);
  std::error_code ec;
  // The error code is not examined: without the folder the write below fails, and that is what
  // gets logged.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string error;
  if (SafeFile::WriteWhole(file, JsonText(j, 2) + "\n", &error)) return true;
  Log::Error("cannot save the window settings ({}); the last ones are kept", error);
  return false;
}

// A 540x960 window in a 1920x900 area scales by min(3.56, 0.9375) and becomes 506x900.
WindowPlacement WindowPlacement::FitTo(int ax, int ay, int aw, int ah) const {
  WindowPlacement p = *this;
  // Raising the area to the minimum size keeps the clamp bounds below in order; std::clamp is
  // undefined when the low bound exceeds the high one.
  aw = std::max(aw, kMinWidth);
  ah = std::max(ah, kMinHeight);
  if (p.width > aw || p.height > ah) {
    const double k = std::min(double(aw) / p.width, double(ah) / p.height);
    p.width = int(std::floor(p.width * k));
    p.height = int(std::floor(p.height * k));
  }
  // Shrinking can push one side under its minimum: 2000x400 in a 1000x800 area gives 1000x200, and
  // the height then goes back up to 320.
  p.width = std::clamp(p.width, kMinWidth, aw);
  p.height = std::clamp(p.height, kMinHeight, ah);
  if (p.x && p.y) {
    // Tested with the fitted size: x 1500 and width 540 end at 2040, off a 1920 wide area.
    const bool inside = *p.x >= ax && *p.y >= ay && *p.x + p.width <= ax + aw && *p.y + p.height <= ay + ah;
    if (!inside) p.x = p.y = std::nullopt;
  }
  return p;
}

WindowPlacement WindowPlacement::Of(SDL_Window* window, const WindowPlacement& last_windowed) {
  // Desktop fullscreen includes this bit too, so both fullscreen modes are recognised.
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // Starting from the last windowed state also carries its volumes over, as the window itself
  // knows nothing of them.
  WindowPlacement p = last_windowed;
  if (!full) {
    int x = 0, y = 0;
    SDL_GetWindowSize(window, &p.width, &p.height);
    SDL_GetWindowPosition(window, &x, &y);
    p.x = x;
    p.y = y;
  }
  p.fullscreen = full;
  return p;
}

}  // namespace engine
