/*
 * Holds an exclusive flock through an open descriptor kept in fd_, where -1 means no lock. Acquire
 * makes non-blocking attempts until one succeeds or its deadline passes, and stores the descriptor
 * only on success. Moving passes the descriptor on, so one object at a time releases it.
 */
#include "engine/base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace zelmar {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is given up first; overwriting fd_ would leak its descriptor.
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Status FileLock::Acquire(const std::string& path, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds retry) {
  // Any earlier lock is gone even when this call then fails.
  Release();
  // Never blocking on open: a FIFO in the lock file's place is refused below.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a lock needs no write access
  if (fd < 0) return Status::IoError(path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::IoError(path + ": not a regular file");
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Status::OK();
    }
    const int e = errno;
    const auto now = std::chrono::steady_clock::now();
    if (e == EINTR) continue;
    // The deadline is tested after an attempt, so a timeout of zero still tries once.
    if (e != EWOULDBLOCK || now >= deadline) {
      ::close(fd);
      if (e == EWOULDBLOCK) return Status::Busy(path + ": locked by another program");
      return Status::IoError(path + ": " + std::strerror(e));
    }
    // With 20 ms left and a retry of 50 ms this sleeps about 20 ms, then tries again.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(retry, deadline - now));
  }
}

void FileLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace zelmar
