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
  }
  // O_NONBLOCK stays set: reads of a regular file never wait on it, and clearing it
  // would cost two calls into the system per file.
  if (reason != 0) {
    ::close(fd);
    errno = reason;
    return -1;
  }
  return fd;
}

}  // namespace zelmar
