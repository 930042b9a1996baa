#pragma once
// The query language bound to the open database: words are looked up with the
// morphology, their lists read from word.d3, the lists combined by the merges of
// list_merge.h, and the result corrected in the long verses (long_verses.h).
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/search/query.h"

namespace zelmar {

struct ListSkips;

class DatabaseQueryIndex : public QueryIndex {
 public:
  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override;
  ListResult ReadWordList(const WordEntry& entry) override;
  // The proximity merges: when one side is much longer than the other and every
  // list is one read from word.d3 with its skip table, the longer is skipped
  // through (list_skips.h); otherwise the merges of list_merge.h.
  ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) override;
  ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) override;
  ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                          std::vector<std::unique_ptr<Hits>> right) override;
  ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                             std::vector<std::unique_ptr<Hits>> right) override;
  // Checks a list that reached no merge, and corrects the verses of more than 63
  // words (long_verses.h).
  int FinishList(const ResolvedQuery& query, Hits& list) override;

 private:
  ListResult Proximity(int32_t lo, int32_t hi, bool notNear, std::vector<std::unique_ptr<Hits>> left,
                       std::vector<std::unique_ptr<Hits>> right);
  // The skip tables of the lists this search has read and not yet merged, by list.
  std::vector<std::pair<const Hits*, const ListSkips*>> skips_;
};

class LongVerseIndex;
// What is known of the long verses of the open database (long_verses.h), kept
// between searches while the same database is open; null when none is open.
LongVerseIndex* OpenDatabaseLongVerses();
void DropDatabaseLongVerses();

}  // namespace zelmar
