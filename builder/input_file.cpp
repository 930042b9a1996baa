#include "builder/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/regular_file_open.h"

namespace zelmar::builder {

bool ReadInputFile(const std::string& path, std::uint64_t limit, std::string* bytes, std::string* error) {
  struct stat st {};
  const int fd = OpenRegularFileDescriptor(path.c_str(), &st);
  if (fd < 0) {
    if (errno == EISDIR || errno == kErrorNotRegularFile) {
      *error = path + ": not a regular file";
    } else {
      *error = path + ": cannot open the file (" + std::strerror(errno) + ")";
    }
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    *error = path + ": " + std::to_string(st.st_size) + " bytes, more than such a file can be (" +
             std::to_string(limit) + ")";
    return false;
  }
  bytes->assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  while (have < bytes->size()) {
    const ssize_t got = ::read(fd, bytes->data() + have, bytes->size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = path + ": read error (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (got == 0) break;  // shrunk meanwhile: what is there
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes->resize(have);
  return true;
}

}  // namespace zelmar::builder
