#pragma once

#include <chrono>
#include <filesystem>

// The folders "watch again" playbacks run in (see ReplayLaunch::Spawn), as the desktop clears
// them up at start.
class PlaybackFolders {
 public:
  // Removes the playback folders a crashed or killed run left in a temp dir: only folders of
  // exactly our name pattern, owned by this user, untouched for min_age and whose playback
  // does not hold them any more. Returns how many went.
  static int RemoveStale(const std::filesystem::path& temp_dir,
                         std::chrono::seconds min_age = std::chrono::seconds(60));
};
