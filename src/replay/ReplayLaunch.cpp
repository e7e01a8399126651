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

#include "desktop/DataDirLock.h"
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
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  RemoveFolder(dir);
}

// What mkdtemp makes of our pattern: the prefix and six letters or digits.
bool OurFolderName(const std::string& name) {
  const std::string prefix = ReplayLaunch::kFolderPrefix;
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::optional<DigRecording> ReplayLaunch::Read(const std::string& file, std::string* error) {
  if (file.empty()) return DigRecording::Load(error);
  const auto text = engine::SafeFile::ReadWhole(file, kMaxFileBytes, error);
  if (!text) return std::nullopt;
  auto r = DigRecording::FromJson(*text, error);
  if (!r) *error = file + ": not a dig recording (" + *error + ")";
  return r;
}

void ReplayLaunch::WindowFor(const DigRecording& recording, int& width, int& height) {
  width = 540;
  height = static_cast<int>(std::lround(540.0 * recording.screen_h / std::max(1, recording.screen_w)));
}

bool ReplayLaunch::Spawn(const DigRecording& recording, bool headless, const std::string& program) {
  std::string dir = (std::filesystem::temp_directory_path() / "delvora-replay-XXXXXX").string();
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
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    engine::Log::Error("watch again: cannot start {}: {}", exe, std::strerror(rc));
    RemoveFolder(dir);
    return false;
  }
  {
    Waiters& w = Playbacks();
    std::lock_guard guard(w.lock);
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
    threads.swap(w.threads);
  }
  for (std::thread& t : threads) t.join();
}

int ReplayLaunch::RemoveStale(const std::filesystem::path& temp_dir, std::chrono::seconds min_age) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& e : fs::directory_iterator(temp_dir, ec)) {
    const fs::path& dir = e.path();
    // A link is never followed: only real folders of ours, made by this user.
    if (!OurFolderName(dir.filename().string()) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    const auto written = fs::last_write_time(dir, ec);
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
