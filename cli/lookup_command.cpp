// zelmar-cli lookup WORD: what one query word finds, entry by entry, with the
// word forms of the text each entry covers.
#include <algorithm>
#include <map>
#include <ostream>

#include "cli/commands.h"
#include "cli/search_command.h"
#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/base/file_bytes.h"
#include "engine/search/lexer.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_entry_file.h"
#include "engine/search/word_index.h"
#include "engine/text/charset.h"
#include "engine/database.h"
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

bool Positions(const WordEntry& entry, std::vector<uint32_t>* positions) {
  std::string list;
  return ReadOccurrenceList(entry, &list) &&
         IsSoundOccurrenceList(reinterpret_cast<const uint8_t*>(list.data()), list.size()) &&
         DecodeOccurrenceList(list, positions);
}

}  // namespace

int RunLookup(const std::vector<std::string>& args, CommandContext& context) {
  if (args.size() != 1) {
    context.err << "zelmar-cli lookup: give one word\n" << kLookupUsage;
    return kExitNotFound;
  }
  std::string text;
  std::string error;
  if (!ArgumentTo1251(args[0], &text, &error)) {
    context.err << "zelmar-cli lookup: " << error << "\n";
    return kExitNotFound;
  }
  WindowsToDosText(text.c_str(), text.data());
  Lexer lexer(text, kNoVerseMarker);
  const int token = lexer.NextToken();
  const std::string word(lexer.word_view());
  const int capitals = lexer.capitals();
  const int hyphen = lexer.hyphen_position();
  if (token != kTokenWord || lexer.NextToken() != kTokenEnd) {
    context.err << "zelmar-cli lookup: \"" << args[0] << "\" is not one Russian word\n";
    return kExitNotFound;
  }

  std::vector<WordEntry> found;
  LookUpWord(word.c_str(), static_cast<int>(word.size()), capitals, hyphen, &found);
  if (found.empty()) {
    context.err << "zelmar-cli lookup: " << Cp866ToUtf8(word) << ": not in the text\n";
    return kExitNotFound;
  }

  // The positions of every entry found.
  std::vector<std::vector<uint32_t>> entryPositions(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (!Positions(found[i], &entryPositions[i])) {
      context.err << "zelmar-cli lookup: word.d3: the list of entry " << found[i].key << " cannot be read\n";
      return kExitFailure;
    }
  }
  // The forms: each dictionary line's own lists, counted where they meet an entry's.
  std::string d1;
  if (!ReadWholeFile(DatabasePath("word.d1"), kMaxWordEntryFileBytes, &d1)) {
    context.err << "zelmar-cli lookup: word.d1: " << FileErrorText(errno) << "\n";
    return kExitFailure;
  }
  std::vector<WordEntry> records(d1.size() / kWordEntrySize);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i] = DecodeWordEntry(reinterpret_cast<const uint8_t*>(d1.data()) + i * kWordEntrySize);
  }
  std::vector<std::vector<std::pair<std::string, size_t>>> forms(found.size());
  std::vector<int32_t> keys;
  std::vector<uint32_t> positions;
  for (int n = 0; n < DictionaryLineCount(); ++n) {
    keys.clear();
    if (!DictionaryLineKeys(n, &keys) || keys.empty()) continue;
    positions.clear();
    for (int32_t key : keys) {
      auto it = std::lower_bound(records.begin(), records.end(), key,
                                 [](const WordEntry& e, int32_t k) { return e.key < k; });
      std::vector<uint32_t> own;
      if (it != records.end() && it->key == key && Positions(*it, &own)) positions.insert(positions.end(), own.begin(), own.end());
    }
    // An entry's list is the union of the lists of the forms it covers, so a form
    // it covers has all its occurrences in it. The words after the 63rd of a long
    // verse all take the position of the 63rd, so a form met only there is taken
    // when looking it up finds the entry too.
    const bool onlyFolded = std::all_of(positions.begin(), positions.end(), [](uint32_t p) { return p % 64 == 63; });
    std::string lower;
    std::vector<WordEntry> ownEntries;
    for (size_t i = 0; i < found.size(); ++i) {
      const std::vector<uint32_t>& entry = entryPositions[i];
      const bool covered = !positions.empty() && std::all_of(positions.begin(), positions.end(), [&entry](uint32_t p) {
        return std::binary_search(entry.begin(), entry.end(), p);
      });
      if (!covered) continue;
      if (lower.empty()) {
        const std::optional<std::string> head = DictionaryHeadWord(n);
        lower = head ? *head : "?";
        for (char& c : lower) c = LowerCase1251(c);
      }
      if (onlyFolded) {
        std::string dos = lower;
        WindowsToDosText(dos.c_str(), dos.data());
        LookUpWord(dos.c_str(), static_cast<int>(dos.size()), 0, 0, &ownEntries);
        const int32_t key = found[i].key;
        if (std::none_of(ownEntries.begin(), ownEntries.end(), [key](const WordEntry& e) { return e.key == key; })) {
          continue;
        }
      }
      forms[i].emplace_back(Cp1251ToUtf8(lower), positions.size());
    }
  }

  size_t total = 0;
  for (const auto& p : entryPositions) total += p.size();
  context.out << Cp866ToUtf8(word) << ": " << Count(found.size(), "entry", "entries") << ", "
              << Count(total, "occurrence", "occurrences") << "\n";
  for (size_t i = 0; i < found.size(); ++i) {
    context.out << "  " << KindName(found[i].key) << ' ' << found[i].key << ": "
                << Count(entryPositions[i].size(), "occurrence", "occurrences") << " in "
                << Count(forms[i].size(), "form", "forms") << "\n";
    for (const auto& [form, count] : forms[i]) context.out << "    " << form << '\t' << count << '\n';
  }
  context.out.flush();
  return context.out ? kExitOk : kExitFailure;
}

}  // namespace zelmar::cli
