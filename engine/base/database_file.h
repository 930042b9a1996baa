#pragma once
// Opening a database file: the one way every loader of the data directory opens
// its file, so that a FIFO, a device, a directory or a file larger than its format
// can hold is refused before anything reads from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/base/regular_file_open.h"

namespace zelmar {

// The reason for an errno that a loader left: the system's text, "Not a regular
// file" for kErrorNotRegularFile, "Invalid file contents" for 0 (the contents,
// not the system, failed).
const char* FileErrorText(int error);

// Opens a database file for reading: the one way every loader opens its file.
// Only a regular file is opened (the open itself does not wait on a FIFO), and
// only one of at most maxBytes, the most its format can hold, so that no reader
// allocates by a length the format cannot have. Null with errno set: EISDIR,
// kErrorNotRegularFile, EFBIG, or the system's. *length (when given) gets the
// file's length; the position is 0.
std::FILE* OpenDatabaseFile(const char* path, std::uint64_t maxBytes, std::int64_t* length = nullptr);

// As OpenDatabaseFile, a descriptor instead of a stream (-1 with errno set): for
// the loaders that read by offset only, so that no stream is set up for them.
int OpenDatabaseDescriptor(const char* path, std::uint64_t maxBytes, std::int64_t* length = nullptr);

// Reads count bytes at offset into to, as many calls as it takes: the bytes read
// (fewer when the file ends first), or -1 with errno set when a read fails.
long long ReadAt(int fd, void* to, std::size_t count, std::int64_t offset);

// A loader that finds its file at odds with a partner file opened before it, and
// judges the partner to be the damaged one, names the partner in the blame of
// the object it loads into; the opening then reports that name instead of its
// own. When the two cannot be told apart, the loader names the partner as the
// other file that may be at fault; the opening then names both. The opening
// clears the blame before each file.
struct FileBlame {
  const char* file = nullptr;   // the partner at fault, or null
  const char* other = nullptr;  // the partner that may be at fault too, or null

  void Blame(const char* name) { file = name; }
  void BlameEither(const char* partner) { other = partner; }
  void Clear() { *this = FileBlame(); }
};

}  // namespace zelmar
