#pragma once
// Whole-file reads for the loaders and atomic writes for the writers of the index
// and morphology files. A written file appears complete or not at all: the bytes
// go to "path.tmp" first, which is then renamed over path.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zelmar {

// Reads the rest of an open file from its current position. False (errno as the
// system left it) when a read fails.
bool ReadRestOfFile(std::FILE* file, std::string* bytes);

// Reads a whole file. False when it cannot be opened or read (errno kept).
bool ReadWholeFile(const char* path, std::string* bytes);

// Length of an open file in bytes, or -1 (errno kept). The position is left at 0.
long FileLength(std::FILE* file);

// Opens a file of kRecordSize-byte records and hands each, in file order, to
// check(const uint8_t* record), which returns false to refuse it. The open file,
// its position unspecified, and its record count in *count; null with errno as the
// system left it when the file cannot be opened or read, null with errno 0 when its
// length is no multiple of kRecordSize, it holds more than INT32_MAX records, or
// check refuses a record.
template <std::size_t kRecordSize, typename Check>
std::FILE* OpenCheckedRecords(const char* path, Check check, int32_t* count) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  const long length = FileLength(file);
  constexpr long kSize = static_cast<long>(kRecordSize);
  bool ok = length >= 0 && length % kSize == 0 && length / kSize <= INT32_MAX;
  if (length >= 0 && !ok) errno = 0;
  if (ok) {
    uint8_t buffer[kRecordSize * 1024];
    std::size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      for (std::size_t at = 0; ok && at + kRecordSize <= got; at += kRecordSize) ok = check(buffer + at);
      if (!ok) errno = 0;
    }
    if (ok && std::ferror(file) != 0) ok = false;
  }
  if (!ok) {
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    return nullptr;
  }
  *count = static_cast<int32_t>(length / kSize);
  return file;
}

// Writes bytes to path through a temporary file and a rename. False with
// "path: reason" in *error.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Sets *error (when given) and returns false: the writers' failure result.
bool FormatError(std::string* error, std::string text);

}  // namespace zelmar
