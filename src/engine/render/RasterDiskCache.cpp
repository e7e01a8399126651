#include "engine/render/RasterDiskCache.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'D', 'R', 'C', '1'};

struct Header {
  char magic[4];
  uint32_t w, h;
  uint32_t grey;
  uint64_t content_hash;
  uint64_t checksum;
};

// Word-wise FNV-style mix: cheap enough for a 2000x3000 raster on a worker.
uint64_t Checksum(const SDL_Surface* s) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    const size_t n = size_t(s->w) * 4;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t v;
      std::memcpy(&v, row + i, 8);
      h = (h ^ v) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

}  // namespace

RasterDiskCache::RasterDiskCache(std::filesystem::path dir, int64_t max_bytes)
    : dir_(std::move(dir)), max_bytes_(max_bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) Log::Error("raster cache {} cannot be created: {}", dir_.string(), ec.message());
}

std::filesystem::path RasterDiskCache::DefaultDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // The XDG rule: a relative value is ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "delvora" / "rasters";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "delvora" / "rasters";
  return {};
}

std::filesystem::path RasterDiskCache::EntryPath(uint64_t content_hash, int w, int h, bool grey) const {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d%s.px", static_cast<unsigned long long>(content_hash), w, h,
                grey ? "-g" : "");
  return dir_ / name;
}

SDL_Surface* RasterDiskCache::Load(uint64_t content_hash, int w, int h, bool grey) const {
  std::ifstream in(EntryPath(content_hash, w, h, grey), std::ios::binary);
  if (!in) return nullptr;
  Header hd{};
  if (!in.read(reinterpret_cast<char*>(&hd), sizeof hd)) return nullptr;
  if (std::memcmp(hd.magic, kMagic, 4) != 0 || hd.w != uint32_t(w) || hd.h != uint32_t(h) ||
      hd.grey != uint32_t(grey) || hd.content_hash != content_hash)
    return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  bool ok = true;
  for (int y = 0; ok && y < h; ++y)
    ok = bool(in.read(static_cast<char*>(s->pixels) + size_t(y) * s->pitch, std::streamsize(w) * 4));
  // Trailing bytes mean the entry is not what it claims either.
  if (ok && in.peek() != std::char_traits<char>::eof()) ok = false;
  if (!ok || Checksum(s) != hd.checksum) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  // Pruning goes oldest first: a read keeps an entry young.
  std::error_code ec;
  std::filesystem::last_write_time(EntryPath(content_hash, w, h, grey), std::filesystem::file_time_type::clock::now(), ec);
  return s;
}

bool RasterDiskCache::Has(uint64_t content_hash, int w, int h, bool grey) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(EntryPath(content_hash, w, h, grey), ec);
}

bool RasterDiskCache::Store(uint64_t content_hash, bool grey, SDL_Surface* argb) {
  if (argb == nullptr || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const auto path = EntryPath(content_hash, argb->w, argb->h, grey);
  Header hd{};
  std::memcpy(hd.magic, kMagic, 4);
  hd.w = uint32_t(argb->w);
  hd.h = uint32_t(argb->h);
  hd.grey = grey;
  hd.content_hash = content_hash;
  hd.checksum = Checksum(argb);
  // A name of its own per writer thread, then one rename: readers see the old file or the new.
  auto tmp = path;
  tmp += ".tmp" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(&hd), sizeof hd);
    for (int y = 0; y < argb->h; ++y)
      out.write(static_cast<const char*>(argb->pixels) + size_t(y) * argb->pitch, std::streamsize(argb->w) * 4);
    if (!out.flush()) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  bool prune = false;
  {
    std::lock_guard lock(mutex_);
    written_since_prune_ += int64_t(sizeof hd) + int64_t(argb->w) * argb->h * 4;
    prune = written_since_prune_ > max_bytes_ / 8;
  }
  if (prune) Prune();
  return true;
}

void RasterDiskCache::Prune() {
  std::lock_guard lock(mutex_);
  written_since_prune_ = 0;
  struct File {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    int64_t bytes;
  };
  std::vector<File> files;
  int64_t total = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".px") continue;
    const int64_t bytes = int64_t(it->file_size(ec));
    files.push_back({it->path(), it->last_write_time(ec), bytes});
    total += bytes;
  }
  if (total <= max_bytes_) return;
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    if (total <= max_bytes_) break;
    if (std::filesystem::remove(f.path, ec)) total -= f.bytes;
  }
}

}  // namespace engine
