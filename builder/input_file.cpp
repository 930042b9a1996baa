/*
 * Checks the opened file's size against the caller's limit before allocating, then reads until the
 * buffer is full or the file ends.
 */
#include "builder/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/regular_file_open.h"

namespace zelmar::builder {

Status ReadInputFile(const std::string& path, std::uint64_t limit, std::string* bytes) {
  struct stat st {};
  const int fd = OpenRegularFileDescriptor(path.c_str(), &st);
  if (fd < 0) {
    // Saved first, since building the messages below may change errno.
    const int e = errno;
    if (e == EISDIR || e == kErrorNotRegularFile) return Status::InvalidArgument(path + ": not a regular file");
    const std::string message = path + ": cannot open the file (" + std::strerror(e) + ")";
    return e == ENOENT ? Status::NotFound(message) : Status::IoError(message);
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return Status::InvalidArgument(path + ": " + std::to_string(st.st_size) +
                                   " bytes, more than such a file can be (" + std::to_string(limit) + ")");
  }
  bytes->assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  while (have < bytes->size()) {
    // A read may return less than asked: with 10 bytes wanted and 4 got, the next pass asks for 6
    // at offset 4.
    const ssize_t got = ::read(fd, bytes->data() + have, bytes->size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Built before the close, which may overwrite errno.
      const Status failed = Status::IoError(path + ": read error (" + std::strerror(errno) + ")");
      ::close(fd);
      return failed;
    }
    if (got == 0) break;  // shrunk meanwhile: what is there
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Cuts the zero bytes left over when the file ended early.
  bytes->resize(have);
  return Status::OK();
}

}  // namespace zelmar::builder
