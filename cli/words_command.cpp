// zelmar-cli words PREFIX: the dictionary of the word forms of the text, from
// where PREFIX stands or would stand, as the dictionary dialog lists it.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "engine/search/word_index.h"
#include "engine/text/typed_text.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::cli {

const char* const kWordsUsage =
    "Usage: zelmar-cli [--data DIR] words [--count N] [PREFIX]\n"
    "\n"
    "Lists the dictionary of the word forms of the text from the first word that is\n"
    "not smaller than PREFIX (the last word when PREFIX is greater than all), one a\n"
    "line: the form and how often it occurs. A form found by a query typed in\n"
    "capitals is marked '*' at the end; PREFIX may be given in any case.\n"
    "\n"
    "  --count N   how many lines (default 20; 0: to the end)\n"
    "\n"
    "  zelmar-cli words земл\n"
    "  zelmar-cli words --count 5 Авра\n";

int RunWords(const std::vector<std::string>& args, CommandContext& context) {
  long count = 20;
  std::string prefix;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--count") {
      char* end = nullptr;
      // A number too large for long comes back as the largest long and is accepted as a huge
      // count. A missing number becomes -1, and the test below stops at its first condition,
      // before it touches args[i + 1].
      count = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : -1;
      // An empty argument leaves end at its start, and one such as 5x leaves end at the x; both
      // are refused.
      if (i + 1 >= args.size() || end == args[i + 1].c_str() || *end != '\0' || count < 0) {
        context.err << "zelmar-cli words: --count needs a number of lines\n";
        return kExitBadInput;
      }
      ++i;
    } else if (!prefix.empty()) {
      context.err << "zelmar-cli words: give one PREFIX\n" << kWordsUsage;
      return kExitBadInput;
    } else {
      // The dictionary lines are in code page 1251, so the prefix is converted before the lookup,
      // and the lines are converted back for printing.
      if (const Status status = TypedTextTo1251(args[i], &prefix); !status.ok()) {
        context.err << "zelmar-cli words: " << status.message() << "\n";
        return ExitCodeOf(status);
      }
    }
  }
  const int lines = DictionaryLineCount();
  // An empty dictionary is a success without output. It is settled before the lookup, so that a
  // negative position below can be reported as a read failure.
  if (lines == 0) return kExitOk;
  const int first = DictionaryFind(prefix);
  if (first < 0) {
    context.err << "zelmar-cli words: word.d2: cannot be read\n";
    return kExitFailure;
  }
  // Compared as a remainder: first + count could overflow for a huge count.
  const long last = count == 0 || count >= lines - first ? lines : first + count;
  // With 100 lines and first at 95, a count of 20 ends at 100 and a count of 3 at 98. Lines
  // printed before a failed read stay printed.
  for (int n = first; n < last; ++n) {
    const std::optional<std::string> line = DictionaryLine(n);
    if (!line) {
      context.err << "zelmar-cli words: word.d2: line " << n << " cannot be read\n";
      return kExitFailure;
    }
    context.out << Cp1251ToUtf8(*line) << (DictionaryLineHasEntries(n) ? " *" : "") << '\n';
  }
  // Flushed before the stream is tested, so that a failed write of buffered lines still reaches
  // the exit code.
  context.out.flush();
  return context.out ? kExitOk : kExitFailure;
}

}  // namespace zelmar::cli
