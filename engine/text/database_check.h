#pragma once
// The check of a database folder's files against their checksum manifest
// (manifest_format.h): every database file is read whole and its size and SHA-256
// compared. Done on request only; opening the database reads no manifest.
#include <string>
#include <vector>

#include "engine/text/manifest_format.h"

namespace zelmar {

struct FileCheck {
  std::string name;
  FileFault fault = FileFault::kNone;
  std::string message;  // names the file; empty when sound
};

struct ManifestCheck {
  bool manifestMissing = false;
  std::string manifestProblem;  // the manifest is missing or damaged: no file was checked
  std::vector<FileCheck> files;  // the files listed, then the database files it does not list
  int DamagedCount() const;
  bool Sound() const { return manifestProblem.empty() && DamagedCount() == 0; }
};

// directory: the data directory (empty: the current one; a trailing '/' is fine).
ManifestCheck CheckAgainstManifest(const std::string& directory);

// A line for one damaged file: "text.d0: damaged (its SHA-256 differs from zelmar.sum)".
std::string DescribeFault(const FileCheck& check);

}  // namespace zelmar
