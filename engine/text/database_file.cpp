/*
 * Opens database files as stdio streams, gives the wording for their errors, and remembers the
 * name of one file to blame. A refused open returns null with the reason in errno, which
 * FileErrorText can put into words.
 */
#include "engine/text/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelmar {
namespace {

// The pointer is kept, not the text, so the name passed in must stay alive until the blame is
// cleared or replaced.
const char* blamed = nullptr;

}  // namespace

void BlameDatabaseFile(const char* name) { blamed = name; }
const char* BlamedDatabaseFile() { return blamed; }
void ClearBlame() { blamed = nullptr; }

const char* FileErrorText(int error) {
  if (error == 0) return "Invalid file contents";
  if (error == kErrorNotRegularFile) return "Not a regular file";
  return std::strerror(error);
}

std::FILE* OpenDatabaseFile(const char* path, std::uint64_t maxBytes, std::int64_t* length) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  int reason = 0;
  if (::fstat(fd, &st) != 0) {
    reason = errno;
  } else if (S_ISDIR(st.st_mode)) {
    reason = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    reason = kErrorNotRegularFile;
  } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    reason = EFBIG;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted for the open alone, so it is cleared before stdio takes the
    // descriptor.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) reason = errno;
  }
  std::FILE* file = reason == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    // With no reason set so far, fdopen itself failed; its errno must be saved before close can
    // change it.
    if (reason == 0) reason = errno;
    ::close(fd);
    errno = reason;
    return nullptr;
  }
  if (length != nullptr) *length = static_cast<std::int64_t>(st.st_size);
  return file;
}

}  // namespace zelmar
