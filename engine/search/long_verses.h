#pragma once
// Exact results in long verses.
//
// A position has room for 63 word numbers, so in a verse of more than 63 words the
// index gives every word after the 62nd the position verse * 64 + 63. Distances
// and highlights that involve those words cannot be told from the lists alone.
// After a query is evaluated, every long verse where one of its words has a
// position at word 63 is evaluated again on its own words, re-read from the text
// with their true numbers, and the result list is corrected there: it holds the
// true positions below 63, position 63 when a word from the 63rd on matched, and
// (Hits::LongVerseWords) the true numbers of the matched words from the 63rd on.
//
// Whether a word from the 63rd on belongs to a query word's index entry is decided
// from the index itself. A word is in the list of a stem entry only where the
// look-up of its form finds that entry (the builder checks this of every form of
// the text), so a form whose look-up does not find one of the query's entries is
// not read at all. Of the rest: the word's exact form has a list of its own, and one of
// its positions that names a single word (below 63, or 63 in a verse of at most 63
// words) lies in the entry's list exactly when the form is one of the entry's. A
// form that occurs only from the 63rd word of long verses on has no such position;
// it belongs to the entry when all its positions are in the entry's list and the
// look-up of the form finds the entry. Such a position comes from a verse already
// read where it can (its words up to the 62nd), else from the form's own list,
// which is decoded only up to it; a position at word 63 of a verse not known to be
// long is looked into only when the entry's list holds it.
//
// The merges stay as they are: this is a step of its own over the evaluated list.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/search/hits.h"
#include "engine/search/query.h"

namespace zelmar {

inline constexpr uint32_t kLastWordNumber = 63;

// One word of a verse as a source reads it.
struct SourceWord {
  int32_t verse = 0;      // the verse's number
  uint32_t word = 0;      // its number in the verse as the index numbers it, from 1
  std::string_view text;  // lower case, code page 866
};

// Where the words of verses and the lists come from (the database, or a test's
// fixture).
class LongVerseSource {
 public:
  virtual ~LongVerseSource() = default;
  // The words of the verse and of the other verses read with it (its chapter), in
  // order; the texts stay valid until the next call. False when the verse cannot
  // be read.
  virtual bool VerseWords(int32_t verse, std::vector<SourceWord>* words) = 0;
  // The words of the verse alone, as VerseWords numbers them, where reading them
  // costs less than the chapter; the chapter's by default.
  virtual bool VerseAloneWords(int32_t verse, std::vector<SourceWord>* words) { return VerseWords(verse, words); }
  // The positions of an index entry's list; false when it cannot be read.
  virtual bool EntryList(int32_t key, std::vector<uint32_t>* positions) = 0;
  // The key of the exact-form list of a form of the text and its positions up to
  // the first whose word is below 63, that one included (all of them when none
  // is): the rest need not be decoded. False when the form has none or it cannot
  // be read.
  virtual bool FormListHead(std::string_view form, int32_t* key, std::vector<uint32_t>* positions) = 0;
  // The keys the look-up of the form (in lower case) finds.
  virtual void LookUpKeys(std::string_view form, std::vector<int32_t>* keys) = 0;
  // The form (lower case) whose own list an exact-form key is; false when that is
  // not known, and then any form may be it.
  virtual bool ExactFormOf(int32_t /*key*/, std::string* /*form*/) { return false; }
};

// The word numbers (ascending) that the query matches in one verse, given the word
// numbers of the verse that each entry of its words holds (by entry key). The
// merges' rules: a word is the union of its entries, a '|' the union of its sides;
// a '&' keeps the words of both sides that have a partner on the other side within
// lo..hi (right minus left); a '~' keeps the left words without one.
std::vector<uint32_t> EvaluateInVerse(const ResolvedQuery& query,
                                      const std::map<int32_t, std::vector<uint32_t>>& entryWords);

// Replaces the positions of each verse of exact in list by its true word numbers
// (ascending): those below 63 as they are, the rest as position 63 and as the list's
// long-verse words. False when the list cannot grow.
bool SpliceLongVerses(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list);

// What a corrected list must get right in the long verses: every position (for
// highlights and word numbers), or only which verses it holds (for a list of
// references). With kVerses a verse is read only where the lists cannot tell
// whether the query matches there, and the positions of the other long verses stay
// as the merges gave them.
enum class LongVerseDetail { kPositions, kVerses };

// What is known of the long verses of one database: the verses' words, the forms'
// own lists, and for each entry looked at the true words it holds in the long verses.
// It only grows, so one index serves every search on that database.
class LongVerseIndex {
 public:
  explicit LongVerseIndex(LongVerseSource& source) : source_(source) {}
  LongVerseIndex(const LongVerseIndex&) = delete;
  LongVerseIndex& operator=(const LongVerseIndex&) = delete;

