#pragma once
// The query language bound to a database (the open one unless given): words are
// looked up with the morphology, their lists read from word.d3, the lists combined
// by the merges of list_merge.h, and the result corrected in the long verses
// (long_verses.h).
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/search/query.h"

namespace zelmar {

class ListBlocks;
class LongVerseCache;
class Morphology;
class TextStore;
class WordIndex;

// What a search reads: the text store, word index and morphology of one
// database, what its searches learnt of its long verses, and the lists of its
// word.d3 read so far. Null parts are the open database's (looked up at each use:
// it may be opened again meanwhile); a null cache is the process's one, checked
// against the open word.d3 before each use.
struct SearchData {
  TextStore* text = nullptr;
  WordIndex* words = nullptr;
  Morphology* morphology = nullptr;
  LongVerseCache* longVerses = nullptr;
  ListBlocks* lists = nullptr;
};

struct ListSkips;

class DatabaseQueryIndex : public QueryIndex {
 public:
  // On the open database, or on data.
  DatabaseQueryIndex() : DatabaseQueryIndex(SearchData{}) {}
  explicit DatabaseQueryIndex(SearchData data);

  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override;
  ListResult ReadWordList(const WordEntry& entry) override;
  // The proximity merges: when one side is much longer than the other and its
  // lists are ones read from word.d3 with their skip tables, it is skipped through
  // (list_skips.h); otherwise the merges of list_merge.h.
  ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) override;
  ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) override;
  ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                          std::vector<std::unique_ptr<Hits>> right) override;
  ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                             std::vector<std::unique_ptr<Hits>> right) override;
  // A chain of whole-verse '&' at once when every list of it has its skip table
  // (NearOfAllSkipping), else pair by pair.
  ListResult NearOfAll(int32_t lo, int32_t hi, std::vector<std::vector<std::unique_ptr<Hits>>> operands) override;
  // Checks a list that reached no merge, and corrects the verses of more than 63
  // words (long_verses.h).
  int FinishList(const ResolvedQuery& query, Hits& list) override;
  // Only the verses of the results are wanted (a list of references): a long verse
  // is then read only where the lists cannot tell whether the query matches there,
  // and the results' positions in the other long verses are the merges' ones.
  void WantVersesOnly() { versesOnly_ = true; }
  // "word.d2" once a block of the dictionary failed to read during this search
  // (an exact form's look-up, or the correction of long verses).
  const char* DamagedFile() const override;

 private:
  ListResult Proximity(int32_t lo, int32_t hi, bool notNear, std::vector<std::unique_ptr<Hits>> left,
                       std::vector<std::unique_ptr<Hits>> right);

  SearchData data_;
  int dictionaryFailures_ = 0;  // the dictionary's failed reads before this search
  bool versesOnly_ = false;
  // The skip tables of the lists this search has read and not yet merged, by list.
  std::vector<std::pair<const Hits*, const ListSkips*>> skips_;
};

class LongVerseIndex;
class LongVerseSource;
// A database (the open one where data has no parts) as the long-verse correction
// reads it.
std::unique_ptr<LongVerseSource> MakeDatabaseLongVerses(SearchData data = SearchData());

// What is known of the long verses of the open database (long_verses.h), kept
// between searches while the same database is open; null when none is open.
LongVerseIndex* OpenDatabaseLongVerses();
void DropDatabaseLongVerses();

// What the searches of one database learnt of its long verses, kept with it.
class LongVerseCache {
 public:
  // data.longVerses is not used.
  explicit LongVerseCache(SearchData data);
  ~LongVerseCache();
  LongVerseCache(const LongVerseCache&) = delete;
  LongVerseCache& operator=(const LongVerseCache&) = delete;
  LongVerseIndex* Index();  // null when word.d3 is not open
  void Drop();

 private:
  struct Slot;
  std::unique_ptr<Slot> slot_;
};

}  // namespace zelmar
