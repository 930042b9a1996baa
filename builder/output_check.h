#pragma once
// Which folder the builder may replace with the database it builds. Checked
// before any work, on resolved paths (symbolic links followed) and on the folders'
// identities (device and inode), so that no spelling of a path, link or bind
// mount lets the output fall on an input.
#include <string>
#include <utility>
#include <vector>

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
// A message with every verdict but kFine.
OutputVerdict CheckOutputFolder(const std::string& target, const std::vector<NamedInput>& inputs,
                                std::string* resolved, std::string* error);

// True when folder is absent, an empty folder, a folder of only the program's font
// files (an installation without its database) or a Zelmar database (it holds the
// checksum manifest, or text.d0 and text.d2 from a build that wrote none); false
// with a message otherwise.
bool IsReplaceable(const std::string& folder, std::string* error);

// True when folder holds the checksum manifest, or text.d0 and text.d2.
bool HoldsDatabase(const std::string& folder);

}  // namespace zelmar::builder