  // Corrects list, the evaluated result of the query (whose words' entries are
  // those of the database), in every long verse where an entry has a position at
  // word 63. False when something cannot be read (list is then unchanged).
  bool Correct(const ResolvedQuery& query, Hits& list, LongVerseDetail detail = LongVerseDetail::kPositions);

  // Positions held in decoded lists; the caller may drop an index that grew large.
  size_t CachedPositions() const { return cachedPositions_; }

 private:
  struct Entry {
    std::vector<uint32_t> positions;                    // the whole list
    std::map<uint32_t, std::vector<uint32_t>> inLong;   // long verse -> true words, once worked out
    std::vector<uint32_t> atLastWord;                   // the verses where the list has word 63
  };
  // A form of the text, by its number (0 is no word: the place of a letter label).
  struct Form {
    std::string_view text;  // in letters_
    // A position that names one word of the form (from a verse read, or from its
    // own list), 0 while none is known.
    uint32_t singleWord = 0;
    bool looked = false;  // its own list has been read
    // No word below 63 in its list: whether a position at word 63 lies in a verse
    // of at most 63 words is found out only for those an entry's list holds.
    bool lateOnly = false;
    int32_t key = -1;     // from its own list
    std::vector<uint32_t> positions;  // its whole list, kept only when it has no word below 63
    bool keysKnown = false;           // lookUpKeys holds what its look-up finds
    std::vector<int32_t> lookUpKeys;
  };
  // FNV-1a: the words are short, and the library's hash costs more than the rest
  // of a look-up.
  static uint32_t HashOf(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
  }

  uint32_t FormNumber(std::string_view text);
  bool Placed(uint32_t form) const { return form == 0 || forms_[form].singleWord != 0 || forms_[form].looked; }
  bool EntryOf(int32_t key, Entry** out);
  // The verse's words by form number, word n at element n - 1; those of the other
  // verses of its chapter come with them unless alone.
  bool WordsOf(uint32_t verse, const std::vector<uint32_t>** words, bool alone = false);
  // Reads the own lists of the forms not placed yet, in the dictionary's order,
  // which keeps its block at hand from one to the next.
  bool PlaceForms(std::vector<uint32_t>& forms);
  bool LookUpForm(uint32_t form);
  // Finds, for a form whose list has no word below 63, a position at word 63 in a
  // verse of at most 63 words among those the entry's list holds, if any.
  bool SettleLateOnly(uint32_t form, const std::vector<uint32_t>& entryList);
  bool Belongs(uint32_t form, int32_t key, const std::vector<uint32_t>& entryList, bool* belongs);
  bool LookUpFinds(uint32_t form, int32_t key);
  // False when the form cannot be one of the entry's: no word, a stem entry its
  // look-up does not find, or another form's own list.
  bool MayBelong(uint32_t form, int32_t key);
  // The true words of an entry in a verse: from its list below 63, and from the
  // verse's words from the 63rd on when the list has 63 there.
  bool WordsInVerse(int32_t key, uint32_t verse, std::vector<uint32_t>* words);
  // False when the tree cannot match in the verse at all: a word none of whose
  // entries has a word there, a conjunction with a side that cannot, an exclusion
  // whose left cannot.
  bool MayMatchIn(const ResolvedQuery& query, const QueryNode& node, uint32_t verse);
  // True when the tree (without '~') matches the verse on the entries' words below
  // 63 alone, which are exact: their own words from the 63rd on can only add to that.
  bool MatchesBelowLastWord(const ResolvedQuery& query, const std::set<int32_t>& keys, uint32_t verse);

  LongVerseSource& source_;
  std::map<int32_t, Entry> entries_;
  std::vector<Form> forms_ = std::vector<Form>(1);
  // The forms' numbers by their letters, open addressing (0 an empty slot); the
  // slots are a power of two, at most half of them taken.
  std::vector<uint32_t> formSlots_;
  std::vector<std::unique_ptr<char[]>> letters_;  // the forms' letters, in blocks that stay put
  char* nextLetter_ = nullptr;                    // where the next form's go
  size_t lettersLeft_ = 0;                        // room from there in the last block
  std::unordered_map<uint32_t, std::vector<uint32_t>> verses_;
  // Long verse << 32 | entry key: the verse's forms from the 63rd word on that may
  // be the entry's are placed.
  std::unordered_set<uint64_t> placedFor_;
  // The forms of the exact-form keys asked about ("" when not known).
  std::unordered_map<int32_t, std::string> exactForms_;
  std::vector<SourceWord> read_;               // what the source gave last
  size_t cachedPositions_ = 0;
};

}  // namespace zelmar
