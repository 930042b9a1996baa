#pragma once
// Opening the catalogue's files for reading: only regular files are opened. A
// FIFO, a device or a directory in a file's place would block the open or the
// read for ever, or read as something that is not the file; it is refused by
// name instead. The open never waits (O_NONBLOCK) and is checked with fstat.
#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/base/status.h"

namespace zelmar {

// The file at path opened for reading, or null with *status saying why as
// "path: reason": not found for a missing file, corruption for a folder or
// another kind of file in its place, else an I/O error.
std::FILE* OpenRegularFile(const std::string& path, Status* status);

// The whole contents of the regular file at path, which may be at most maxBytes
// long (a huge or sparse file in its place is refused as a corruption, not read
// into memory). Not found for a file that is not there; an I/O error for a
// failed read.
Status ReadRegularFile(const std::string& path, size_t maxBytes, std::string* contents);

}  // namespace zelmar
