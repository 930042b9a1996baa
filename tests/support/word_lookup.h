#pragma once
// The word positions a query word finds through the open database
// (engine/search/word_positions.h), failing the test when a list cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/search/word_positions.h"

namespace zelmar::testing {

// word is lower case, code page 866; capitals looks it up as typed in capitals.
inline std::vector<std::uint32_t> PositionsFoundBy(const std::string& word, bool capitals = false) {
  std::optional<std::vector<std::uint32_t>> found = PositionsOfWord(word, capitals);
  EXPECT_TRUE(found.has_value()) << "a list of the entries of the word cannot be read";
  return found.value_or(std::vector<std::uint32_t>{});
}

}  // namespace zelmar::testing
