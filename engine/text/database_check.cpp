/*
 * Compares a folder with its manifest and collects one result for each listed file, followed by
 * the database files the manifest leaves out. A manifest that cannot be read or parsed ends the
 * check before a file is digested.
 */
#include "engine/text/database_check.h"

namespace zelmar {

int ManifestCheck::DamagedCount() const {
  int damaged = 0;
  for (const FileCheck& f : files) damaged += f.fault != FileFault::kNone ? 1 : 0;
  return damaged;
}

ManifestCheck CheckAgainstManifest(const std::string& directory) {
  // An empty name becomes "." so that the joined paths do not start at the root; the loop below
  // stops at one character, which keeps "/" itself.
  std::string folder = directory.empty() ? std::string(".") : directory;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ManifestCheck result;
  std::vector<ManifestEntry> entries;
  if (const Status read = ReadManifest(folder, &entries); !read.ok()) {
    result.manifestMissing = read.IsNotFound();
    result.manifestProblem = read.message();
    return result;
  }
  for (const ManifestEntry& expected : entries) {
    FileCheck check{expected.name, FileFault::kNone, {}};
    ManifestEntry found;
    check.message = DigestFile(folder + "/" + expected.name, &expected.size, &found, &check.fault).message();
    // The digest counts only when DigestFile found no fault; after a failed open or a differing
    // size, found may hold no digest at all.
    if (check.fault == FileFault::kNone && found.digest != expected.digest) {
      check.fault = FileFault::kDigestDiffers;
      check.message = folder + "/" + expected.name + ": its SHA-256 differs from " + kManifestName;
    }
    result.files.push_back(std::move(check));
  }
  // An unlisted database file counts as damaged, so a manifest with lines removed cannot pass as
  // sound.
  for (const char* name : kDatabaseFiles) {
    bool listed = false;
    for (const ManifestEntry& e : entries) listed = listed || e.name == name;
    if (!listed) {
      result.files.push_back({name, FileFault::kNotListed, std::string(name) + ": not listed in " + kManifestName});
    }
  }
  return result;
}

std::string DescribeFault(const FileCheck& check) {
  switch (check.fault) {
    case FileFault::kNone: return check.name + ": sound";
    case FileFault::kMissing: return check.name + ": missing";
    case FileFault::kNotRegular: return check.name + ": damaged (not a regular file)";
    case FileFault::kUnreadable: return check.name + ": cannot be read (" + check.message + ")";
    case FileFault::kSizeDiffers: return check.name + ": damaged (" + check.message + ")";
    case FileFault::kDigestDiffers: return check.name + ": damaged (its SHA-256 differs from " + kManifestName + ")";
    case FileFault::kNotListed: return check.name + ": not listed in " + kManifestName;
  }
  // Reached only by a value outside the cases above.
  return check.name;
}

}  // namespace zelmar
