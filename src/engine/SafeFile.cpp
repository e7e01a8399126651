/*
 * Output collects in a temp file beside the target until Commit renames it into place, and the
 * static read helpers open, check and read a file in one go. The constructor opens the temp file,
 * Write appends to it, and Commit syncs, closes and renames in that order. These steps share fd_,
 * temp_ and error_: the first error sticks, makes ok() false and leads Commit to Abort, which the
 * destructor also runs.
 */
#include "engine/SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace engine {
namespace {

// Eight random bytes become 16 hex digits: bytes 0a, ff, ... give "0aff...". If the system call
// fails or falls short, std::random_device fills all eight anew.
std::string RandomSuffix() {
  unsigned char bytes[8] = {};
#ifdef __EMSCRIPTEN__
  // The browser build's libc has getentropy only (the browser's own random source).
  const bool got = ::getentropy(bytes, sizeof bytes) == 0;
#else
  const bool got = ::getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
#endif
  if (!got) {
    std::random_device rd;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
  }
  // Each snprintf writes two digits and a NUL that the next one overwrites; the last NUL takes the
  // extra 17th byte.
  char out[2 * sizeof bytes + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
  return out;
}

// Makes the rename itself durable. Errors go unreported, as the target has already been replaced
// by then.
void SyncFolder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

SafeFile::SafeFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path dir = target_.parent_path();
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    std::string name = target_.filename().string();
    // "save.json" becomes ".save.json.tmp-" plus the random digits, in the target's own folder
    // because rename cannot cross file systems.
    name.insert(name.begin(), '.');
    name += ".tmp-";
    name += RandomSuffix();
    temp_ = dir / name;
    // The mode stays with the file through the rename, so the target ends up accessible to its
    // owner only, whatever mode it had before.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name clash is worth another random name; any other error would just repeat.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    Fail("cannot create a temp file in " + (dir.empty() ? std::string(".") : dir.string()), errno);
    // After a clash temp_ names somebody else's file, which Abort would otherwise unlink.
    temp_.clear();
  }
}

SafeFile::~SafeFile() { Abort(); }

void SafeFile::Fail(const std::string& what, int err) {
  if (error_.empty()) error_ = what + ": " + std::strerror(err);
}

// Can run repeatedly: each step resets its member, so after a successful Commit the destructor
// finds nothing to close or unlink.
void SafeFile::Abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool SafeFile::Write(const void* data, size_t n) {
  if (!ok()) return false;
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      Fail("cannot write " + target_.string(), w < 0 ? errno : ENOSPC);
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Syncing comes before the rename, or a crash could leave the target's name on a file whose data
// never reached the disk. An object commits once: fd_ is -1 afterwards, so ok() is false.
bool SafeFile::Commit() {
  if (!ok()) {
    Abort();
    return false;
  }
  if (::fsync(fd_) != 0) Fail("cannot sync " + target_.string(), errno);
  // On some file systems a full disk shows only at close.
  const int closed = ::close(fd_);
  const int close_errno = errno;
  // Reset even when close failed, since the number may already belong to another file and Abort
  // must not close it again.
  fd_ = -1;
  if (closed != 0) Fail("cannot write " + target_.string(), close_errno);
  if (error_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0)
    Fail("cannot put " + target_.string() + " in place", errno);
  if (!error_.empty()) {
    Abort();
    return false;
  }
  temp_.clear();
  SyncFolder(target_.parent_path());
  return true;
}

bool SafeFile::WriteWhole(const std::filesystem::path& target, std::string_view data, std::string* error) {
  SafeFile f(target);
  const bool done = f.Write(data) && f.Commit();
  if (!done && error) *error = f.error();
  return done;
}

int SafeFile::OpenForReading(const std::filesystem::path& file, uintmax_t max_bytes, uintmax_t* size,
                             std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = file.string() + ": " + why;
    return -1;
  };
  // Non-blocking, so that a FIFO put at the name cannot hold up the caller.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat st {};
  // Checks the open descriptor, not the path, so the file examined is the one that gets read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse("not a regular file");
  }
  if (static_cast<uintmax_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return refuse("too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(max_bytes) + ")");
  }
  // Regular files ignore O_NONBLOCK, but reads should block normally from here on.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = static_cast<uintmax_t>(st.st_size);
  return fd;
}

bool SafeFile::ReadFully(int fd, void* data, size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

std::optional<std::string> SafeFile::ReadWhole(const std::filesystem::path& file, uintmax_t max_bytes,
                                               std::string* error) {
  uintmax_t size = 0;
  const int fd = OpenForReading(file, max_bytes, &size, error);
  if (fd < 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  const bool read = ReadFully(fd, text.data(), text.size());
  char extra = 0;
  // A file that grew after fstat is read only up to its size then: not worth a retry.
  const bool more = read && ::read(fd, &extra, 1) > 0;
  ::close(fd);
  // The length must match the size taken at opening: for a size of 10, a file now holding 9 bytes
  // fails ReadFully and one holding 11 sets more.
  if (!read || more) {
    if (error) *error = file.string() + ": cannot be read whole";
    return std::nullopt;
  }
  return text;
}

}  // namespace engine
