/*
 * Builds the ordered list of folders that assets are read from. A folder given by flag leads, then
 * the installed package beside the binary, or else the folders compiled into the build.
 */
#include "engine/AssetRoots.h"

#include <SDL.h>

namespace engine {

std::filesystem::path AssetRoots::Installed(const std::filesystem::path& binary_dir) {
  if (binary_dir.empty()) return {};
  // Passing an error code makes the check below answer false on a file system error instead of
  // throwing.
  std::error_code ec;
  // With /usr/games/ as the binary's folder this becomes /usr/share/games/delvora.
  const std::filesystem::path dir = (binary_dir / kInstalledDir).lexically_normal();
  // settings.json is the one file every asset folder has.
  return std::filesystem::is_regular_file(dir / "settings.json", ec) ? dir : std::filesystem::path{};
}

std::vector<std::filesystem::path> AssetRoots::Find(const std::filesystem::path& binary_dir, const std::string& flag) {
  const std::filesystem::path installed = Installed(binary_dir);
  const std::filesystem::path generated = installed.empty() ? std::filesystem::path(DELVORA_GENERATED_DIR) : installed;
  if (!flag.empty()) return {flag, generated};
  if (!installed.empty()) return {installed};
  return {DELVORA_ASSETS_DIR, DELVORA_GENERATED_DIR};
}

std::filesystem::path AssetRoots::BinaryDir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  std::filesystem::path dir = base;
  SDL_free(base);
  return dir;
}

}  // namespace engine
