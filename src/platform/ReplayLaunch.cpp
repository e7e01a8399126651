/*
 * Plays a recorded dig in a second process of this same program. Spawn writes the recording into a
 * fresh temporary folder and starts the executable with that file and folder as arguments; Read
 * turns such a file back into a recording, and WindowFor picks a window of matching shape. Process
 * ids stay in a shared list until a later Spawn finds them ended.
 */
#include "platform/ReplayLaunch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"

extern char** environ;

namespace {

// Recordings are a few tens of kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Playbacks started so far and not yet reaped (each one ends on its own).
std::vector<pid_t>& Children() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapEnded() {
  // waitpid gives 0 only for a child still running; an ended child, or an id it reports an error
  // for, leaves the list.
  std::erase_if(Children(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

// An empty name loads the stored recording instead of a file. error must not be null, as the
// failure paths write through it.
std::optional<DigRecording> ReplayLaunch::Read(const std::string& file, std::string* error) {
  if (file.empty()) return DigRecording::Load(error);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) {
    *error = file + ": " + (ec ? ec.message() : "too large for a recording");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open also sets the stream's fail bit, so this one test covers opening and reading.
  if (!in) {
    *error = file + ": cannot be read";
    return std::nullopt;
  }
  auto r = DigRecording::FromJson(text.str(), error);
  if (!r) *error = file + ": not a dig recording (" + *error + ")";
  return r;
}

void ReplayLaunch::WindowFor(const DigRecording& recording, int& width, int& height) {
  width = 540;
  // A 1080 by 2340 recording gives 540 by 1170; max guards against dividing by a zero width.
  height = static_cast<int>(std::lround(540.0 * recording.screen_h / std::max(1, recording.screen_w)));
}

// True means the process started, not that the playback succeeded.
bool ReplayLaunch::Spawn(const DigRecording& recording, bool headless) {
  ReapEnded();
  std::string dir = (std::filesystem::temp_directory_path() / "delvora-replay-XXXXXX").string();
  // mkdtemp replaces the X's inside dir itself, so the paths below must be built after it.
  if (::mkdtemp(dir.data()) == nullptr) {
    engine::Log::Error("watch again: no temp folder: {}", std::strerror(errno));
    return false;
  }
  const std::string file = dir + "/dig.json";
  {
    std::ofstream out(file, std::ios::binary);
    out << recording.ToJson();
    if (!out) {
      engine::Log::Error("watch again: cannot write {}", file);
      return false;
    }
  }
  char exe[PATH_MAX] = {};
  // readlink adds no terminator; the byte held back from the zeroed buffer supplies it.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    engine::Log::Error("watch again: cannot find this program: {}", std::strerror(errno));
    return false;
  }
  std::vector<std::string> args = {exe, "--replay-file", file, "--data-dir", dir};
  if (headless) args.push_back("--headless");
  std::vector<char*> argv;
  // Pointers are taken only once args is complete, because a later push_back could move the
  // strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // posix_spawn returns its error code, so the message uses rc and not errno.
    engine::Log::Error("watch again: cannot start {}: {}", exe, std::strerror(rc));
    return false;
  }
  Children().push_back(pid);
  engine::Log::Info("watch again: playing the last dig in process {} ({})", pid, dir);
  return true;
}
