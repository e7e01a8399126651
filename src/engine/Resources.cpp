/*
 * Resolves resource paths to files under an ordered list of root folders and keeps parsed
 * templates in one process-wide cache. A lookup stops at the first root that has a match, so an
 * earlier root shadows a later one, while folder listings merge the roots. Template loads check
 * the cache first, then read, parse and insert. The cache has a mutex but the root list has none,
 * so roots must be set while no other thread is looking up files. Changing the roots leaves cached
 * templates in place until ClearTemplates.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Template.h"

namespace engine {
namespace {

std::vector<std::filesystem::path>& RootList() {
  static std::vector<std::filesystem::path> roots = {DELVORA_ASSETS_DIR, DELVORA_GENERATED_DIR};
  return roots;
}

struct TemplateCache {
  std::mutex mutex;
  // The transparent comparator lets find take a string_view without building a std::string for
  // each lookup.
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
};

TemplateCache& Templates() {
  static TemplateCache cache;
  return cache;
}

std::string RootsText() {
  std::string out;
  for (const auto& r : RootList()) out += (out.empty() ? "" : ", ") + r.string();
  return out;
}

// Order is priority within one root: with both 3.svg and 3.png there, "Tiles/3" gives the .svg. A
// .png in the first root still beats an .svg in the second.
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
      // Appends to the name instead of replacing an extension, so "a.b" is tried as "a.b.xml".
      p += ext;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto file = FindFile(path);
  if (!file) return std::nullopt;
  // A file read whole is bounded: a huge or endless one (a device, a fifo) is refused.
  std::error_code ec;
  const auto size = std::filesystem::file_size(*file, ec);
  // The limit is 16 * 1048576 = 16777216 bytes; a file of exactly that size is still read.
  if (ec || size > kMaxTextBytes) {
    Log::Error("{}: {}", file->string(), ec ? ec.message() : "larger than " + std::to_string(kMaxTextBytes) + " bytes");
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Resources::ListFolder(std::string_view folder) {
  // The set sorts the names and merges duplicates: a.svg and a.png, or the same file name under
  // two roots, give one entry.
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

std::shared_ptr<const Template> Resources::TryLoadTemplate(std::string_view path, std::string* error) {
  TemplateCache& cache = Templates();
  {
    // Held for the lookup only, so reading and parsing a file does not block other threads that
    // want cached templates.
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.templates.find(path); it != cache.templates.end()) return it->second;
  }
  const std::string name(path);
  std::optional<std::filesystem::path> file = FindFile(name + ".json");
  // A name that already ends in .json is tried as given only after name.json.json. The cache key
  // is the name as asked, so "Box" and "Box.json" become separate entries.
  if (!file && name.ends_with(".json")) file = FindFile(name);
  if (!file) {
    if (error) *error = fmt::format("template {}: no file {}.json in {}", name, name, RootsText());
    return nullptr;
  }
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    if (error) *error = fmt::format("template {}: cannot read {}", name, file->string());
    return nullptr;
  }
  auto parsed = Template::Parse(text.str(), name, file->string(), error);
  // Failures are not cached; the next call looks for the file and parses it again.
  if (!parsed) return nullptr;
  std::lock_guard lock(cache.mutex);
  // Two threads may have parsed the same file; the first one in wins.
  return cache.templates.emplace(name, std::move(parsed)).first->second;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  std::string error;
  auto t = TryLoadTemplate(path, &error);
  if (!t) Log::Error(std::string_view(error));
  return t;
}

std::shared_ptr<const Template> Resources::LoadTemplateOrThrow(std::string_view path) {
  std::string error;
  auto t = TryLoadTemplate(path, &error);
  if (!t) throw TemplateError(error);
  return t;
}

std::vector<std::shared_ptr<const Template>> Resources::LoadAllTemplates(std::string_view folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& root : RootList()) {
    const auto dir = root / std::filesystem::path(folder);
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        names.insert(std::string(folder) + "/" + entry.path().stem().string());
  }
  // Templates put in from memory count as part of the folder too.
  {
    // The lock must end with this block: LoadTemplate below takes the same non-recursive mutex.
    TemplateCache& cache = Templates();
    std::lock_guard lock(cache.mutex);
    // For folder "Prefabs", "Prefabs/Box" is taken but "Prefabs/UI/Panel" is not, because another
    // slash follows the prefix.
    const std::string prefix = std::string(folder) + "/";
    for (const auto& [name, t] : cache.templates)
      if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) names.insert(name);
  }
  std::vector<std::shared_ptr<const Template>> out;
  for (const auto& name : names)
    if (auto t = LoadTemplate(name)) out.push_back(std::move(t));
  return out;
}

bool Resources::AddTemplate(std::string_view path, std::string_view json_text, std::string* error) {
  std::string err;
  auto parsed = Template::Parse(json_text, std::string(path), std::string(path), &err);
  if (!parsed) {
    if (error) *error = err;
    return false;
  }
  TemplateCache& cache = Templates();
  std::lock_guard lock(cache.mutex);
  // Replaces an existing entry, unlike the emplace in TryLoadTemplate, and from then on hides a
  // file of the same path. Holders of the old template keep it through their shared_ptr.
  cache.templates.insert_or_assign(std::string(path), std::move(parsed));
  return true;
}

void Resources::ClearTemplates() {
  TemplateCache& cache = Templates();
  std::lock_guard lock(cache.mutex);
  cache.templates.clear();
}

}  // namespace engine
