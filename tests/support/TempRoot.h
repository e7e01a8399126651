/*
 * Gives a test a private folder, points TMPDIR at its tmp subfolder, and on destruction restores
 * the variable and deletes the folder.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace support {

// A folder of the test's own, set as the temp dir (TMPDIR) while it lives.
class TempRoot {
 public:
  // The path is computed before TMPDIR changes, so it lies in the outer temp dir; leftovers under
  // the same process id are cleared first.
  TempRoot()
      : dir_(std::filesystem::temp_directory_path() / ("delvora-launch-test-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "tmp");
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  ~TempRoot() {
    if (old_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", old_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path tmp() const { return dir_ / "tmp"; }

 private:
  std::filesystem::path dir_;
  std::string old_;
};

}  // namespace support
