#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/DigRecording.h"

// The desktop side of playing a dig again: reading the recording for --replay-last or
// --replay-file, the window shape it was played in, and the "watch again" button's playback,
// which runs in a window of its own (a second game process on a copy of the profile, so the
// player's store is never touched or locked twice).
class ReplayLaunch {
 public:
  // The last dig of the current store (file empty) or the recording in a file.
  static std::optional<DigRecording> Read(const std::string& file, std::string* error);
  // A window 540 wide of the recording's shape.
  static void WindowFor(const DigRecording& recording, int& width, int& height);
  // Writes the recording to a fresh folder under the temp dir and starts this program (or
  // another, in tests) on it with --replay-file (its log and save go there too); false when it
  // cannot. The folder is removed when the playback's process ends, however it ends.
  static bool Spawn(const DigRecording& recording, bool headless, const std::string& program = {});
  // Waits until every playback started has ended and its folder is gone.
  static void WaitForPlaybacks();
  // A playback folder's name: the prefix and six letters or digits.
  static bool IsFolderName(const std::string& name);
  static constexpr const char* kFolderPrefix = "delvora-replay-";
};
