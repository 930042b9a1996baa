/*
 * Runs the topics subcommands on the catalogue of named verse lists. RunTopicsCommand parses the
 * options, stops when the folder could not be read (except for list, which reports that itself),
 * and then dispatches: list and save have their own functions, while the others first turn the
 * name into an index with FindTopic. Names are held in code page 1251 and typed and printed in
 * UTF-8, so they are converted on the way in and out. The book limit is set apart from the calls
 * that obey it, so SetBooks has to come before a search or TakeTopic.
 */
#include "cli/topics_command.h"

#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/search_command.h"
#include "cli/search_output.h"
#include "engine/search/m_request.h"
#include "engine/search/query_error.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "engine/topics/topics_catalog.h"

namespace zelmar::cli {

const char* const kTopicsUsage =
    "usage: zelmar-cli [--data DIR] topics SUBCOMMAND ...\n"
    "\n"
    "The topic catalogue of the data directory (its folder DATA), shared with the\n"
    "program: named lists of verses.\n"
    "\n"
    "  topics list                      the topics, with their verse counts\n"
    "  topics show NAME [--refs]        the verses of a topic with their text\n"
    "  topics save NAME QUERY... [--mode M] [--books BOOKS]\n"
    "                                   runs QUERY and stores the verses as NAME; when\n"
    "                                   NAME exists they are merged into it by M:\n"
    "                                   = replace (the default), & refine, | include,\n"
    "                                   / exclude\n"
    "  topics run NAME [--books BOOKS] [--refs]\n"
    "                                   the verses of NAME within the chosen books\n"
    "  topics rename OLD NEW            gives a topic a new name\n"
    "  topics delete NAME               deletes a topic\n"
    "\n"
    "Exit status: 0 done (or found), 1 nothing found, or a topic or the catalogue\n"
    "could not be read or written (the message names the file), 2 bad input (an\n"
    "unknown topic, a refused query).\n";

namespace {

// Gives the catalogue that is already open, if there is one, and otherwise opens its own on the
// DATA folder. get() asks Topics() again, so Topics() must not become null after construction:
// own_ would be empty then. The reference it returns may point into own_ and must not outlive this
// object.
class Catalog {
 public:
  Catalog() {
    if (Topics() == nullptr) own_ = std::make_unique<TopicsCatalog>(DatabasePath("DATA"));
  }
  TopicsCatalog& get() { return Topics() != nullptr ? *Topics() : *own_; }

 private:
  std::unique_ptr<TopicsCatalog> own_;
};

// Compares the names byte for byte in code page 1251, so case matters. Returns -1 when there is no
// such topic.
int FindTopic(TopicsCatalog& catalog, const std::string& name1251) {
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    if (name1251 == catalog.TopicName(i)) return i;
  }
  return -1;
}

// Prints a refused or failed step as the topics command reports it; its exit status.
int Fail(const Status& status, std::ostream& err) {
  err << "zelmar-cli topics: " << status.message() << "\n";
  return ExitCodeOf(status);
}

// Checks just that the name is not empty and can be converted. The stricter IsAcceptableName is
// asked where a name is about to be stored, in save and rename, not where a topic is looked up.
Status NameArgument(const std::string& utf8, std::string* name1251) {
  if (utf8.empty() || !Utf8ToCp1251(utf8, name1251)) {
    return Status::InvalidArgument("\"" + utf8 + "\" cannot be a topic name");
  }
  return Status::OK();
}

struct Options {
  // The words that are not options, in order: the topic name first, then the query for save or the
  // new name for rename.
  std::vector<std::string> words;
  // Empty means all books, so --books "" sets no limit here.
  std::string books;
  char mode = kModeReplace;
  bool refs = false;
};

// The words and options after the subcommand; an invalid argument on a bad one.
Status ParseOptions(const std::vector<std::string>& args, size_t from, bool allowMode, Options* o) {
  // Starts at from to step over the subcommand. Unlike the search command's parser, this one stops
  // at the first fault.
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--refs") {
      o->refs = true;
    } else if ((a == "--mode" && allowMode) || a == "--books") {
      // A --mode given to a subcommand other than save misses this branch and is refused below as
      // an unknown option.
      if (i + 1 >= args.size()) return Status::InvalidArgument(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--books") {
        o->books = v;
      } else if (!ParseSearchMode(v, &o->mode)) {
        return Status::InvalidArgument("unknown mode " + v + " (=, &, |, / or replace, refine, include, exclude)");
      }
    } else if (a == "--") {
      // Everything after "--" is taken as words, even if it looks like an option, so a topic name
      // may begin with dashes.
      o->words.insert(o->words.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return Status::InvalidArgument("unknown option " + a);
    } else {
      o->words.push_back(a);
    }
  }
  return Status::OK();
}

Status SetBooks(const Options& o) {
  // Without --books the limit is still rebuilt, with all books, so that none set earlier stays in
  // force.
  BookSet books = AllBooks();
  if (!o.books.empty()) {
    if (Status status = ParseBookList(o.books, &books); !status.ok()) return status;
  }
  BuildBookLimit(books);
  return Status::OK();
}

