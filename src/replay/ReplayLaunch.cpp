/*
 * Plays a dig recording in a second process and cleans up after it. Spawn makes a temp folder,
 * writes the recording there, starts the program on it and hands the process id and folder to a
 * waiter thread. The waiter threads sit in one list shared under a mutex, which WaitForPlaybacks
 * empties and joins. Read and WindowFor are independent of that list: they get a recording and
 * work out a window size for it.
 */
#include "replay/ReplayLaunch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/SafeFile.h"

extern char** environ;

namespace {

// Recordings are a few tens of kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// One waiter per playback started: it reaps the process and removes its folder. Waiters still
// running when the program ends are let go; the next start removes what they leave.
struct Waiters {
  std::mutex lock;
  std::vector<std::thread> threads;
  ~Waiters() {
    // Destroying a thread that is still joinable ends the program through std::terminate, so each
    // one is detached first.
    for (std::thread& t : threads)
      if (t.joinable()) t.detach();
  }
};

Waiters& Playbacks() {
  static Waiters w;
  return w;
}

void RemoveFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void WaitThenRemove(pid_t pid, std::filesystem::path dir) {
  int status = 0;
  // A signal can interrupt waitpid while the child still runs; without the retry its folder would
  // be deleted under it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  RemoveFolder(dir);
}

}  // namespace

// What mkdtemp makes of our pattern: the prefix and six letters or digits.
bool ReplayLaunch::IsFolderName(const std::string& name) {
  const std::string prefix = ReplayLaunch::kFolderPrefix;
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::optional<DigRecording> ReplayLaunch::Read(const std::string& file, std::string* error) {
  if (file.empty()) return DigRecording::Load(error);
  const auto text = engine::SafeFile::ReadWhole(file, kMaxFileBytes, error);
  if (!text) return std::nullopt;
  auto r = DigRecording::FromJson(*text, error);
  // The old message is read to build the new one, so a caller that names a file must pass a
  // non-null error.
  if (!r) *error = file + ": not a dig recording (" + *error + ")";
  return r;
}

void ReplayLaunch::WindowFor(const DigRecording& recording, int& width, int& height) {
  width = 540;
  // A 1080 by 1920 recording gives 540 * 1920 / 1080 = 960. The floor of 1 keeps a zero width from
  // dividing by zero.
  height = static_cast<int>(std::lround(540.0 * recording.screen_h / std::max(1, recording.screen_w)));
}

bool ReplayLaunch::Spawn(const DigRecording& recording, bool headless, const std::string& program) {
  std::string dir = (std::filesystem::temp_directory_path() / "delvora-replay-XXXXXX").string();
  // mkdtemp replaces the six X's inside this buffer, so from here on dir holds the real folder
  // name.
  if (::mkdtemp(dir.data()) == nullptr) {
    engine::Log::Error("watch again: no temp folder: {}", std::strerror(errno));
    return false;
  }
  const std::string file = dir + "/dig.json";
  if (std::string e; !engine::SafeFile::WriteWhole(file, recording.ToJson(), &e)) {
    engine::Log::Error("watch again: {}", e);
    RemoveFolder(dir);
    return false;
  }
  std::string exe = program;
  if (exe.empty()) {
    char self[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
      engine::Log::Error("watch again: cannot find this program: {}", std::strerror(errno));
      RemoveFolder(dir);
      return false;
    }
    exe = self;
  }
  std::vector<std::string> args = {exe, "--replay-file", file, "--data-dir", dir};
  if (headless) args.push_back("--headless");
  std::vector<char*> argv;
  // argv borrows pointers into args, so args must be complete by now and outlive the spawn call.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns its error code, hence rc and not errno in the message.
  if (rc != 0) {
    engine::Log::Error("watch again: cannot start {}: {}", exe, std::strerror(rc));
    RemoveFolder(dir);
    return false;
  }
  {
    Waiters& w = Playbacks();
    std::lock_guard guard(w.lock);
    // From here the waiter owns the folder; the failure paths above had to remove it themselves.
    w.threads.emplace_back(WaitThenRemove, pid, std::filesystem::path(dir));
  }
  engine::Log::Info("watch again: playing the last dig in process {} ({})", pid, dir);
  return true;
}

void ReplayLaunch::WaitForPlaybacks() {
  std::vector<std::thread> threads;
  {
    Waiters& w = Playbacks();
    std::lock_guard guard(w.lock);
    // Taking the list out under the lock lets the joins run without it, so a Spawn on another
    // thread is not held up. Playbacks added after the swap are not waited for.
    threads.swap(w.threads);
  }
  for (std::thread& t : threads) t.join();
}
