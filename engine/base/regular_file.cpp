/*
 * Opens and reads regular files, turning errno values into a Status whose message starts with the
 * path. ReadRegularFile opens through OpenRegularFile and passes its failure on unchanged. The
 * size bound is tested twice, on the reported size before reading and on the bytes gathered
 * afterwards.
 */
#include "engine/base/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/base/regular_file_open.h"

namespace zelmar {

std::FILE* OpenRegularFile(const std::string& path, Status* status) {
  struct stat st {};
  const int fd = OpenRegularFileDescriptor(path.c_str(), &st);
  if (fd < 0) {
    // Saved at once, since building the message may change errno.
    const int e = errno;
    if (e == EISDIR || e == kErrorNotRegularFile) {
      *status = Status::Corruption(path + (e == EISDIR ? ": a folder, not a file" : ": not a regular file"));
    } else {
      const std::string message = path + ": " + std::strerror(e);
      *status = e == ENOENT ? Status::NotFound(message) : Status::IoError(message);
    }
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    *status = Status::IoError(path + ": " + std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  *status = Status::OK();
  return f;
}

Status ReadRegularFile(const std::string& path, size_t maxBytes, std::string* contents) {
  contents->clear();
  Status opened;
  std::FILE* f = OpenRegularFile(path, &opened);
  if (f == nullptr) return opened;
  const std::string tooLong =
      path + ": longer than " + std::to_string(maxBytes) + " bytes, which it cannot be";
  struct stat st {};
  // A file already too long is refused before any of it is read.
  if (::fstat(::fileno(f), &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    std::fclose(f);
    return Status::Corruption(tooLong);
  }
  char buffer[4096];
  size_t n;
  // Cleared so that a stale value is not reported; if a failed read sets none, EIO stands in
  // below.
  errno = 0;
  // Stops soon after the bound is passed: with maxBytes 5000, a growing file is dropped at 8192
  // bytes gathered.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && contents->size() <= maxBytes)
    contents->append(buffer, n);
  if (contents->size() > maxBytes) {  // grown since the look at its size
    std::fclose(f);
    return Status::Corruption(tooLong);
  }
  Status read;
  // fread returns 0 at the end and on an error alike; ferror tells them apart. Bytes read before
  // an error stay in *contents.
  if (std::ferror(f)) read = Status::IoError(path + ": " + std::strerror(errno != 0 ? errno : EIO));
  std::fclose(f);
  return read;
}

}  // namespace zelmar
