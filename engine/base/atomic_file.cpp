#include "engine/base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zelmar {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A failed write that left errno 0 (a short fwrite on some systems) is an I/O
// error, not damaged contents.
Status Failed(const std::string& file, int error) { return Status::FromErrno(file, error != 0 ? error : EIO); }

void Step(FileStepHook afterStep) {
  if (afterStep != nullptr) afterStep();
}

}  // namespace

Status ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                   FileStepHook afterStep) {
  const std::string temp = path + ".tmp";
  // A fresh file: whatever lies under the temporary name (a leftover, or a FIFO
  // that would block the open) is not written through.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(temp, errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Failed(temp, e);
  }
  errno = 0;
  bool ok = write(file);
  ok = ok && std::fflush(file) == 0 && !std::ferror(file);
  ok = ok && ::fsync(::fileno(file)) == 0;
  int e = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Failed(path, e);
  }
  Step(afterStep);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    e = errno;
    ::unlink(temp.c_str());
    return Failed(path, e);
  }
  Step(afterStep);
  SyncFolderOf(path);
  return Status::OK();
}

Status ReplaceFile(const std::string& path, std::string_view bytes, FileStepHook afterStep) {
  return ReplaceFile(
      path,
      [bytes](std::FILE* file) {
        // An empty view may have no data pointer, which fwrite must not be given.
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      },
      afterStep);
}

void SyncFolderOf(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace zelmar
