/*
 * Turns a command line into one call of a subcommand and its result into an exit status. RunCli
 * reads the options before the command name, finds the command in a table, answers requests for
 * help, settles the data folder, opens the database if the command needs it, runs the command,
 * closes the database and flushes the output. Help and mistakes in the command line are dealt with
 * before the database is opened, so they work without one. Failures outside the command's own code
 * go to stderr and, where the table row has a reporter, to the output as well.
 */
#include "cli/cli.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <ostream>

#include "cli/commands.h"
#include "engine/text/data_location.h"
#include "engine/database.h"

namespace zelmar::cli {
namespace {

// The order of the rows is the order of the help text. The check command has needsDatabase false
// because it opens the database itself after comparing the files; opening it here first would stop
// at a damaged database before the files could be named.
const Command kCommands[] = {
    {"read", "print a chapter, a verse or a range of verses", kReadUsage, RunRead, true, nullptr},
    {"search", "find the verses that match a query", kSearchUsage, RunSearch, true, ReportSearchFailure},
    {"topics", "list, show, save, run, rename and delete topics", kTopicsUsage, RunTopics, true, nullptr},
    {"words", "list the dictionary of word forms from a prefix on", kWordsUsage, RunWords, true, nullptr},
    {"lookup", "show the entries and word forms one query word finds", kLookupUsage, RunLookup, true, nullptr},
    {"check", "check every database file against its checksum, then open it", kCheckUsage, RunCheck, false, nullptr},
};

void Overview(std::ostream& out) {
  out << "Usage: zelmar-cli [--data DIR] COMMAND [ARGS...]\n"
         "\n"
         "Reads the Synodal text from a Zelmar database.\n"
         "\n"
         "Commands:\n";
  for (const Command& c : kCommands) {
    std::string name = c.name;
    // Pads the name to ten columns and never cuts a longer one: "read" gets six spaces.
    name.resize(std::max<std::size_t>(name.size(), 10), ' ');
    out << "  " << name << c.summary << "\n";
  }
  out << "\n"
         "  --data DIR  the database folder (default: the folder of this program when it\n"
         "              holds one, else the installed database)\n"
         "  --help      this text; COMMAND --help tells about one command\n";
}

// The pointer leads into the constant table, so it stays valid for the whole run; null means there
// is no such command.
const Command* Find(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace

int ExitCodeOf(const Status& status) {
  if (status.ok()) return kExitOk;
  return status.IsInvalidArgument() ? kExitBadInput : kExitFailure;
}

// Linux keeps a link to the running executable at /proc/self/exe. If it cannot be read the result
// is empty instead of an exception.
std::string ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string data;
  bool haveData = false;
  std::size_t i = 0;
  // Stops at the first argument that is not an option; what follows belongs to the command. In
  // "words --count 2" the loop ends at "words", so --count is not refused here as unknown.
  for (; i < args.size(); ++i) {
    if (args[i] == "--data") {
      if (i + 1 >= args.size()) {
        err << "zelmar-cli: the option --data needs a folder\n";
        return kExitBadInput;
      }
      // Takes the next argument whatever it looks like, even with a leading dash. When --data is
      // repeated, the last folder counts.
      data = args[++i];
      haveData = true;
    } else if (args[i] == "--help" || args[i] == "-h") {
      Overview(out);
      return kExitOk;
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "zelmar-cli: unknown option '" << args[i] << "'\n";
      Overview(err);
      return kExitBadInput;
    } else {
      break;
    }
  }
  if (i >= args.size()) {
    Overview(err);
    return kExitBadInput;
  }
  std::string name = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  // "help read" is rewritten to "read --help", so both spellings share the path below, including
  // the message for an unknown name. Words after the name are dropped.
  if (name == "help") {
    if (rest.empty()) {
      Overview(out);
      return kExitOk;
    }
    name = rest.front();
    rest = {"--help"};
  }
  const Command* command = Find(name);
  if (command == nullptr) {
    err << "zelmar-cli: unknown command '" << name << "'\n";
    Overview(err);
    return kExitBadInput;
  }
  // A --help anywhere among the command's arguments wins over the rest of them.
  for (const std::string& arg : rest) {
    if (arg == "--help" || arg == "-h") {
      out << command->usage;
      return kExitOk;
    }
  }
  // haveData, not an empty string, decides on the default, so a folder given as "" is used as
  // given and shown as "." in messages.
  CommandContext context{haveData ? data : DefaultDataDirectory(ProgramDirectory()), out, err};
  const std::string where = context.dataDirectory.empty() ? "." : context.dataDirectory;
  // The message goes to stderr as it stands, and to stdout in the command's form.
  const auto failed = [&](const std::string& message, const std::string& prefix) {
    err << prefix << message;
    if (command->reportFailure != nullptr) {
      std::string line = message;
      while (!line.empty() && line.back() == '\n') line.pop_back();
      command->reportFailure(rest, line, out);
    }
  };
  // OpenDatabase returns null on success and the reason otherwise; after a failure the function
  // returns without CloseDatabase.
  if (command->needsDatabase) {
    if (const char* failure = OpenDatabase(context.dataDirectory.c_str())) {
      failed("cannot open the database in " + where + ": " + failure, "zelmar-cli: ");
      return kExitFailure;
    }
  }
  // Starts as a failure so that a caught exception leaves the right status without setting it.
  int status = kExitFailure;
  // Exceptions are caught here so that the database is still closed and the output flushed below.
  // bad_alloc derives from std::exception and so has to be caught first.
  try {
    status = command->run(rest, context);
  } catch (const std::bad_alloc&) {
    failed("out of memory (is the database in " + where + " damaged?)\n", "zelmar-cli " + name + ": ");
  } catch (const std::exception& e) {
    failed(std::string(e.what()) + "\n", "zelmar-cli " + name + ": ");
  }
  if (command->needsDatabase) CloseDatabase();
  // Output that could not be written is a failure, whatever the command found.
  out.flush();
  // A stream keeps its failed state, so this also notices a write that failed earlier, while the
  // command was running.
  if (!out) {
    err << "zelmar-cli " << name << ": cannot write the output: " << std::strerror(errno) << "\n";
    return kExitFailure;
  }
  return status;
}

}  // namespace zelmar::cli
