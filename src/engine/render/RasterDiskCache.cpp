/*
 * Stores each raster as one file whose name EntryPath builds from the key, so Load, Has and Store
 * need no index in memory. The constructor decides once whether the folder may be used. Store
 * checks the free space, writes, and after enough written bytes calls Prune; Load renews the file
 * times by which Prune and GiveBack pick what to delete. The mutex covers the deletions and the
 * byte count, while Load and Has run without it.
 */
#include "engine/render/RasterDiskCache.h"

#include <SDL.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Log.h"
#include "engine/SafeFile.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'D', 'R', 'C', '1'};

// Written to disk as it lies in memory: 32 bytes, no padding, in the machine's byte order. A
// change in meaning that keeps this size needs a new kMagic, or old entries could still pass Load.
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
    // Only the pixels count, not the padding up to the pitch, so a surface with another pitch
    // gives the same sum. A row 3 pixels wide is 12 bytes: one 8-byte word, then 4 single bytes.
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

int64_t FreeBytes(const std::filesystem::path& dir) {
  struct statvfs fs {};
  // A negative result makes Store and Prune skip their low-space steps instead of taking the disk
  // for full.
  if (::statvfs(dir.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

// The largest entry a raster can make (a 16384-pixel square is far past any sprite).
constexpr uintmax_t kMaxEntryBytes = sizeof(Header) + (uintmax_t{1} << 30);

}  // namespace

RasterDiskCache::RasterDiskCache(std::filesystem::path dir, int64_t max_bytes, FreeSpace free_space)
    : dir_(std::move(dir)), max_bytes_(max_bytes), free_space_(free_space ? std::move(free_space) : FreeBytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  struct stat st {};
  if (ec) {
    Log::Error("raster cache {} cannot be created ({}); playing on without it", dir_.string(), ec.message());
  } else if (::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Log::Error("raster cache {} is not a folder; playing on without it", dir_.string());
  } else if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    // Whoever else may write there could put links or forged entries in it.
    Log::Error("raster cache {} is not the player's alone (owner {}, mode {:o}); playing on without it",
               dir_.string(), st.st_uid, st.st_mode & 07777);
  } else {
    // Set nowhere else, so the other methods read it without the lock. A folder of mode 0755 gets
    // here; 0775 does not, since its group may write.
    usable_ = true;
  }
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
  // Hash 0x2a at 64x32 in grey gives "000000000000002a-64x32-g.px". The longest name has 45
  // characters and fits.
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d%s.px", static_cast<unsigned long long>(content_hash), w, h,
                grey ? "-g" : "");
  return dir_ / name;
}

SDL_Surface* RasterDiskCache::Load(uint64_t content_hash, int w, int h, bool grey) const {
  if (!usable_ || w <= 0 || h <= 0) return nullptr;
  uintmax_t size = 0;
  // No lock is needed: if Prune deletes the file after this, the open descriptor still reads it.
  const int fd = SafeFile::OpenForReading(EntryPath(content_hash, w, h, grey), kMaxEntryBytes, &size);
  if (fd < 0) return nullptr;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Trailing bytes mean the entry is not what it claims either.
  if (size != sizeof(Header) + uintmax_t(w) * uintmax_t(h) * 4) return nullptr;
  // The size already matched, so a 100x50 entry has exactly 32 + 20000 bytes and no surface was
  // allocated for a wrong one.
  Header hd{};
  if (!SafeFile::ReadFully(fd, &hd, sizeof hd)) return nullptr;
  // The name carries the same key, but a file can be renamed or copied, so the header has to agree
  // as well.
  if (std::memcmp(hd.magic, kMagic, 4) != 0 || hd.w != uint32_t(w) || hd.h != uint32_t(h) ||
      hd.grey != uint32_t(grey) || hd.content_hash != content_hash)
    return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  bool ok = true;
  for (int y = 0; ok && y < h; ++y)
    ok = SafeFile::ReadFully(fd, static_cast<char*>(s->pixels) + size_t(y) * s->pitch, size_t(w) * 4);
  // Checksum runs only after every row was read; a surface filled in part is freed here.
  if (!ok || Checksum(s) != hd.checksum) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  // Pruning goes oldest first: a read keeps an entry young.
  std::error_code ec;
  // A failure here is ignored: the pixels are good, and the entry merely looks older to Prune.
  std::filesystem::last_write_time(EntryPath(content_hash, w, h, grey), std::filesystem::file_time_type::clock::now(), ec);
  return s;
}

