/*
 * Takes a search from its command line to its exit status. ParseSearchArguments gathers the
 * options, the joined query and the first fault into one record; RunSearchCommand reports the
 * fault, or sets the book limit, runs the query through SearchWith and hands the result to one of
 * the printers. The limit is not passed to SearchWith, so BuildBookLimit has to run before it, and
 * it runs with all books when none were named, so that an earlier limit does not carry over.
 * Engine messages arrive in code page 1251 and are converted before they are printed.
 */
#include "cli/search_command.h"

#include <unistd.h>

#include <cstdlib>

#include "cli/commands.h"
#include "cli/search_output.h"
#include "engine/search/bit_vector.h"
#include "engine/search/hits.h"
#include "engine/search/m_request.h"
#include "engine/search/query_error.h"
#include "engine/search/search.h"
#include "engine/search/lexer.h"
#include "engine/text/bible.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/typed_text.h"

namespace zelmar::cli {

const char* const kSearchUsage =
    "usage: zelmar-cli [--data DIR] search [options] QUERY...\n"
    "\n"
    "Finds the verses that match QUERY (the words of several arguments are joined by\n"
    "blanks) and prints each as its reference (\"Ин 3:16\") and text, the found words\n"
    "marked in colour on a terminal, else in braces: {свет}. (The text itself uses\n"
    "square brackets, for the words the translators added, and never braces.)\n"
    "\n"
    "Query language:\n"
    "  свет тьма        both words in one verse (the same as свет & тьма)\n"
    "  свет | тьма      either word\n"
    "  свет ~ тьма      свет in a verse without тьма near it\n"
    "  бог /3 дух       at most 3 words apart; /+1 right after, /-1 right before,\n"
    "                   /(2 5) from 2 to 5 words after\n"
    "  (царь | князь) израиль   parentheses group\n"
    "  СВЕТ             a word in capitals finds only that form; otherwise every form\n"
    "\n"
    "Options:\n"
    "  --books BOOKS    limit to a book group (\"Новый завет\", \"Евангелия\", ...) or to\n"
    "                   a comma-separated list of books (\"Мф,Мк,Лк,Ин\")\n"
    "  --refs           print the references only\n"
    "  --json           print the result as JSON\n"
    "  --color WHEN     mark found words in colour: auto (on a terminal), always, never\n"
    "  --help           show this text\n"
    "\n"
    "Exit status: 0 found, 1 nothing found (or a damaged database, or output that\n"
    "cannot be written), 2 bad input.\n";

int RunSearch(const std::vector<std::string>& args, CommandContext& context) {
  return RunSearchCommand(args, context.out, context.err);
}

// On failure *error gets the reason; on success it is left as it was.
bool ArgumentTo1251(std::string_view utf8, std::string* out, std::string* error) {
  const Status status = TypedTextTo1251(utf8, out);
  if (!status.ok()) *error = status.message();
  return status.ok();
}

Status ParseBookList(std::string_view utf8, BookSet* books) { return zelmar::ParseBookList(utf8, books, "--books"); }

// The match is exact, so "Refine" is unknown. An unknown name leaves *mode unchanged, and a
// caller's default survives it.
bool ParseSearchMode(std::string_view text, char* mode) {
  struct Name {
    std::string_view name;
    char mode;
  } names[] = {{"=", kModeReplace},      {"replace", kModeReplace}, {"&", kModeRefine},
               {"refine", kModeRefine},  {"|", kModeInclude},       {"include", kModeInclude},
               {"/", kModeExclude},      {"exclude", kModeExclude}};
  for (const Name& n : names) {
    if (n.name == text) {
      *mode = n.mode;
      return true;
    }
  }
  return false;
}

namespace {

struct SearchArguments {
  std::string queryUtf8;
  std::string booksUtf8;
  // Kept apart from booksUtf8 because --books "" was still given: the empty list then goes to
  // ParseBookList rather than meaning all books.
  bool booksGiven = false;
  bool refs = false;
  bool json = false;
  bool help = false;
  std::string colour = "auto";
  std::string error;  // the first fault of the command line, empty when none
  // True just when the missing query is the first fault; other faults get their one-line message
  // without the usage text.
  bool showUsage = false;
};

// Reads the whole command line even past a fault, so that a --json anywhere in it
// decides how the fault is reported.
SearchArguments ParseSearchArguments(const std::vector<std::string>& args) {
  SearchArguments parsed;
  // Later faults are dropped. For "--frobnicate" alone the report stays "unknown option", though
  // the query is missing too.
  const auto fault = [&parsed](std::string message) {
    if (parsed.error.empty()) parsed.error = std::move(message);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Help ends the reading at once and wins over a fault met earlier, since RunSearchCommand
      // looks at help first. As the value of --books or --color, or after "--", the same word does
      // not get here.
      parsed.help = true;
      return parsed;
    }
    if (a == "--refs") {
      parsed.refs = true;
    } else if (a == "--json") {
      parsed.json = true;
    } else if (a == "--books" || a == "--color" || a == "--colour") {
      if (i + 1 >= args.size()) {
        fault(a + " needs a value");
        break;
      }
      // The old value is kept in the test so that a later --color does not clear the flag. The ++i
      // below consumes the value, which is therefore never taken for an option or a query word.
      parsed.booksGiven = parsed.booksGiven || a == "--books";
      (a == "--books" ? parsed.booksUtf8 : parsed.colour) = args[++i];
    } else if (a == "--") {
      // After "--" even "--refs" is a query word. The loop shares i with the outer one, so both
      // end together.
      for (++i; i < args.size(); ++i) parsed.queryUtf8 += (parsed.queryUtf8.empty() ? "" : " ") + args[i];
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      fault("unknown option " + a);
    } else {
      // A word with a single dash, such as "-x", also lands here and becomes part of the query.
      parsed.queryUtf8 += (parsed.queryUtf8.empty() ? "" : " ") + a;
    }
  }
  if (parsed.queryUtf8.empty()) {
    // Has to come before the call of fault, which would fill error and make this false.
    parsed.showUsage = parsed.error.empty();
    fault("no query given");
  }
  if (parsed.colour != "auto" && parsed.colour != "always" && parsed.colour != "never") {
    fault("--color takes auto, always or never");
  }
  return parsed;
}

}  // namespace

