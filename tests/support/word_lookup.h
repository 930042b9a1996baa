#pragma once
// The word positions a query word finds through the open database: its entries
// from LookUpWord, their occurrence lists read and merged, ascending, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"

namespace zelmar::testing {

// word is lower case, code page 866; capitals looks it up as typed in capitals.
inline std::vector<std::uint32_t> PositionsFoundBy(const std::string& word, bool capitals = false) {
  std::vector<WordEntry> entries;
  const auto dash = word.find('-');
  const int letters = static_cast<int>(word.size() - std::count(word.begin(), word.end(), '-'));
  LookUpWord(word.c_str(), static_cast<int>(word.size()), capitals ? letters : 0,
             dash == std::string::npos ? 0 : static_cast<int>(dash), &entries);
  std::vector<std::uint32_t> out;
  for (const WordEntry& entry : entries) {
    std::string bytes;
    std::vector<std::uint32_t> positions;
    EXPECT_TRUE(ReadOccurrenceList(entry, &bytes) && DecodeOccurrenceList(bytes, &positions));
    out.insert(out.end(), positions.begin(), positions.end());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace zelmar::testing
