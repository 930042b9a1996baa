/*
 * Checks the conversions both ways: a round trip of the pages' bytes, known letters against fixed
 * bytes, and the offset reported at input that must be refused.
 */
#include "engine/text/utf8_codepages.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

TEST(Utf8CodePages, EveryByteOfBothPagesRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCp866(Cp866ToUtf8(all), &back));
  EXPECT_EQ(back, all);
  std::string page1251 = all;
  // The string starts with byte 1, so byte b is at index b - 1.
  page1251.erase(0x98 - 1, 1);  // unassigned in 1251
  ASSERT_TRUE(Utf8ToCp1251(Cp1251ToUtf8(page1251), &back));
  EXPECT_EQ(back, page1251);
}

TEST(Utf8CodePages, KnownLetters) {
  // 0xAF and 0xE0 are neighbours in the alphabet on either side of the page's gap.
  EXPECT_EQ(Cp866ToUtf8("\x80\xAF\xE0\xEF\xF0\xF1"), "АпряЁё");
  EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF\xA8\xB8"), "АяЁё");
  std::string out;
  ASSERT_TRUE(Utf8ToCp866("Ин 3:16", &out));
  EXPECT_EQ(out, "\x88\xAD 3:16");
}

TEST(Utf8CodePages, FailuresTellWhere) {
  const struct { const char* what; std::string text; std::size_t at; } cases[] = {
      {"no such character in 866", "ab€c", 2},
      {"combining accent", "е\u0301", 2},
      {"cut sequence", "ab\xD0", 2},
      {"stray continuation byte", "a\x80", 1},
      {"overlong form of '/'", "\xC0\xAF", 0},
      {"surrogate", "x\xED\xA0\x80", 1},
  };
  for (const auto& c : cases) {
    std::string out;
    // No case expects 99, so a failure that leaves the offset unset shows up.
    std::size_t at = 99;
    EXPECT_FALSE(Utf8ToCp866(c.text, &out, &at)) << c.what;
    EXPECT_EQ(at, c.at) << c.what;
  }
  std::string out;
  EXPECT_FALSE(Utf8ToCp1251("\xEF\xBF\xBD", &out));  // U+FFFD stands for 0x98 only on the way out
}

}  // namespace
}  // namespace zelmar
