#pragma once
// The word forms of the text with the positions where they occur, numbered the way
// the chapter preparation numbers them: the engine's own chapter scanner runs over
// each chapter's raw text as TChapter::Text gives it.
//
// Position = verse number * 64 + word number in the verse (from 1). A verse has
// room for 63 numbers: its words after the 63rd all take number 63, so that they
// stay findable in their verse.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::builder {

inline constexpr int kWordsPerVerse = 63;

struct TextWordForm {
  std::vector<std::uint32_t> positions;  // ascending, no repeats
  std::uint32_t count = 0;               // occurrences (folded words each count)
  // How the text writes it: in lower case; with a capital where no sentence
  // begins (after a letter, a comma, a semicolon, ...). A capital that may be a
  // sentence's (at the start of a chapter, after '.', '!', '?' or ':') counts in
  // neither.
  std::uint32_t lowerCase = 0;
  std::uint32_t capitalised = 0;
};

struct TextWords {
  // Word form (code page 866, lower case) -> where it occurs.
  std::unordered_map<std::string, TextWordForm> forms;
  std::uint64_t runningWords = 0;  // word tokens of the text
  std::uint64_t foldedWords = 0;   // words after the 63rd of their verse
  std::uint32_t foldedVerses = 0;  // verses with more than 63 words
};

// Adds the words of one chapter's raw text; its first verse is verse number
// firstVerse.
void AddChapterWords(std::string_view chapterText, std::int32_t firstVerse, TextWords& words);

// Reads every chapter of the text store in folder (text.d0, text.d2); a
// corruption naming the file that cannot be read or decoded.
Status CollectTextWords(const std::string& folder, TextWords* words);

}  // namespace zelmar::builder
