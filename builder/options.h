#pragma once
// The command line of zelmar-build.
#include <string>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::builder {

struct BuildOptions {
  std::string usfmFolder;  // --usfm DIR
  std::string morphologyFolder;  // --morphology DIR
  std::string outFolder;   // --out DIR
  bool help = false;
};

// An invalid argument on an unknown option, a missing value or a missing
// required option (none is required with --help).
Status ParseOptions(const std::vector<std::string>& args, BuildOptions* options);

// The text of --help.
std::string Usage();

}  // namespace zelmar::builder
