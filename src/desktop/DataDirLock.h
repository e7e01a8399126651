#pragma once

#include <filesystem>
#include <string>

namespace engine {

// One game per data dir: an advisory lock (flock) on a file beside the store, held for as
// long as this object lives. A second process on the same dir cannot take it.
class DataDirLock {
 public:
  static constexpr const char* kFile = "prefs.db.lock";

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(DataDirLock&& o) noexcept;
  DataDirLock& operator=(DataDirLock&& o) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  enum class Result { LOCKED, BUSY, UNLOCKABLE };
  // LOCKED on success; BUSY when another process holds the dir; UNLOCKABLE when no lock file
  // can be opened (a read-only dir with none in it: then no one can write there either).
  Result Acquire(const std::filesystem::path& dir);
  bool held() const { return fd_ >= 0; }
  // The reason of the last failed Acquire.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace engine
