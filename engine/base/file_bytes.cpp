#include "engine/base/file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zelmar {

bool FormatError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

bool ReadRestOfFile(std::FILE* file, std::string* bytes) {
  bytes->clear();
  // The rest as long as the file says it is goes straight into its place, in one
  // allocation: growing the string as it is read would copy it and take fresh
  // memory for each larger copy. A byte more is asked for, which a file that grew
  // gives; then the rest follows as it comes.
  struct stat st {};
  const long at = std::ftell(file);
  size_t expected = 0;
  if (at >= 0 && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at) {
    expected = static_cast<size_t>(st.st_size - at);
  }
  if (expected > 0) {
    bytes->resize(expected + 1);
    const size_t got = std::fread(bytes->data(), 1, expected + 1, file);
    bytes->resize(got);
    if (got <= expected) return std::ferror(file) == 0;
  }
  char buffer[1 << 12];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes->append(buffer, got);
    if (got < sizeof buffer) return std::ferror(file) == 0;
  }
}

bool ReadDescriptorBytes(int fd, int64_t length, FileBytes* bytes) {
  const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  // The whole length and a byte more in one read into room that is not cleared
  // first: a read that stops short at the measured length has met the end (a
  // file that grew fills the byte). Otherwise the reads go on to the end.
  bytes->resize(size + 1);
  size_t got = 0;
  for (;;) {
    const size_t want = bytes->size() - got;
    const ssize_t n = ::pread(fd, bytes->data() + got, want, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes->clear();
      return false;
    }
    got += static_cast<size_t>(n);
    if (n == 0 || (static_cast<size_t>(n) < want && got == size)) break;
    if (got == bytes->size()) bytes->resize(got + (size_t{1} << 12));
  }
  bytes->resize(got);
  return true;
}

bool ReadWholeFile(const char* path, uint64_t maxBytes, FileBytes* bytes) {
  bytes->clear();
  int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path, maxBytes, &length);
  if (fd < 0) return false;
  bool ok = ReadDescriptorBytes(fd, length, bytes);
  if (ok && bytes->size() > maxBytes) {
    ok = false;  // it grew while it was read
    errno = EFBIG;
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

bool ReadRecordFile(const char* path, size_t recordSize, uint64_t maxBytes, RecordBytes* bytes) {
  bytes->clear();
  int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path, maxBytes, &length);
  if (fd < 0) return false;
  bool ok = true;
  if (length % static_cast<int64_t>(recordSize) != 0 || length / static_cast<int64_t>(recordSize) > INT32_MAX) {
    ok = false;
    errno = 0;
  }
  if (ok) {
    bytes->resize(static_cast<size_t>(length));
    // A file that shrank since its length was taken is cut short: bad contents.
    const long long got = ReadAt(fd, bytes->data(), bytes->size(), 0);
    if (got != static_cast<long long>(bytes->size())) {
      ok = false;
      if (got >= 0) errno = 0;
    }
  }
  const int reason = errno;
  ::close(fd);
  errno = reason;
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace zelmar
