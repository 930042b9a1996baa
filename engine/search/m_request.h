#pragma once
// The query language bound to the open database: words are looked up with the
// morphology, their lists read from word.d3, the lists combined by the merges of
// list_merge.h, and the result corrected in the long verses (long_verses.h).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/search/query.h"

namespace zelmar {

class DatabaseQueryIndex : public QueryIndex {
 public:
  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override;
  ListResult ReadWordList(const WordEntry& entry) override;
  // Checks a list that reached no merge, and corrects the verses of more than 63
  // words (long_verses.h).
  int FinishList(const ResolvedQuery& query, Hits& list) override;
};

class LongVerseIndex;
// What is known of the long verses of the open database (long_verses.h), kept
// between searches while the same database is open; null when none is open.
LongVerseIndex* OpenDatabaseLongVerses();
void DropDatabaseLongVerses();

}  // namespace zelmar
