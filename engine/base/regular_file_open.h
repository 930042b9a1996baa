#pragma once
// Opening a file for reading only when it is a regular file: the one primitive
// under the database loaders, the manifest check, the topic files and the
// builder's inputs. The open itself never waits (O_NONBLOCK, so a FIFO in the
// file's place does not block for a writer); fstat then refuses anything but a
// regular file. The flag is left on the file that remains: it changes nothing for
// the reads of a regular file.
#include <sys/stat.h>

namespace zelmar {

// errno of a path that names no regular file (a FIFO, a device, a socket): such a
// file could block a reader or never end. A directory gives EISDIR.
inline constexpr int kErrorNotRegularFile = 0x4000;

// A read-only descriptor (O_NONBLOCK) of the regular file at path, with *st filled; or -1
// with errno set: the open's own error (ENOENT, ELOOP, ...), EISDIR for a
// directory, kErrorNotRegularFile for anything else that is not a regular file.
int OpenRegularFileDescriptor(const char* path, struct stat* st);

}  // namespace zelmar
