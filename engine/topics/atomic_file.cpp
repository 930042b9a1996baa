/*
 * Replaces a file by way of a temporary neighbour. Write fills and syncs path.tmp, then Commit
 * renames it over the target, or drops it when the rename fails. The target keeps its old contents
 * until that rename, which swaps them in one step.
 */
#include "engine/topics/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/topics/change_steps.h"

namespace zelmar {
namespace {

std::string FolderOf(const std::string& path) {
  // For example, "a" gives ".", "/a" gives "/" and "/d/a" gives "/d".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(const std::string& path, int error, std::string* message) {
  if (message) *message = path + ": " + std::strerror(error != 0 ? error : EIO);
  return false;
}

}  // namespace

bool PendingFile::Write(const std::string& path, const std::function<bool(std::FILE*)>& write,
                        std::string* error) {
  Drop();
  const std::string temp = path + ".tmp";
  // A fresh file: whatever lies under the temporary name (a leftover, or a FIFO
  // that would block the open) is not written through.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(temp, errno, error);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(temp, e, error);
  }
  // Cleared so that a callback returning false without setting errno is reported by Fail as EIO,
  // not as a stale earlier error.
  errno = 0;
  bool ok = write(f);
  ok = ok && std::fflush(f) == 0 && !std::ferror(f);
  ok = ok && ::fsync(::fileno(f)) == 0;
  int e = errno;
  // The stream is closed even after a failure, to release it; the close's own error counts only
  // when nothing failed before.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    std::remove(temp.c_str());
    return Fail(path, e, error);
  }
  path_ = path;
  temp_ = temp;
  ChangeStepDone();
  return true;
}

bool PendingFile::Commit(std::string* error) {
  if (temp_.empty()) return Fail(path_, EINVAL, error);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    // Saved first, because the removal in Drop may change errno.
    const int e = errno;
    Drop();
    return Fail(path_, e, error);
  }
  temp_.clear();
  ChangeStepDone();
  SyncFolderOf(path_);
  return true;
}

// Syncing the folder makes the rename itself durable; failure is ignored, since the new contents
// are already in place.
void SyncFolderOf(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void PendingFile::Drop() {
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

bool ReplaceFileContents(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         std::string* error) {
  PendingFile file;
  return file.Write(path, write, error) && file.Commit(error);
}

}  // namespace zelmar