bool RasterDiskCache::Has(uint64_t content_hash, int w, int h, bool grey) const {
  if (!usable_) return false;
  std::error_code ec;
  // Looks at the name alone and leaves the file time as it is, so asking does not keep an entry
  // young.
  return std::filesystem::is_regular_file(EntryPath(content_hash, w, h, grey), ec);
}

bool RasterDiskCache::Store(uint64_t content_hash, bool grey, SDL_Surface* argb) {
  if (!usable_ || argb == nullptr || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const int64_t bytes = int64_t(sizeof(Header)) + int64_t(argb->w) * argb->h * 4;
  // With 70 MB free, a 10 MB raster would leave 60, below the 64 MB reserve: nothing is written
  // and GiveBack is asked for 4 MB. This call of free_space_ runs without the lock and Prune's
  // runs with it, so the function must bear parallel calls and must not call Store or Prune.
  if (const int64_t free = free_space_(dir_); free >= 0 && free - bytes < kFreeReserve) {
    if (!told_low_.exchange(true))
      Log::Error("raster cache {}: less than {} MB free on its disk; it stops growing and gives space back",
                 dir_.string(), kFreeReserve >> 20);
    std::lock_guard lock(mutex_);
    GiveBack(kFreeReserve - (free - bytes));
    return false;
  }
  const auto path = EntryPath(content_hash, argb->w, argb->h, grey);
  Header hd{};
  std::memcpy(hd.magic, kMagic, 4);
  hd.w = uint32_t(argb->w);
  hd.h = uint32_t(argb->h);
  hd.grey = grey;
  hd.content_hash = content_hash;
  hd.checksum = Checksum(argb);
  // Readers see the old file or the new, never a half-written one.
  SafeFile out(path);
  out.Write(&hd, sizeof hd);
  for (int y = 0; y < argb->h; ++y)
    out.Write(static_cast<const char*>(argb->pixels) + size_t(y) * argb->pitch, size_t(argb->w) * 4);
  if (!out.Commit()) {
    // Shares its flag with the low-space message, so one cache logs only the first of the two.
    if (!told_low_.exchange(true)) Log::Error("raster cache: {}; entries are not kept", out.error());
    return false;
  }
  bool prune = false;
  {
    std::lock_guard lock(mutex_);
    written_since_prune_ += bytes;
    // Scanning the folder on each store would be slow, so it waits for an eighth of the budget:
    // more than 32 MB written at the default 256 MB. Between scans the folder may run over budget
    // by about that much.
    prune = written_since_prune_ > max_bytes_ / 8;
  }
  // Prune takes the mutex itself and std::mutex is not recursive, so the lock above has to be
  // released first.
  if (prune) Prune();
  return true;
}

void RasterDiskCache::Prune() {
  if (!usable_) return;
  std::lock_guard lock(mutex_);
  written_since_prune_ = 0;
  // Comes before the scan, so the list and total below no longer contain what GiveBack deleted.
  if (const int64_t free = free_space_(dir_); free >= 0 && free < kFreeReserve) GiveBack(kFreeReserve - free);
  struct File {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    int64_t bytes;
  };
  std::vector<File> files;
  int64_t total = 0;
  std::error_code ec;
  // Each increment sets ec afresh, so an error on one file does not end the loop; a failed open or
  // step does.
  for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // A temp file a killed writer left (an old one: another run may be writing its own).
    if (name.find(".tmp") != std::string::npos &&
        it->last_write_time(ec) < std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10)) {
      std::filesystem::remove(it->path(), ec);
      continue;
    }
    // Other files are neither counted against the budget nor deleted.
    if (it->path().extension() != ".px") continue;
    const int64_t bytes = int64_t(it->file_size(ec));
    files.push_back({it->path(), it->last_write_time(ec), bytes});
    total += bytes;
  }
  if (total <= max_bytes_) return;
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    if (total <= max_bytes_) break;
    // Only a real deletion lowers the total. A file that another process removed first still
    // counts, so one more entry may go than needed.
    if (std::filesystem::remove(f.path, ec)) total -= f.bytes;
  }
}

// Takes no lock itself, as both callers hold it. Whole files go: asked for 4 MB with the oldest
// two at 3 MB each, it deletes both. If the folder runs out of entries first, it gives back less
// than asked.
void RasterDiskCache::GiveBack(int64_t bytes) {
  struct File {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    int64_t bytes;
  };
  std::vector<File> files;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".px") continue;
    files.push_back({it->path(), it->last_write_time(ec), int64_t(it->file_size(ec))});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    if (bytes <= 0) break;
    if (std::filesystem::remove(f.path, ec)) bytes -= f.bytes;
  }
}

}  // namespace engine
