#include "engine/base/database_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelmar {
const char* FileErrorText(int error) {
  if (error == 0) return "Invalid file contents";
  if (error == kErrorNotRegularFile) return "Not a regular file";
  return std::strerror(error);
}

std::FILE* OpenDatabaseFile(const char* path, std::uint64_t maxBytes, std::int64_t* length) {
  struct stat st;
  const int fd = OpenRegularFileDescriptor(path, &st);
  if (fd < 0) return nullptr;
  std::FILE* file = static_cast<std::uint64_t>(st.st_size) <= maxBytes ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    const int reason = static_cast<std::uint64_t>(st.st_size) > maxBytes ? EFBIG : errno;
    ::close(fd);
    errno = reason;
    return nullptr;
  }
  if (length != nullptr) *length = static_cast<std::int64_t>(st.st_size);
  return file;
}

}  // namespace zelmar
