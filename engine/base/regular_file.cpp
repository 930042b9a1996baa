#include "engine/base/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/base/regular_file_open.h"

namespace zelmar {

std::FILE* OpenRegularFile(const std::string& path, std::string* error) {
  struct stat st {};
  const int fd = OpenRegularFileDescriptor(path.c_str(), &st);
  if (fd < 0) {
    const int e = errno;
    if (e == EISDIR || e == kErrorNotRegularFile) {
      if (error) *error = path + (e == EISDIR ? ": a folder, not a file" : ": not a regular file");
      errno = EINVAL;
    } else {
      if (error) *error = path + ": " + std::strerror(e);
      errno = e;
    }
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    if (error) *error = path + ": " + std::strerror(errno);
    ::close(fd);
  }
  return f;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string* contents, bool* missing,
                     std::string* error) {
  contents->clear();
  errno = 0;
  std::FILE* f = OpenRegularFile(path, error);
  *missing = f == nullptr && errno == ENOENT;
  if (f == nullptr) return false;
  const std::string tooLong =
      path + ": longer than " + std::to_string(maxBytes) + " bytes, which it cannot be";
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    if (error) *error = tooLong;
    std::fclose(f);
    return false;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && contents->size() <= maxBytes)
    contents->append(buffer, n);
  if (contents->size() > maxBytes) {  // grown since the look at its size
    if (error) *error = tooLong;
    std::fclose(f);
    return false;
  }
  const bool ok = !std::ferror(f);
  if (!ok && error) *error = path + ": " + std::strerror(errno != 0 ? errno : EIO);
  std::fclose(f);
  return ok;
}

}  // namespace zelmar
