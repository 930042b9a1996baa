#pragma once
// mRequest: the query language bound to the engine. Words are looked up with the
// morphology, their lists read from word.d3, and lists combined by the merges of
// list_merge.h.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/query.h"

namespace zelmar {

class LongVerseCache;
class Morphology;
class TextStore;
class WordIndex;

// What a request reads: the text store, word index and morphology of one
// database, and what its searches learnt of its long verses (null: the process's
// cache, checked against the open word.d3 before each use). The default is the
// open database's.
struct SearchData {
  TextStore* text = nullptr;
  WordIndex* words = nullptr;
  Morphology* morphology = nullptr;
  LongVerseCache* longVerses = nullptr;
};
SearchData DefaultSearchData();

class mRequest : public tRequest {
 public:
  // text1251: the query as typed, code page 1251; the request works on its own
  // code page 866 copy, so the caller's text is never changed.
  explicit mRequest(const std::string& text1251) : mRequest(text1251, DefaultSearchData()) {}
  mRequest(const std::string& text1251, SearchData data);

  ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                        std::unique_ptr<Hits> right) override;
  ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                       std::unique_ptr<Hits> right) override;
  ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                          std::unique_ptr<Hits> right) override;
  ListResult UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) override;
  ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                          std::vector<std::unique_ptr<Hits>> right) override;
  ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                             std::vector<std::unique_ptr<Hits>> right) override;
  ListResult ReadWordList(const WordEntry& entry) override;
  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override;
  // Corrects the verses of more than 63 words (long_verses.h).
  int FinishList(Hits& list) override;

  const SearchData& data() const { return data_; }

 private:
  SearchData data_;
};

// A typed query (code page 1251) as the parser reads it (code page 866): the
// Russian letters converted, ё/Ё read as е/Е, quotes, dashes and the no-break space
// as blanks, and every other character above 127 (the Ukrainian and Belarusian
// letters, «№», the bytes no character has) as a byte the parser refuses, so
// that none of them is taken for a Russian letter. One byte stays one byte.
std::string QueryTextToDos(const std::string& text1251);

class LongVerseIndex;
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

// The engine's request for a query text in code page 1251, on the open database
// or on data.
std::unique_ptr<tRequest> MakeSearchRequest(const std::string& text1251);
std::unique_ptr<tRequest> MakeSearchRequest(const std::string& text1251, SearchData data);

}  // namespace zelmar
