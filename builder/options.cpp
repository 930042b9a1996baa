/*
 * Turns the command-line arguments into a BuildOptions and holds the help text. One pass reads
 * each option with its value and stops at the first bad argument; the required folders are checked
 * only after it, so the options may come in any order. Nothing here looks at the disk: a folder is
 * just a non-empty string.
 */
#include "builder/options.h"

namespace zelmar::builder {

Status ParseOptions(const std::vector<std::string>& args, BuildOptions* options) {
  *options = BuildOptions{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Points at the field the option fills, so the three folder options share one check and one
    // assignment; an option given twice keeps its last value.
    std::string* value = nullptr;
    if (arg == "--help" || arg == "-h") {
      // The scan goes on, so an unknown option after --help is still an error.
      options->help = true;
      continue;
    }
    if (arg == "--usfm") {
      value = &options->usfmFolder;
    } else if (arg == "--morphology") {
      value = &options->morphologyFolder;
    } else if (arg == "--out") {
      value = &options->outFolder;
    } else {
      return Status::InvalidArgument("unknown option '" + arg + "'");
    }
    // The bound is tested first: with the single argument --out, i is 0 and 1 >= 1 returns before
    // args[1] is read.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      return Status::InvalidArgument("the option " + arg + " needs a folder");
    }
    *value = args[++i];
  }
  if (options->help) return Status::OK();
  if (options->usfmFolder.empty()) return Status::InvalidArgument("the option --usfm DIR is required");
  if (options->morphologyFolder.empty()) return Status::InvalidArgument("the option --morphology DIR is required");
  if (options->outFolder.empty()) return Status::InvalidArgument("the option --out DIR is required");
  return Status::OK();
}

std::string Usage() {
  return "Usage: zelmar-build --usfm DIR --morphology DIR --out DIR\n"
         "\n"
         "Builds the Zelmar database from the USFM files of the Synodal text and the\n"
         "OpenCorpora Russian dictionary.\n"
         "\n"
         "  --usfm DIR         the folder of the 78 USFM files (77 books and the Prayer of Manasseh)\n"
         "  --morphology DIR   the dicts/ folder of the npm package az (the OpenCorpora dictionary)\n"
         "  --out DIR          the database folder to write: a new or empty folder or a\n"
         "                     Zelmar database, never an input folder or one around it;\n"
         "                     replaced in one step when the whole database is built (its\n"
         "                     DATA folder of topics and other files of the user's are kept)\n"
         "  --help             this text\n"
         "\n"
         "Exit status: 0 when built, 1 when the input or the output folder is refused or\n"
         "another build writes it, 2 on a bad command line.\n";
}

}  // namespace zelmar::builder
