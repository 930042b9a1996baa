// zelmar-cli lookup WORD: what one query word finds, entry by entry, with the
// word forms of the text each entry covers.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/search_command.h"
#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/search/lexer.h"
#include "engine/search/morphology.h"
#include "engine/search/word_index.h"
#include "engine/search/word_positions.h"
#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::cli {

const char* const kLookupUsage =
    "Usage: zelmar-cli [--data DIR] lookup WORD\n"
    "\n"
    "Looks WORD up as a query would: its entries (stem entries of the morphology,\n"
    "an unanalysed stem, or, for a word typed in capitals, its exact form), each with\n"
    "its number of occurrences and the word forms of the text it covers (those all\n"
    "of whose occurrences it lists), with how often each occurs. Exit status 2 when\n"
    "the word is not in the text.\n"
    "\n"
    "  zelmar-cli lookup земля      (all forms of земля)\n"
    "  zelmar-cli lookup ЗЕМЛИ      (exactly the form земли)\n";

namespace {

const char* KindName(int32_t key) {
  switch (KindOfEntryKey(key)) {
    case EntryKeyKind::kStem: return "stem entry";
    case EntryKeyKind::kUnanalysedStem: return "unanalysed stem";
    case EntryKeyKind::kExactForm: return "exact form";
    default: return "entry";
  }
}

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The word of the command line as the query lexer reads it (code page 866, lower
// case), with the capitals typed.
struct TypedWord {
  std::string word;
  int capitals = 0;
};

// False with the message when the argument is not one Russian word.
bool ReadTypedWord(const std::string& argument, TypedWord* typed, std::string* error) {
  std::string text;
  if (!ArgumentTo1251(argument, &text, error)) return false;
  WindowsToDosText(text.c_str(), text.data());
  Lexer lexer(text, kNoVerseMarker);
  const int token = lexer.NextToken();
  typed->word = std::string(lexer.word_view());
  typed->capitals = lexer.capitals();
  if (token != kTokenWord || lexer.NextToken() != kTokenEnd) {
    *error = "\"" + argument + "\" is not one Russian word";
    return false;
  }
  return true;
}

// A form of the text an entry covers, with its number of occurrences.
using CoveredForm = std::pair<std::string, size_t>;  // UTF-8

// The positions of dictionary line n: those of the lists of its keys, in the
// order of the keys (a key without a readable list adds none); none when the
// line cannot be read.
std::optional<std::vector<uint32_t>> LinePositions(int n) {
  std::vector<int32_t> keys;
  std::vector<uint32_t> positions;
  if (!DictionaryLineKeys(n, &keys)) return std::nullopt;
  for (int32_t key : keys) {
    WordEntry entry;
    std::vector<uint32_t> own;
    if (FindWordEntry(key, &entry) && ReadEntryPositions(entry, &own)) {
      positions.insert(positions.end(), own.begin(), own.end());
    }
  }
  return positions;
}

// The head word of line n in lower case, code page 1251 ("?" when it cannot be read).
std::string LowerHeadWord(int n) {
  const std::optional<std::string> head = DictionaryHeadWord(n);
  std::string lower = head ? *head : "?";
  for (char& c : lower) c = LowerCase1251(c);
  return lower;
}

// True when looking up the form (code page 1251, in lower case) finds the key.
bool FormFindsKey(const std::string& lower1251, int32_t key) {
  std::string dos = lower1251;
  WindowsToDosText(dos.c_str(), dos.data());
  std::vector<WordEntry> entries;
  LookUpWord(dos, 0, &entries);
  return std::any_of(entries.begin(), entries.end(), [key](const WordEntry& e) { return e.key == key; });
}

// The forms of the text each entry found covers: the dictionary lines all of whose
// occurrences lie in the entry's list (an entry's list is the union of the lists
// of the forms it covers). The words from the 63rd of a long verse on all share
// one position, so a form met only there is taken when looking it up finds the
// entry too. None when a line of the dictionary cannot be read.
std::optional<std::vector<std::vector<CoveredForm>>> CoveredForms(
    const std::vector<WordEntry>& found, const std::vector<std::vector<uint32_t>>& entryPositions) {
  std::vector<std::vector<CoveredForm>> forms(found.size());
  for (int n = 0; n < DictionaryLineCount(); ++n) {
    const std::optional<std::vector<uint32_t>> read = LinePositions(n);
    if (!read) return std::nullopt;
    const std::vector<uint32_t>& positions = *read;
    if (positions.empty()) continue;
    const bool onlyAtLastWord = std::all_of(positions.begin(), positions.end(), AtLastWordNumber);
    std::string lower;
    for (size_t i = 0; i < found.size(); ++i) {
      const std::vector<uint32_t>& entry = entryPositions[i];
      const bool covered = std::all_of(positions.begin(), positions.end(), [&entry](uint32_t p) {
        return std::binary_search(entry.begin(), entry.end(), p);
      });
      if (!covered) continue;
      if (lower.empty()) lower = LowerHeadWord(n);
      if (onlyAtLastWord && !FormFindsKey(lower, found[i].key)) continue;
      forms[i].emplace_back(Cp1251ToUtf8(lower), positions.size());
    }
  }
  return forms;
}

void PrintEntries(const std::string& word, const std::vector<WordEntry>& found,
                  const std::vector<std::vector<uint32_t>>& entryPositions,
                  const std::vector<std::vector<CoveredForm>>& forms, std::ostream& out) {
  size_t total = 0;
  for (const auto& p : entryPositions) total += p.size();
  out << Cp866ToUtf8(word) << ": " << Count(found.size(), "entry", "entries") << ", "
      << Count(total, "occurrence", "occurrences") << "\n";
  for (size_t i = 0; i < found.size(); ++i) {
    out << "  " << KindName(found[i].key) << ' ' << found[i].key << ": "
        << Count(entryPositions[i].size(), "occurrence", "occurrences") << " in "
        << Count(forms[i].size(), "form", "forms") << "\n";
    for (const auto& [form, count] : forms[i]) out << "    " << form << '\t' << count << '\n';
  }
}

}  // namespace

int RunLookup(const std::vector<std::string>& args, CommandContext& context) {
  if (args.size() != 1) {
    context.err << "zelmar-cli lookup: give one word\n" << kLookupUsage;
    return kExitBadInput;
  }
  TypedWord typed;
  std::string error;
  if (!ReadTypedWord(args[0], &typed, &error)) {
    context.err << "zelmar-cli lookup: " << error << "\n";
    return kExitBadInput;
  }
  const std::string& word = typed.word;
  std::vector<WordEntry> found;
  if (LookUpWord(word, typed.capitals, &found) < 0) {
    context.err << "zelmar-cli lookup: word.d2: cannot be read\n";
    return kExitFailure;
  }
  if (found.empty()) {
    context.err << "zelmar-cli lookup: " << Cp866ToUtf8(word) << ": not in the text\n";
    return kExitBadInput;
  }
  std::vector<std::vector<uint32_t>> entryPositions(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (!ReadEntryPositions(found[i], &entryPositions[i])) {
      context.err << "zelmar-cli lookup: word.d3: the list of entry " << found[i].key << " cannot be read\n";
      return kExitFailure;
    }
  }
  const auto forms = CoveredForms(found, entryPositions);
  if (!forms) {
    context.err << "zelmar-cli lookup: word.d2: cannot be read\n";
    return kExitFailure;
  }
  PrintEntries(word, found, entryPositions, *forms, context.out);
  context.out.flush();
  return context.out ? kExitOk : kExitFailure;
}

}  // namespace zelmar::cli
