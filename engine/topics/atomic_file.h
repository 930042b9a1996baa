#pragma once
// Replacing a file's contents so that a crash or a full disk never leaves it half
// written: the new contents go to a temporary file beside it (its name followed
// by ".tmp"), are flushed to the disk and then renamed over the old file. Until
// the rename the old file is untouched; after it the new one is complete.
// Callers that may race with another process hold a lock around it.
#include <cstdio>
#include <functional>
#include <string>

namespace zelmar {

// New contents of one file, written and flushed beside it, waiting to be put in
// place; dropped (the temporary file removed) unless committed.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Drop(); }

  // Writes the new contents of path through write (false: the write failed).
  // False, with a message naming the file, when anything fails.
  bool Write(const std::string& path, const std::function<bool(std::FILE*)>& write,
             std::string* error);
  // Renames the new contents over path.
  bool Commit(std::string* error);
  void Drop();

 private:
  std::string path_;
  std::string temp_;
};

// Makes the renames and removals done in path's folder durable, so that after a
// power loss they are there in the order they were made.
void SyncFolderOf(const std::string& path);

// Write and Commit in one.
bool ReplaceFileContents(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         std::string* error);

}  // namespace zelmar
