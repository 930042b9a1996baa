#pragma once
// One build at a time per output folder: an exclusive flock on a lock file beside
// the folder, held for the whole build. The file is removed when the build ends;
// a lock taken on a file that another build removed meanwhile is dropped and
// taken again on the new file, so that two builds never both hold one. A build
// that dies leaves the file behind, without the lock, for the next to take.
#include <string>

#include "engine/base/status.h"

namespace zelmar::builder {

class BuildLock {
 public:
  BuildLock() = default;
  ~BuildLock() { Release(); }
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

  // Takes the lock on path without waiting. Busy, naming what the lock guards,
  // when another build holds it; an I/O error naming the file when it cannot be
  // opened or locked.
  Status Acquire(const std::string& path, const std::string& guarded);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace zelmar::builder
