/*
 * Chooses the data directory by probing candidate folders for a regular file text.d2; the first
 * hit wins.
 */
#include "engine/text/data_location.h"

#include <filesystem>
#include <system_error>

#ifndef ZELMAR_INSTALLED_DATA_DIR
#define ZELMAR_INSTALLED_DATA_DIR "/usr/local/share/zelmar"
#endif

namespace zelmar {
namespace {

bool HoldsDatabase(const std::string& directory) {
  std::error_code ignored;
  // An empty name is refused because the path would then mean the current directory. The
  // error_code overload makes a failed lookup count as false instead of throwing.
  return !directory.empty() && std::filesystem::is_regular_file(std::filesystem::path(directory) / "text.d2", ignored);
}

}  // namespace

const char* InstalledDataDirectory() { return ZELMAR_INSTALLED_DATA_DIR; }

std::string DefaultDataDirectory(const std::string& programDirectory) {
  if (HoldsDatabase(programDirectory)) return programDirectory;
  // An installation moved to another prefix keeps bin/ and share/zelmar/ side by side.
  if (!programDirectory.empty()) {
    // Normalising works on the text alone: /opt/z/bin/../share/zelmar becomes /opt/z/share/zelmar.
    const std::string beside = (std::filesystem::path(programDirectory) / ".." / "share" / "zelmar").lexically_normal().string();
    if (HoldsDatabase(beside)) return beside;
  }
  if (HoldsDatabase(InstalledDataDirectory())) return InstalledDataDirectory();
  return programDirectory;
}

}  // namespace zelmar
