#pragma once
// zelmar-cli is a dispatcher of subcommands over one opened database. A subcommand
// is a row of the table in cli.cpp: its name, a line for the overview, its own
// --help text and the function that runs it.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;        // done, or found
inline constexpr int kExitFailure = 1;   // nothing found, or a file or the system failed: the
                                         // database does not open or is damaged, a write failed
inline constexpr int kExitBadInput = 2;  // the user's input refused: the command line, a place,
                                         // a book, a topic or a word that is not there, a query

// The exit status of a result: kExitOk when it is OK, kExitBadInput for the user's
// input (an invalid argument), kExitFailure for anything else.
int ExitCodeOf(const Status& status);

struct CommandContext {
  std::string dataDirectory;  // where OpenDatabase looks
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  const char* name;
  const char* summary;  // one line for the overview
  const char* usage;    // the text of "zelmar-cli NAME --help"
  int (*run)(const std::vector<std::string>& args, CommandContext& context);
  bool needsDatabase;
  // Called when the command fails before or outside run (the database does not
  // open, an exception): reports the failure on out in the form the command line
  // asks for (search --json: a JSON error object). Null when stderr says it all.
  void (*reportFailure)(const std::vector<std::string>& args, const std::string& messageUtf8, std::ostream& out);
};

// zelmar-cli read REF...
int RunRead(const std::vector<std::string>& args, CommandContext& context);
extern const char* const kReadUsage;

// zelmar-cli search QUERY... (search_command.cpp)
int RunSearch(const std::vector<std::string>& args, CommandContext& context);
void ReportSearchFailure(const std::vector<std::string>& args, const std::string& messageUtf8, std::ostream& out);
extern const char* const kSearchUsage;

// zelmar-cli topics list|show|save|run|rename|delete (topics_command.cpp)
int RunTopics(const std::vector<std::string>& args, CommandContext& context);
extern const char* const kTopicsUsage;
// zelmar-cli words [--count N] [PREFIX]
int RunWords(const std::vector<std::string>& args, CommandContext& context);
extern const char* const kWordsUsage;

// zelmar-cli check (check_command.cpp)
int RunCheck(const std::vector<std::string>& args, CommandContext& context);
extern const char* const kCheckUsage;

// zelmar-cli lookup WORD
int RunLookup(const std::vector<std::string>& args, CommandContext& context);
extern const char* const kLookupUsage;

}  // namespace zelmar::cli
