/*
 * Opens files under a size bound and reads them by offset, leaving the reason for a failure in
 * errno. The descriptor opening makes the checks and the stream opening wraps its result, so both
 * refuse the same files. ReadAt neither uses nor moves the descriptor's file position.
 */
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

int OpenDatabaseDescriptor(const char* path, std::uint64_t maxBytes, std::int64_t* length) {
  struct stat st;
  const int fd = OpenRegularFileDescriptor(path, &st);
  if (fd < 0) return -1;
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    errno = EFBIG;
    return -1;
  }
  // Reached only once the size has passed, so a refused file leaves *length as it was.
  if (length != nullptr) *length = static_cast<std::int64_t>(st.st_size);
  return fd;
}

std::FILE* OpenDatabaseFile(const char* path, std::uint64_t maxBytes, std::int64_t* length) {
  const int fd = OpenDatabaseDescriptor(path, maxBytes, length);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    // close may overwrite errno, so fdopen's reason is kept across it.
    const int reason = errno;
    ::close(fd);
    errno = reason;
  }
  return file;
}

long long ReadAt(int fd, void* to, std::size_t count, std::int64_t offset) {
  auto* bytes = static_cast<unsigned char*>(to);
  std::size_t done = 0;
  while (done < count) {
    // A read may stop short: after 100 of 300 bytes, the next call asks for 200 at offset + 100.
    const ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // the file ends here
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace zelmar
