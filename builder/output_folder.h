#pragma once
// The database is built in a fresh folder beside its final place and moved there
// only when every file is complete, so that a failed build leaves no half database
// and an existing one untouched.
#include <string>

namespace zelmar::builder {

class StagingFolder {
 public:
  StagingFolder() = default;
  ~StagingFolder();  // removes the folder unless it was committed
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Creates the folder beside target (creating target's parent when missing).
  bool Create(const std::string& target, std::string* error);
  const std::string& path() const { return path_; }

  // Puts the built folder in target's place. An existing target is replaced; its
  // DATA folder (the user's topics) is moved into the new database first.
  bool Commit(std::string* error);

 private:
  std::string target_;
  std::string path_;
  bool committed_ = false;
};

}  // namespace zelmar::builder
