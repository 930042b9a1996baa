#pragma once
// The builder's check of its own output: the database in a folder is opened with
// the engine and every word form of the text looked up as a reader would type it.
// In lower case a form must find all its occurrences; in capitals (the exact form)
// exactly its occurrences. And a stem entry may hold a word only where the look-up
// of its form finds that entry: the search decides by the look-up which words past
// the 62nd of a verse can be an entry's.
#include <cstddef>
#include <string>
#include <vector>

#include "builder/text_words.h"

namespace zelmar::builder {

struct IndexCheckReport {
  std::size_t forms = 0;                   // forms looked up, each in both ways
  std::vector<std::string> missed;         // lower case: some occurrences not found
  std::vector<std::string> capitalsWrong;  // capitals: not exactly the form's occurrences
  // Forms with a word in a stem entry that their lower-case look-up does not find.
  std::vector<std::string> entriesNotFound;
  std::size_t mostEntries = 0;             // entries of the largest look-up result
  std::string mostEntriesForm;
  double seconds = 0;
};

// A corruption with the reason when the database built cannot be opened; the
// forms that fail are in the report.
Status CheckIndex(const std::string& folder, const TextWords& words, IndexCheckReport* report);

}  // namespace zelmar::builder
