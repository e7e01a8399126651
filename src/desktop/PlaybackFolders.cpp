/*
 * Clears abandoned playback folders from a temp directory, testing name, kind, owner, age and lock
 * in turn, and deleting only what passes them all.
 */
#include "desktop/PlaybackFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include "desktop/DataDirLock.h"
#include "engine/Log.h"
#include "replay/ReplayLaunch.h"

int PlaybackFolders::RemoveStale(const std::filesystem::path& temp_dir, std::chrono::seconds min_age) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  // With an error code given, an unreadable directory yields an empty loop rather than an
  // exception.
  for (const fs::directory_entry& e : fs::directory_iterator(temp_dir, ec)) {
    const fs::path& dir = e.path();
    // A link is never followed: only real folders of ours, made by this user.
    if (!ReplayLaunch::IsFolderName(dir.filename().string()) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    const auto written = fs::last_write_time(dir, ec);
    // A folder whose age cannot be read is kept.
    if (ec || now - written < min_age) continue;
    // A playback still running holds its folder's lock.
    engine::DataDirLock lock;
    if (lock.Acquire(dir) != engine::DataDirLock::Result::LOCKED) continue;
    fs::remove_all(dir, ec);
    if (!ec) ++removed;
  }
  if (removed > 0) engine::Log::Info("watch again: removed {} folder(s) left by an earlier run", removed);
  return removed;
}
