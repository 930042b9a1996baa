/*
 * Turns a typed word into the sorted positions where it occurs. LookUpTypedWord asks the
 * morphology for index entries, and PositionsOfEntries fetches their lists through an
 * OccurrenceListCache and merges them. A list reaches the merge only after it has been read,
 * checked and decoded. One list that fails makes the whole result nullopt, so a caller can tell
 * damage from a word that occurs nowhere.
 */
#include "engine/search/word_positions.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/search/long_verses.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"

namespace zelmar {

bool ReadEntryPositions(const WordEntry& entry, std::vector<uint32_t>* positions) {
  return ReadEntryPositions(DefaultWordIndex(), entry, positions);
}

bool ReadEntryPositions(const WordIndex& words, const WordEntry& entry, std::vector<uint32_t>* positions) {
  std::string list;
  // The order matters: the decoder runs only on bytes that the soundness check has accepted.
  return words.ReadOccurrenceList(entry, &list) &&
         IsSoundOccurrenceList(reinterpret_cast<const uint8_t*>(list.data()), list.size()) &&
         DecodeOccurrenceList(list, positions);
}

// The word number is the low six bits: 5 * 64 + 63 = 383, and 383 & 63 = 63.
bool AtLastWordNumber(uint32_t position) { return (position & 63u) == kLastWordNumber; }

const std::vector<uint32_t>* OccurrenceListCache::Positions(const WordEntry& entry) {
  auto it = lists_.find(entry.key);
  if (it != lists_.end()) return &it->second;
  std::vector<uint32_t> positions;
  // A failure is not stored, so the next call for this key reads again.
  if (!ReadEntryPositions(words_ != nullptr ? *words_ : DefaultWordIndex(), entry, &positions)) return nullptr;
  // Map nodes stay put on rehash, so pointers handed out earlier survive later insertions.
  return &lists_.emplace(entry.key, std::move(positions)).first->second;
}

int LookUpTypedWord(std::string_view word, bool capitals, std::vector<WordEntry>* entries) {
  return LookUpTypedWord(DefaultMorphology(), DefaultWordIndex(), word, capitals, entries);
}

int LookUpTypedWord(const Morphology& morphology, WordIndex& words, std::string_view word, bool capitals,
                    std::vector<WordEntry>* entries) {
  // Hyphens are not letters: six characters with one hyphen count as 5.
  const int letters = static_cast<int>(word.size() - std::count(word.begin(), word.end(), '-'));
  return morphology.LookUpWord(words, word, capitals ? letters : 0, entries);
}

std::optional<std::vector<uint32_t>> PositionsOfEntries(const std::vector<WordEntry>& entries,
                                                        OccurrenceListCache* cache) {
  OccurrenceListCache local;
  OccurrenceListCache& lists = cache != nullptr ? *cache : local;
  std::vector<uint32_t> out;
  std::vector<uint32_t> merged;
  for (const WordEntry& entry : entries) {
    const std::vector<uint32_t>* positions = lists.Positions(entry);
    if (positions == nullptr) return std::nullopt;
    merged.clear();
    // Needs both inputs ascending; a position present in both is written once.
    std::set_union(out.begin(), out.end(), positions->begin(), positions->end(), std::back_inserter(merged));
    out.swap(merged);
  }
  return out;
}

std::optional<std::vector<uint32_t>> PositionsOfWord(std::string_view word, bool capitals,
                                                     OccurrenceListCache* cache) {
  std::vector<WordEntry> entries;
  // No entries is not a failure: the merge then returns an empty vector.
  LookUpTypedWord(word, capitals, &entries);
  return PositionsOfEntries(entries, cache);
}

std::optional<std::vector<uint32_t>> PositionsOfWord(const Morphology& morphology, WordIndex& words,
                                                     std::string_view word, bool capitals,
                                                     OccurrenceListCache* cache) {
  std::vector<WordEntry> entries;
  LookUpTypedWord(morphology, words, word, capitals, &entries);
  // The fallback cache must be over words; PositionsOfEntries' own would read the default index.
  OccurrenceListCache local(words);
  return PositionsOfEntries(entries, cache != nullptr ? cache : &local);
}

}  // namespace zelmar
