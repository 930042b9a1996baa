#pragma once
// Opening the catalogue's files for reading: only regular files are opened. A
// FIFO, a device or a directory in a file's place would block the open or the
// read for ever, or read as something that is not the file; it is refused by
// name instead. The open never waits (O_NONBLOCK) and is checked with fstat.
#include <cstddef>
#include <cstdio>
#include <string>

namespace zelmar {

// The file at path opened for reading, or null with *error set to
// "path: reason" (errno is kept: ENOENT for a missing file).
std::FILE* OpenRegularFile(const std::string& path, std::string* error);

// The whole contents of the regular file at path, which may be at most maxBytes
// long (a huge or sparse file in its place is refused, not read into memory).
// False with *error set when it cannot be opened or read; *missing tells a file
// that is not there.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string* contents, bool* missing,
                     std::string* error);

}  // namespace zelmar
