#pragma once
// The word positions a word finds in the open database, as a reader types it: the
// entries LookUpWord gives it, their occurrence lists read and merged, ascending,
// each position once. In lower case a word finds every form of its lexemes; typed
// in capitals, exactly its own form.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/search/word_entry.h"

namespace zelmar {

class Morphology;
class WordIndex;

// The positions of the entry's list (in words, else the open database's index);
// false when it cannot be read or is not a list word.d3's writer could have made.
bool ReadEntryPositions(const WordEntry& entry, std::vector<uint32_t>* positions);
bool ReadEntryPositions(const WordIndex& words, const WordEntry& entry, std::vector<uint32_t>* positions);

// True when the position is at the last word number of its verse, which every word
// of a long verse from the 63rd on shares (long_verses.h).
bool AtLastWordNumber(uint32_t position);

// Decoded occurrence lists by key, for a caller that looks up many words (the
// forms of one lexeme read the same lists again). Good for one open database.
class OccurrenceListCache {
 public:
  // Over the open database's index, or over words.
  OccurrenceListCache() = default;
  explicit OccurrenceListCache(const WordIndex& words) : words_(&words) {}

  // ReadEntryPositions, once per key; null when that fails.
  const std::vector<uint32_t>* Positions(const WordEntry& entry);

 private:
  const WordIndex* words_ = nullptr;
  std::unordered_map<int32_t, std::vector<uint32_t>> lists_;
};

// The entries of word (code page 866, lower case, hyphens as typed) looked up in
// lower case, or as typed in capitals: its letters all capitals. Returns their
// number. In the open database, or with morphology over words.
int LookUpTypedWord(std::string_view word, bool capitals, std::vector<WordEntry>* entries);
int LookUpTypedWord(const Morphology& morphology, WordIndex& words, std::string_view word, bool capitals,
                    std::vector<WordEntry>* entries);

// The union of the entries' lists, ascending; none when one of them cannot be read.
std::optional<std::vector<uint32_t>> PositionsOfEntries(const std::vector<WordEntry>& entries,
                                                        OccurrenceListCache* cache = nullptr);

// The positions the word finds (LookUpTypedWord, then PositionsOfEntries); none
// when a list of its entries cannot be read.
std::optional<std::vector<uint32_t>> PositionsOfWord(std::string_view word, bool capitals,
                                                     OccurrenceListCache* cache = nullptr);
std::optional<std::vector<uint32_t>> PositionsOfWord(const Morphology& morphology, WordIndex& words,
                                                     std::string_view word, bool capitals,
                                                     OccurrenceListCache* cache);

}  // namespace zelmar
