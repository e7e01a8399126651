#include "engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

std::vector<std::filesystem::path>& RootList() {
  static std::vector<std::filesystem::path> roots = {DELVORA_ASSETS_DIR, DELVORA_GENERATED_DIR};
  return roots;
}

constexpr const char* kExtensions[] = {".xml", ".json", ".txt", ".svg", ".png", ".wav", ".ogg"};

}  // namespace

void Resources::SetRoots(std::vector<std::filesystem::path> roots) { RootList() = std::move(roots); }
const std::vector<std::filesystem::path>& Resources::Roots() { return RootList(); }

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path) {
  std::error_code ec;
  for (const auto& root : RootList()) {
    const std::filesystem::path base = root / std::filesystem::path(path);
    if (std::filesystem::is_regular_file(base, ec)) return base;
    for (const char* ext : kExtensions) {
      std::filesystem::path p = base;
      p += ext;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto file = FindFile(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Resources::ListFolder(std::string_view folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& root : RootList()) {
    const auto dir = root / std::filesystem::path(folder);
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      std::string stem = entry.path().stem().string();
      names.insert(std::string(folder) + "/" + stem);
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace engine
