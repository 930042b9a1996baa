#include "engine/topics/topics_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelmar {
namespace fs = std::filesystem;
namespace {

bool Writable(const fs::path& directory) { return ::access(directory.c_str(), W_OK | X_OK) == 0; }

// True when directory is a folder we may write, or is missing and its nearest
// existing ancestor is a folder we may write (so that it can be made), or when
// something that is not a folder stands in its own place: that is a fault of
// the data directory for the catalogue to report, not a reason to keep the
// topics elsewhere without a word.
bool CanWriteOrMake(fs::path directory) {
  std::error_code error;
  for (bool itself = true;; itself = false) {
    const fs::file_status status = fs::status(directory, error);
    if (itself && fs::exists(status) && !fs::is_directory(status)) return true;
    if (fs::exists(status)) return fs::is_directory(status) && Writable(directory);
    if (!directory.has_relative_path() || directory.parent_path() == directory) return false;
    directory = directory.parent_path();
    if (directory.empty()) directory = ".";
  }
}

}  // namespace

std::string UserTopicsDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "zelmar" / "DATA").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "share" / "zelmar" / "DATA").string();
  return {};
}

std::string TopicsDirectoryFor(const std::string& directory) {
  if (CanWriteOrMake(directory.empty() ? fs::path(".") : fs::path(directory))) return directory;
  const std::string user = UserTopicsDirectory();
  return user.empty() ? directory : user;
}

}  // namespace zelmar
