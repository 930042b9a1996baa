#pragma once
// Whole-file reads for the loaders of the database files, and the failure result
// of their format encoders. Writing a file is engine/base/atomic_file.h's.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/database_file.h"
#include "engine/base/uninitialised_allocator.h"

namespace zelmar {

// The bytes of a file read whole, not cleared before the read fills them.
using FileBytes = UninitialisedVector<char>;

// Reads the rest of an open file from its current position. False (errno as the
// system left it) when a read fails.
bool ReadRestOfFile(std::FILE* file, std::string* bytes);

// Reads a descriptor from offset 0 to its end, length being the length it was
// measured at: as ReadRestOfFile, but one call into the system when the file is
// as measured (a byte more is asked for, which a file that grew gives).
bool ReadDescriptorBytes(int fd, int64_t length, FileBytes* bytes);

// Reads a whole database file of at most maxBytes. False when it cannot be opened
// or read (errno kept).
bool ReadWholeFile(const char* path, uint64_t maxBytes, FileBytes* bytes);

// The bytes of a record file, not cleared before the read fills them.
using RecordBytes = UninitialisedVector<uint8_t>;

// Reads a whole database file of records of recordSize bytes, at most maxBytes.
// False when it cannot be opened or read (errno kept), or with errno 0 when its
// length is no multiple of recordSize or it holds more than INT32_MAX records.
bool ReadRecordFile(const char* path, size_t recordSize, uint64_t maxBytes, RecordBytes* bytes);

// Sets *error (when given) and returns false: the writers' failure result.
bool FormatError(std::string* error, std::string text);

}  // namespace zelmar
