#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Where the packaged resources live. An installed (or extracted) package keeps them at
// <prefix>/share/games/delvora beside <prefix>/games/delvora; a build tree uses the source
// assets and the build's generated folder. --assets puts its folder first, and the generated
// sounds still come from the install or the build.
class AssetRoots {
 public:
  static constexpr const char* kInstalledDir = "../share/games/delvora";

  // binary_dir: the folder of the running binary (SDL_GetBasePath); flag: --assets or empty.
  static std::vector<std::filesystem::path> Find(const std::filesystem::path& binary_dir, const std::string& flag);
  // The installed folder for a binary in binary_dir, when it holds a package's assets.
  static std::filesystem::path Installed(const std::filesystem::path& binary_dir);
  // The running binary's folder ("" when SDL cannot tell).
  static std::filesystem::path BinaryDir();
};

}  // namespace engine
