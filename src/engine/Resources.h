#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Packaged resources addressed by path without extension ("Config/Config_Level", "Tiles/3"),
// looked up under each root in turn (the assets folder, then the build's generated folder).
class Resources {
 public:
  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& Roots();

  // The file behind a resource path: tried as given, then with each known extension.
  static std::optional<std::filesystem::path> FindFile(std::string_view path);
  // A text asset (the file's bytes); none when missing.
  static std::optional<std::string> LoadText(std::string_view path);
  // Resource paths (without extension) of the files directly inside a folder, sorted by name.
  static std::vector<std::string> ListFolder(std::string_view folder);
};

}  // namespace engine