// Parses args afresh, so the caller needs just the words after "search". Without --json, or with
// --help, nothing is printed.
void ReportSearchFailure(const std::vector<std::string>& args, const std::string& messageUtf8, std::ostream& out) {
  const SearchArguments parsed = ParseSearchArguments(args);
  if (parsed.json && !parsed.help) PrintJsonError(parsed.queryUtf8, parsed.booksUtf8, messageUtf8, -1, out);
}

int RunSearchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     QueryIndex* index) {
  const SearchArguments parsed = ParseSearchArguments(args);
  if (parsed.help) {
    out << kSearchUsage;
    return kExitOk;
  }
  const std::string& queryUtf8 = parsed.queryUtf8;
  const std::string& booksUtf8 = parsed.booksUtf8;
  const bool json = parsed.json;
  // With --json a failure is a JSON object on stdout as well as the text on stderr.
  auto fail = [&](const Status& status) {
    // A status without a position carries a negative one, and PrintJsonError then leaves the field
    // out.
    if (json) PrintJsonError(queryUtf8, booksUtf8, status.message(), status.position(), out);
    return ExitCodeOf(status);
  };
  if (!parsed.error.empty()) {
    err << "zelmar-cli search: " << parsed.error << "\n";
    if (parsed.showUsage) err << kSearchUsage;
    return fail(Status::InvalidArgument(parsed.error));
  }
  BookSet books = AllBooks();
  if (parsed.booksGiven) {
    if (const Status status = ParseBookList(booksUtf8, &books); !status.ok()) {
      err << "zelmar-cli search: " << status.message() << "\n";
      return fail(status);
    }
  }
  BuildBookLimit(books);
  BitVector found(TotalVerses());
  Hits hits(1, 4096);
  DatabaseQueryIndex databaseIndex;
  // With both --refs and --json the JSON wins, and it needs the matched words, so the shortcut is
  // taken for plain references alone.
  const bool refsOnly = parsed.refs && !json;
  if (refsOnly) databaseIndex.WantVersesOnly();  // no words are shown
  // databaseIndex is the fallback; an index given by the caller is used as it is, without the
  // verses-only request.
  const Status result = SearchWith(index != nullptr ? *index : databaseIndex, queryUtf8, found, hits, kModeReplace);
  if (!result.ok()) {
    const std::string message = Cp1251ToUtf8(result.message());
    if (result.IsCorruption()) {
      // The database is damaged, not the query: a list word.d1 locates cannot be
      // read (the bare message of error 10), or the message names the file.
      const bool named = result.message() != ErrorMessageOf(kQueryReadError);
      const Status damaged = Status::Corruption(named ? message : "word.d3: " + message);
      err << "zelmar-cli search: " << damaged.message() << "\n";
      return fail(damaged);
    }
    if (!result.IsNotFound()) {
      // A refused query (the caret under the fault), or memory refused for it.
      const int position = result.position() < 0 ? 0 : result.position();
      PrintQueryError(queryUtf8, message, position, err);
      return fail(Status::InvalidArgument(message, position));
    }
    // Finding nothing is a normal answer: the JSON has a count of 0 and a message instead of an
    // error. In text mode the message goes to err and out stays empty.
    if (json) {
      out << "{\"query\": " << JsonString(queryUtf8) << ", \"books\": " << JsonString(booksUtf8)
          << ", \"count\": 0, \"message\": " << JsonString(message) << ", \"verses\": []}\n";
    } else {
      err << message << "\n";
    }
    return ExitCodeOf(Status::NotFound(message));
  }

  if (refsOnly) {
    PrintReferences(found, out);
    return kExitOk;
  }
  std::vector<FoundVerse> verses;
  // One chapter that cannot be decoded fails the whole search: the verses collected so far are
  // dropped, not printed.
  if (const Status status = CollectFoundVerses(found, hits, &verses); !status.ok()) {
    const Status damaged = Status::Corruption(
        status.message() + ": a found chapter does not decode as the database says (the file is damaged)");
    err << "zelmar-cli search: " << damaged.message() << "\n";
    return fail(damaged);
  }
  if (json) {
    PrintJson(verses, queryUtf8, booksUtf8, out);
  } else {
    // In auto mode NO_COLOR counts as soon as it is set, even to nothing; "always" overrides both
    // it and the terminal test.
    const bool useColour =
        parsed.colour == "always" || (parsed.colour == "auto" && ::isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr);
    PrintVerses(verses, useColour ? Marking::kColour : Marking::kBraces, out);
    out << "\xD0\x9D\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD\xD0\xBE \xD1\x81\xD1\x82\xD0\xB8\xD1\x85\xD0\xBE\xD0\xB2: "
        << verses.size() << "\n";  // Найдено стихов: N
  }
  return kExitOk;
}

}  // namespace zelmar::cli
