#include "builder/build_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelmar::builder {

Status BuildLock::Acquire(const std::string& path, const std::string& guarded) {
  Release();
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Status::IoError(path + ": " + std::strerror(errno));
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return Status::IoError(path + ": not a lock file (a regular file is expected)");
    }
    int locked;
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) {
        return Status::Busy(guarded + ": another zelmar-build is writing this folder (it holds " + path + ")");
      }
      return Status::IoError(path + ": " + std::strerror(e));
    }
    // The build that held the file may have removed it between our open and our
    // lock: then the lock is on a file nobody else will find.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      fd_ = fd;
      path_ = path;
      return Status::OK();
    }
    ::close(fd);
  }
}

void BuildLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());  // while still held: a waiting build then retries on a new file
  ::close(fd_);
  fd_ = -1;
}

}  // namespace zelmar::builder
