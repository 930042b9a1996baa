// zelmar-cli check: every database file against the checksum manifest that the
// builder wrote beside them, then the structural checks of opening the database.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "engine/database.h"
#include "engine/text/database_check.h"

namespace zelmar::cli {

const char* const kCheckUsage =
    "Usage: zelmar-cli [--data DIR] check\n"
    "\n"
    "Checks the database: reads every file whole and compares its size and SHA-256\n"
    "with the manifest zelmar.sum that zelmar-build wrote beside the files, then\n"
    "opens the database as the program does. Names each damaged file.\n"
    "\n"
    "Exit status: 0 when all files are sound, 1 when a file is damaged or missing,\n"
    "the manifest is missing or damaged, or the database does not open.\n";

// Works in two stages, the manifest first and then the opening. A damaged file ends the command
// before the opening, whereas a missing or unreadable manifest lets it go on, so the user still
// learns whether the database opens; the exit status is 1 all the same.
int RunCheck(const std::vector<std::string>& args, CommandContext& context) {
  if (!args.empty()) {
    context.err << "zelmar-cli check: unexpected argument '" << args.front() << "'\n";
    return kExitBadInput;
  }
  const std::string& folder = context.dataDirectory;
  const ManifestCheck check = CheckAgainstManifest(folder);
  // Becomes true only when the manifest was usable and no file differed from it; both manifest
  // problems leave it false.
  bool verified = false;
  if (check.manifestMissing) {
    context.out << kManifestName << ": missing; the files cannot be checked against their checksums "
                << "(zelmar-build writes it: build the database again)\n";
  } else if (!check.manifestProblem.empty()) {
    context.out << "damaged manifest: " << check.manifestProblem << "\n";
  } else {
    // Every fault is printed before the count decides the exit, so one run names all the damaged
    // files.
    for (const FileCheck& file : check.files) {
      if (file.fault != FileFault::kNone) context.out << DescribeFault(file) << "\n";
    }
    const int damaged = check.DamagedCount();
    if (damaged > 0) {
      context.out << damaged << " of " << check.files.size() << " files damaged\n";
      return kExitFailure;
    }
    verified = true;
  }
  // Every file matched (or nothing could be matched): the structures, as opening
  // checks them.
  std::unique_ptr<Database> db;
  if (const Status status = Database::Open(folder, &db); !status.ok()) {
    context.out << "cannot open the database in " << (folder.empty() ? "." : folder) << ": " << status.message()
                << "\n";
    return kExitFailure;
  }
  // Opening was the whole test, so the database is closed again before the verdict is printed.
  db.reset();
  // With zelmar.sum missing and a database that opens, the output is the "missing" line followed
  // by this one, with status 1: opening alone does not prove the contents.
  if (!verified) {
    context.out << "the database opens, but its files are not verified\n";
    return kExitFailure;
  }
  context.out << "all " << check.files.size() << " files sound\n";
  return kExitOk;
}

}  // namespace zelmar::cli
