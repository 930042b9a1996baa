#pragma once
// zelmar-build: the stages that turn the sources into the database file set, run
// one after the other into a staging folder that replaces the output folder only
// when all of them have succeeded.
#include <iosfwd>
#include <string>
#include <vector>

#include "builder/options.h"
#include "builder/text_model.h"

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

// A stage writes its files into context.folder; false with a message.
using BuildStage = bool (*)(BuildContext& context, std::string* error);

// The whole program: parses args (without the program name), builds, reports.
// Exit status 0 built, 1 refused input or a failed write, 2 a bad command line.
int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zelmar::builder
