/*
 * Finds sprite files by path and shares one Sprite per path, measuring the file without decoding
 * pixels: an SVG by its opening tag, a PNG by its header. Sprites::Get looks in the mutex-guarded
 * registry and, on a miss, has Open find and measure the file; a failure is stored as a null
 * entry. Entries last until Sprites::Clear, after which paths are read from disk again.
 */
#include "engine/render/Sprite.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;  // nullptr: known missing
};

Registry& Reg() {
  static Registry r;
  return r;
}

// Atomic because Get runs Open outside the lock, so sprites can be constructed on several threads
// at once. The count goes on after Clear, so a sprite opened again gets a new id.
std::atomic<uint64_t> g_next_id{1};

// Value of attribute name inside the tag text, or empty.
std::string_view Attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const bool starts = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' ||
                        tag[at - 1] == '\r';
    size_t p = at + name.size();
    while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
    // A name that merely ends in the wanted one doesn't count: searching for width in
    // stroke-width="2" width="10", the first hit follows a '-' and is passed over.
    if (starts && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
      if (p >= tag.size()) return {};
      const char q = tag[p];
      if (q != '"' && q != '\'') return {};
      const size_t end = tag.find(q, p + 1);
      if (end == std::string_view::npos) return {};
      return tag.substr(p + 1, end - p - 1);
    }
    at += name.size();
  }
  return {};
}

// A length in px; percentages and unknown units give 0 (the caller falls back to the viewBox).
float Length(std::string_view v) {
  if (v.empty()) return 0;
  // strtof needs a terminated string, and the view ends inside the tag.
  std::string s(v);
  char* end = nullptr;
  const float n = std::strtof(s.c_str(), &end);
  std::string_view unit(end);
  if (unit.empty() || unit == "px") return n;
  if (unit == "pt") return n * 4.f / 3.f;
  return 0;
}

// Reads the first 24 bytes: the signature, then the start of the IHDR chunk with the big-endian
// width at 16 and height at 20, so 00 00 01 40 is 320. A shorter file gives a zero size, which
// Open reports.
Vec2 PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {};
  return {static_cast<float>(be(16)), static_cast<float>(be(20))};
}

std::shared_ptr<Sprite> Open(std::string_view path) {
  std::string base(path);
  for (const char* ext : {".svg", ".png"}) {
    // For "icon.png" this tries icon.png.svg, icon.png.png and then icon.png itself. For a bare
    // name an SVG wins over a PNG, and an SVG without a usable size ends the search.
    auto file = Resources::FindFile(base + ext);
    if (!file) {
      // A path given with its extension.
      if (base.ends_with(ext)) file = Resources::FindFile(base);
      if (!file) continue;
    }
    if (std::string_view(ext) == ".svg") {
      std::ifstream in(*file, std::ios::binary);
      auto text = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const Vec2 size = Sprites::SvgSize(*text);
      if (size.x <= 0 || size.y <= 0) {
        Log::Error("sprite {}: {} has no usable width/height or viewBox", path, file->string());
        return nullptr;
      }
      if (size.x > Sprite::kMaxRasterSide || size.y > Sprite::kMaxRasterSide)
        Log::Error("sprite {}: {} declares {}x{} px; its rasters are capped at {} px a side", path, file->string(),
                   size.x, size.y, Sprite::kMaxRasterSide);
      return std::make_shared<Sprite>(std::string(path), *file, Sprite::Kind::SVG, size, std::move(text));
    }
    const Vec2 size = PngSize(*file);
    if (size.x <= 0 || size.y <= 0) {
      Log::Error("sprite {}: {} is not a PNG", path, file->string());
      return nullptr;
    }
    return std::make_shared<Sprite>(std::string(path), *file, Sprite::Kind::PNG, size);
  }
  Log::Error("sprite not found: {}", path);
  return nullptr;
}

}  // namespace

Sprite::Sprite(std::string path, std::filesystem::path file, Kind kind, Vec2 natural_size,
               std::shared_ptr<const std::string> svg_text)
    : path_(std::move(path)),
      file_(std::move(file)),
      kind_(kind),
      natural_size_(natural_size),
      id_(g_next_id++),
      svg_text_(std::move(svg_text)) {
  if (svg_text_) {
    uint64_t h = 1469598103934665603ull;
    // Depends on the text alone, so equal SVGs at different paths hash alike.
    for (unsigned char c : *svg_text_) h = (h ^ c) * 1099511628211ull;
    content_hash_ = h;
  }
}

std::shared_ptr<Sprite> Sprites::Get(std::string_view path) {
  Registry& r = Reg();
  {
    std::lock_guard lock(r.mutex);
    if (auto it = r.sprites.find(std::string(path)); it != r.sprites.end()) return it->second;
  }
  // Opened with the lock released, so that reading a file doesn't hold up other lookups. Two
  // threads may both open one path; emplace keeps the first entry and both get that one.
  auto sprite = Open(path);
  std::lock_guard lock(r.mutex);
  return r.sprites.emplace(std::string(path), sprite).first->second;
}

void Sprites::Clear() {
  std::lock_guard lock(Reg().mutex);
  // Sprites still held elsewhere live on through their shared pointers.
  Reg().sprites.clear();
}

Vec2 Sprites::SvgSize(std::string_view text) {
  const size_t open = text.find("<svg");
  if (open == std::string_view::npos) return {};
  const size_t close = text.find('>', open);
  if (close == std::string_view::npos) return {};
  const std::string_view tag = text.substr(open + 4, close - open - 4);
  Vec2 size{Length(Attribute(tag, "width")), Length(Attribute(tag, "height"))};
  if (size.x > 0 && size.y > 0) return size;
  const std::string box(Attribute(tag, "viewBox"));
  float x = 0, y = 0, w = 0, h = 0;
  // Numbers may be separated by spaces or commas. A viewBox of 0 0 200 100 with only a width of 50
  // gives 50 x 25.
  if (std::sscanf(box.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &x, &y, &w, &h) == 4 && w > 0 && h > 0) {
    // One given dimension keeps the viewBox aspect.
    if (size.x > 0) return {size.x, size.x * h / w};
    if (size.y > 0) return {size.y * w / h, size.y};
    return {w, h};
  }
  return {};
}

}  // namespace engine