int PrintTopicVerses(const Topic& topic, bool refs, std::ostream& out) {
  // The number of printed lines decides the exit status, so an empty topic counts as nothing
  // found.
  if (refs) return PrintReferences(topic.Verses(), out) == 0 ? kExitFailure : kExitOk;
  // A chapter that does not decode shows as an empty text; the listing goes on.
  std::vector<FoundVerse> verses;
  CollectFoundVerses(topic.Verses(), topic.Occurrences(), &verses);
  PrintVerses(verses, Marking::kBraces, out);
  return verses.empty() ? kExitFailure : kExitOk;
}

// What the folder's reading found: problems go to err as warnings; a folder
// that cannot be read as a catalogue is an error (false).
bool ReportFolder(const TopicsCatalog& catalog, std::ostream& err) {
  for (const std::string& problem : catalog.Problems()) err << "zelmar-cli topics: warning: " << problem << "\n";
  if (catalog.FolderError().empty()) return true;
  err << "zelmar-cli topics: " << catalog.FolderError() << "\n";
  return false;
}

int List(TopicsCatalog& catalog, std::ostream& out, std::ostream& err) {
  // Turns false on a folder error or a topic that cannot be loaded. The listing still runs to its
  // end; whole affects the exit status alone.
  bool whole = ReportFolder(catalog, err);
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    // The count comes from loading the topic, so each one is read in full, into a fresh object
    // that keeps nothing of the one before.
    Topic topic(TotalVerses());
    if (const Status loaded = catalog.LoadTopic(i, topic); !loaded.ok()) {
      err << "zelmar-cli topics: " << loaded.message() << "\n";
      // The name is known even though the verses are not, so the topic keeps its line, with "?"
      // for the count.
      out << Cp1251ToUtf8(catalog.TopicName(i)) << "\t?\n";
      whole = false;
      continue;
    }
    out << Cp1251ToUtf8(catalog.TopicName(i)) << '\t' << topic.Count() << '\n';
  }
  if (!whole) return kExitFailure;
  // An empty catalogue is reported as nothing found.
  return catalog.TopicCount() == 0 ? kExitFailure : kExitOk;
}

int Save(TopicsCatalog& catalog, const Options& o, std::ostream& out, std::ostream& err, QueryIndex& queries) {
  // The first word is the name and the rest is the query, so a name with blanks has to come as one
  // quoted argument.
  if (o.words.size() < 2) {
    err << "zelmar-cli topics save: a name and a query are needed\n";
    return kExitBadInput;
  }
  std::string name;
  if (Status status = NameArgument(o.words[0], &name); !status.ok()) return Fail(status, err);
  if (!TopicsCatalog::IsAcceptableName(name)) {
    err << "zelmar-cli topics: a topic name cannot hold control characters nor be longer than 4000 bytes\n";
    return kExitBadInput;
  }
  std::string queryUtf8;
  // Joins from index 1, leaving the name out: "save", "Свет", "свет", "тьма" gives the query "свет
  // тьма".
  for (size_t i = 1; i < o.words.size(); ++i) queryUtf8 += (i > 1 ? " " : "") + o.words[i];
  // The limit has to stand before UpdateTopic, whose callback runs the search. A bad book list
  // also ends the command here, before the catalogue is touched.
  if (Status status = SetBooks(o); !status.ok()) return Fail(status, err);

  // The query runs on the topic as it is under the lock, so that saves from
  // several processes at once all count; replacing needs no old verses.
  Status result;
  Topic topic(TotalVerses());
  topic.SetName(name);
  // The callback stores its status in result as well as returning it. saved alone could not tell a
  // refused query from a failed write, and the two need different messages and exit codes.
  const Status saved = catalog.UpdateTopic(topic, o.mode != kModeReplace, [&](Topic& t, bool) {
    // The search works directly on the topic's own verses and occurrences, so o.mode decides how
    // the hits combine with what is already there.
    result = SearchWith(queries, queryUtf8, t.Verses(), t.Occurrences(), o.mode);
    return result;
  });
  // A failed search declined the change (result is set only when the query ran).
  if (!result.ok()) {
    const std::string message = Cp1251ToUtf8(result.message());
    if (result.IsCorruption()) {
      // A damaged database, not the query, as the search command says it.
      const bool named = result.message() != ErrorMessageOf(kQueryReadError);
      err << "zelmar-cli topics save: " << (named ? "" : "word.d3: ") << message << "\n";
      return kExitFailure;
    }
    if (!result.IsNotFound()) {
      PrintQueryError(queryUtf8, message, result.position() < 0 ? 0 : result.position(), err);
      return kExitBadInput;
    }
    // Nothing found is no empty topic: the message is printed, the status is 1 and no count is
    // written to out.
    err << message << "\n";
    return kExitFailure;
  }
  // Explicit: a name refused here is the catalogue's failure, not bad input (the
  // name was checked above).
  if (!saved.ok()) {
    err << "zelmar-cli topics: the topic was not saved";
    // The reason may be empty, and the colon is left out with it.
    if (!saved.message().empty()) err << ": " << saved.message();
    err << "\n";
    return kExitFailure;
  }
  out << Cp1251ToUtf8(name) << '\t' << topic.Count() << '\n';
  return kExitOk;
}

}  // namespace

int RunTopicsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     QueryIndex* queries) {
  if (args.empty()) {
    err << kTopicsUsage;
    return kExitBadInput;
  }
  // Searches all arguments before any parsing, so --help works after any subcommand, and even
  // after "--" or as the value of an option.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << kTopicsUsage;
      return kExitOk;
    }
  }
  const std::string& sub = args[0];
  // Has to live as long as catalog, which may refer to the object it owns.
  Catalog holder;
  TopicsCatalog& catalog = holder.get();
  Options o;
  // Options are checked before the subcommand is, so a bad option is reported first when both are
  // wrong.
  if (Status status = ParseOptions(args, 1, sub == "save", &o); !status.ok()) return Fail(status, err);

  // list is let through because List prints the folder error itself, together with the warnings,
  // and still shows the topics it has.
  if (sub != "list" && !catalog.FolderError().empty()) {
    err << "zelmar-cli topics: " << catalog.FolderError() << "\n";
    return kExitFailure;
  }
  if (sub == "list") {
    if (!o.words.empty()) {
      err << "zelmar-cli topics list: takes no arguments\n";
      return kExitBadInput;
    }
    return List(catalog, out, err);
  }
  if (sub == "save") {
    DatabaseQueryIndex databaseIndex;
    // A caller's index is used when given; otherwise the query runs on the open database through
    // databaseIndex, which lives until Save returns.
    return Save(catalog, o, out, err, queries != nullptr ? *queries : databaseIndex);
  }

  const size_t wanted = sub == "rename" ? 2 : 1;
  // Comes before the word count, so a mistyped subcommand gets the usage text and not a complaint
  // about its arguments.
  if ((sub != "show" && sub != "run" && sub != "rename" && sub != "delete")) {
    err << "zelmar-cli topics: unknown subcommand " << sub << "\n" << kTopicsUsage;
    return kExitBadInput;
  }
  if (o.words.size() != wanted) {
    err << "zelmar-cli topics " << sub << ": " << (wanted == 2 ? "an old and a new name" : "one topic name")
        << " expected\n";
    return kExitBadInput;
  }
  std::string name;
  if (Status status = NameArgument(o.words[0], &name); !status.ok()) return Fail(status, err);
  const int index = FindTopic(catalog, name);
  // A missing topic is bad input, status 2, unlike a topic that exists but cannot be read.
  if (index < 0) {
    err << "zelmar-cli topics: no topic \"" << o.words[0] << "\"\n";
    return kExitBadInput;
  }
  if (sub == "delete") {
    if (const Status deleted = catalog.DeleteTopic(index); !deleted.ok()) {
      err << "zelmar-cli topics: the topic was not deleted: " << deleted.message() << "\n";
      return ExitCodeOf(deleted);  // never an invalid argument: 1
    }
    return kExitOk;
  }
  if (sub == "rename") {
    // Only the name changes: the verses are not read, so a damaged file does not stop it.
    std::string newName;
    if (Status status = NameArgument(o.words[1], &newName); !status.ok()) return Fail(status, err);
    // Has to come before the check for a taken name, which would find the topic itself and refuse.
    if (newName == name) return kExitOk;
    if (FindTopic(catalog, newName) >= 0 || !TopicsCatalog::IsAcceptableName(newName)) {
      err << "zelmar-cli topics: \"" << o.words[1] << "\" cannot be used: the name is taken or not acceptable\n";
      return kExitBadInput;
    }
    // Explicit: a name taken meanwhile by another process is a failure here, as
    // every other refusal after the check above.
    if (const Status renamed = catalog.RenameTopic(index, newName); !renamed.ok()) {
      err << "zelmar-cli topics: the topic was not renamed: " << renamed.message() << "\n";
      return kExitFailure;
    }
    return kExitOk;
  }
  Topic topic(TotalVerses());
  if (const Status loaded = catalog.LoadTopic(index, topic); !loaded.ok()) {
    err << "zelmar-cli topics: " << loaded.message() << "\n";
    return ExitCodeOf(loaded);  // never an invalid argument: 1
  }
  // show prints the topic whole, without a book limit; past this line just run is left.
  if (sub == "show") return PrintTopicVerses(topic, o.refs, out);
  // run
  if (Status status = SetBooks(o); !status.ok()) return Fail(status, err);
  Topic found(TotalVerses());
  // TakeTopic is given no books, so it depends on the limit SetBooks has just built. Its message
  // comes in code page 1251 and is printed without the command's prefix, like the nothing-found
  // message of a search.
  if (const Status taken = TakeTopic(found, topic, kModeReplace); !taken.ok()) {
    err << Cp1251ToUtf8(taken.message()) << "\n";
    return kExitFailure;
  }
  return PrintTopicVerses(found, o.refs, out);
}

int RunTopics(const std::vector<std::string>& args, CommandContext& context) {
  return RunTopicsCommand(args, context.out, context.err);
}

}  // namespace zelmar::cli
