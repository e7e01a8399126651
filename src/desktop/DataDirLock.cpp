/*
 * Holds an exclusive flock through one file descriptor: fd_ stays -1 until Acquire succeeds, a
 * move hands it on, and closing it drops the lock.
 */
#include "desktop/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataDirLock::DataDirLock(DataDirLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)), error_(std::move(o.error_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    // The exchange leaves -1 in the source, so its destructor does not close the descriptor this
    // object now owns.
    fd_ = std::exchange(o.fd_, -1);
    error_ = std::move(o.error_);
  }
  return *this;
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir) {
  // An object that already holds a lock keeps it; dir is not looked at then.
  if (fd_ >= 0) return Result::LOCKED;
  const std::string file = (dir / kFile).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock needs no write access: a lock file left in a dir made read-only still works.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = "cannot open the lock file " + file + ": " + std::strerror(errno);
    return Result::UNLOCKABLE;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may overwrite errno, so it is saved first for the test and the message.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      error_ = "another copy of Delvora is already running on " + dir.string();
      return Result::BUSY;
    }
    error_ = "cannot lock " + file + ": " + std::strerror(err);
    return Result::UNLOCKABLE;
  }
  fd_ = fd;
  error_.clear();
  return Result::LOCKED;
}

}  // namespace engine
