#pragma once
// Which folder the builder may replace with the database it builds. Checked
// before any work, on resolved paths (symbolic links followed) and on the folders'
// identities (device and inode), so that no spelling of a path, link or bind
// mount lets the output fall on an input.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::builder {

enum class OutputVerdict {
  kFine,
  kBadCommandLine,  // the root folder, or an output that is, holds or lies inside an input
  kRefused,         // an output that exists and is not a folder that may be replaced
};

// An input: the option that names it ("--usfm") and its folder.
using NamedInput = std::pair<std::string, std::string>;

// Checks target against the inputs and IsReplaceable; *resolved gets target as
// an absolute path with its existing part's links resolved (also with kRefused).
// OK with kFine; else the verdict and a status: an invalid argument for an output
// that may not be used or replaced, an I/O error when it cannot be looked at.
Status CheckOutputFolder(const std::string& target, const std::vector<NamedInput>& inputs, std::string* resolved,
                         OutputVerdict* verdict);

// OK when folder is absent, an empty folder, a folder of only the program's font
// files (an installation without its database) or a Zelmar database (it holds the
// checksum manifest, or text.d0 and text.d2 from a build that wrote none); an
// invalid argument saying why it is not replaced otherwise, an I/O error when it
// cannot be looked at.
Status IsReplaceable(const std::string& folder);

// True when folder holds the checksum manifest, or text.d0 and text.d2.
bool HoldsDatabase(const std::string& folder);

}  // namespace zelmar::builder
