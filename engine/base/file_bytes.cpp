#include "engine/base/file_bytes.h"

#include <sys/stat.h>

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

bool ReadWholeFile(const char* path, uint64_t maxBytes, std::string* bytes) {
  bytes->clear();
  int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, maxBytes, &length);
  if (file == nullptr) return false;
  bytes->reserve(static_cast<size_t>(length));
  bool ok = ReadRestOfFile(file, bytes);
  if (ok && bytes->size() > maxBytes) {
    ok = false;  // it grew while it was read
    errno = EFBIG;
  }
  const int error = errno;
  std::fclose(file);
  errno = error;
  return ok;
}

bool ReadRecordFile(const char* path, size_t recordSize, uint64_t maxBytes, RecordBytes* bytes) {
  bytes->clear();
  int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, maxBytes, &length);
  if (file == nullptr) return false;
  bool ok = true;
  if (length % static_cast<int64_t>(recordSize) != 0 || length / static_cast<int64_t>(recordSize) > INT32_MAX) {
    ok = false;
    errno = 0;
  }
  if (ok) {
    bytes->resize(static_cast<size_t>(length));
    // A file that shrank since its length was taken is cut short: bad contents.
    if (std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
      ok = false;
      if (std::ferror(file) == 0) errno = 0;
    }
  }
  const int reason = errno;
  std::fclose(file);
  errno = reason;
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace zelmar
