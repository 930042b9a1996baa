#pragma once
// zelmar-build: the stages that turn the sources into the database file set, run
// one after the other into a staging folder that replaces the output folder only
// when all of them have succeeded.
#include <iosfwd>
#include <string>
#include <vector>

#include "builder/options.h"
#include "builder/text_model.h"
#include "engine/base/status.h"

namespace zelmar::builder {

// What the stages share: the options, the folder being written, the built text
// (filled by the text stage; the later stages read the text from the files it wrote)
// and where to report.
struct BuildContext {
  const BuildOptions& options;
  std::string folder;
  BuiltText text;
  std::ostream& out;
};

// A stage writes its files into context.folder; the status names what failed.
using BuildStage = Status (*)(BuildContext& context);

// Where a failure was found: the command line (an option, or an output folder
// that is or holds an input) or the build itself (the inputs, the output folder,
// the writes, the lock).
enum class FailureSource { kCommandLine, kBuild };

// The exit status of a run: 0 when it succeeded, 2 for a command line refused,
// 1 for any other failure whatever its code (refused input, a damaged or missing
// file, a failed write, another build holding the lock).
int ExitStatus(const Status& status, FailureSource source);

// The whole program: parses args (without the program name), builds, reports.
int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zelmar::builder
