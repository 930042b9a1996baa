#pragma once
// An exclusive lock between processes, held on a lock file (flock). The lock
// file stays in place; only the lock on it comes and goes, so renaming other
// files of the folder never moves it.
#include <chrono>
#include <string>

#include "engine/base/status.h"

namespace zelmar {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock() { Release(); }

  // Locks path (created when missing), trying again every retry while another
  // process holds it, for at most timeout. Busy when the time has run out, an
  // I/O error when the file cannot be opened or locked; the message names it.
  Status Acquire(const std::string& path, std::chrono::milliseconds timeout,
                 std::chrono::milliseconds retry);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace zelmar
