#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A file replaced whole or not at all: written to a temp file beside the target, made with
// O_CREAT|O_EXCL|O_NOFOLLOW under a name nobody can guess (so a link planted there is never
// followed), synced, closed with its error checked, renamed over the target, and the folder
// synced. A write that is not committed removes its temp file; the target stays as it was.
class SafeFile {
 public:
  explicit SafeFile(std::filesystem::path target);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool ok() const { return fd_ >= 0 && error_.empty(); }
  bool Write(const void* data, size_t n);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // False (and error()) when any step failed; the target is then untouched.
  bool Commit();
  const std::string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

  static bool WriteWhole(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr);

  // Opens a regular file for reading without blocking on a FIFO or a device: none (and the
  // reason) for anything else or for a file of more than max_bytes. The caller closes the fd.
  static int OpenForReading(const std::filesystem::path& file, uintmax_t max_bytes, uintmax_t* size,
                            std::string* error = nullptr);
  // The whole of such a file.
  static std::optional<std::string> ReadWhole(const std::filesystem::path& file, uintmax_t max_bytes,
                                              std::string* error = nullptr);
  // Reads exactly n bytes (retrying short reads); false at the end of the file or on an error.
  static bool ReadFully(int fd, void* data, size_t n);

 private:
  void Fail(const std::string& what, int err);
  void Abort();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace engine
