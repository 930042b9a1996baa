#include "engine/base/regular_file_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zelmar {

int OpenRegularFileDescriptor(const char* path, struct stat* st) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  int reason = 0;
  if (::fstat(fd, st) != 0) {
    reason = errno;
  } else if (S_ISDIR(st->st_mode)) {
    reason = EISDIR;
  } else if (!S_ISREG(st->st_mode)) {
    reason = kErrorNotRegularFile;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) reason = errno;
  }
  if (reason != 0) {
    ::close(fd);
    errno = reason;
    return -1;
  }
  return fd;
}

}  // namespace zelmar
