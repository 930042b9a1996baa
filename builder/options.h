#pragma once
// The command line of zelmar-build.
#include <string>
#include <vector>

namespace zelmar::builder {

struct BuildOptions {
  std::string usfmFolder;  // --usfm DIR
  std::string morphologyFolder;  // --morphology DIR
  std::string outFolder;   // --out DIR
  bool help = false;
};

// False with a message on an unknown option, a missing value or a missing
// required option (none is required with --help).
bool ParseOptions(const std::vector<std::string>& args, BuildOptions* options, std::string* error);

// The text of --help.
std::string Usage();

}  // namespace zelmar::builder
