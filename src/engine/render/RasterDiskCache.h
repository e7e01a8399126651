#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

struct SDL_Surface;

namespace engine {

// Rasters kept on disk between runs, so a second start decodes no SVG. An entry is keyed by
// the document's content hash, the raster size and greying, and holds the ARGB pixels with a
// checksum: an entry that is short, stale or damaged reads as a miss and is written again.
// The folder is kept under a byte budget, oldest entries first, and it yields to the save:
// with less than kFreeReserve free on its disk it writes nothing more and gives back its oldest
// entries. A folder that is not the player's alone is not used. Safe on any thread.
class RasterDiskCache {
 public:
  static constexpr int64_t kDefaultBudget = 256ll << 20;
  static constexpr int64_t kFreeReserve = 64ll << 20;
  // What one start draws and prewarms at a window size is about 45 windows' worth of pixels
  // (every large world class of the camera's zoom range among them): the budget holds that
  // many and more, or a first start gives back its own early entries before it needs them.
  static constexpr int kBudgetScreens = 60;
  static int64_t BudgetFor(int w, int h) {
    return std::max(kDefaultBudget, int64_t(kBudgetScreens) * std::max(0, w) * std::max(0, h) * 4);
  }
  // Free bytes on the disk of a folder; -1 when unknown.
  using FreeSpace = std::function<int64_t(const std::filesystem::path&)>;

  explicit RasterDiskCache(std::filesystem::path dir, int64_t max_bytes = kDefaultBudget, FreeSpace free_space = {});

  // False (after one log line) when the folder could not be made, is not a folder, or is not
  // the player's alone (another owner, or others may write in it): nothing is read or written.
  bool usable() const { return usable_; }

  // The per-user cache folder: $XDG_CACHE_HOME/delvora/rasters, else ~/.cache/delvora/rasters;
  // empty when neither is known.
  static std::filesystem::path DefaultDir();

  const std::filesystem::path& dir() const { return dir_; }
  int64_t budget() const { return max_bytes_; }
  // A new ARGB8888 surface (the caller frees it) or null on a miss or a bad entry.
  SDL_Surface* Load(uint64_t content_hash, int w, int h, bool grey) const;
  // Whether an entry of that raster is there (a Load may still find it bad).
  bool Has(uint64_t content_hash, int w, int h, bool grey) const;
  // Writes the entry (atomically: a reader never sees half a file); false when it cannot.
  bool Store(uint64_t content_hash, bool grey, SDL_Surface* argb);
  // Deletes the oldest entries until the folder holds at most the budget.
  void Prune();

  std::filesystem::path EntryPath(uint64_t content_hash, int w, int h, bool grey) const;

 private:
  // Called with the lock held: deletes the oldest entries until `bytes` are given back.
  void GiveBack(int64_t bytes);

  std::filesystem::path dir_;
  int64_t max_bytes_;
  FreeSpace free_space_;
  bool usable_ = false;
  std::atomic<bool> told_low_{false};
  mutable std::mutex mutex_;
  int64_t written_since_prune_ = 0;
};

}  // namespace engine
