/*
 * Checks how the chapter scanner cuts CP866 text into tokens and numbers verses and words. Scan
 * drains the scanner and turns each token into a short string, so a test compares one readable
 * list covering kind, text, order and numbering.
 */
#include "engine/search/chapter_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cp866.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::Utf8From866;

std::vector<std::string> Scan(const std::string& text) {
  ChapterScanner scanner(text);
  std::vector<std::string> out;
  ChapterToken t;
  while (scanner.Next(&t)) {
    // Cut before converting: start and length count CP866 bytes, and a Cyrillic letter takes two
    // bytes in UTF-8.
    const std::string piece = Utf8From866(text.substr(t.start, t.length));
    switch (t.kind) {
      case ChapterTokenKind::kVerseMark: out.push_back("#"); break;
      case ChapterTokenKind::kVerseLabel:
        out.push_back("label:" + piece + " v" + std::to_string(t.verse) + " w" + std::to_string(t.word));
        break;
      case ChapterTokenKind::kHiddenMark: out.push_back("$"); break;
      case ChapterTokenKind::kHiddenNumber: out.push_back("hidden:" + piece); break;
      case ChapterTokenKind::kWordMark: out.push_back("%"); break;
      case ChapterTokenKind::kWord:
        out.push_back(piece + " v" + std::to_string(t.verse) + " w" + std::to_string(t.word) +
                      (t.marked ? " marked" : ""));
        break;
      case ChapterTokenKind::kOther:
        // Single spaces are dropped to keep the expected lists short; other separators stay
        // visible.
        if (piece != " ") out.push_back("other:" + piece);
        break;
    }
  }
  return out;
}

TEST(ChapterScannerTest, NumbersWordsPerVerseAndKnowsTheMarkup) {
  const std::string text = Cp866("$12 #1 В начале %сотворил Бог, 3 дня. #2 Земля #а Слово и #3 ж");
  // Each label, letter or number, opens a verse and restarts words at 0: #а is v2, so #3 is v3.
  // The bare 3 takes no word number.
  EXPECT_EQ(Scan(text), (std::vector<std::string>{
                            "$", "hidden:12", "#", "label:1 v0 w0", "В v0 w1", "начале v0 w2", "%",
                            "сотворил v0 w3 marked", "Бог v0 w4", "other:,", "other:3", "дня v0 w5",
                            "other:.", "#", "label:2 v1 w0", "Земля v1 w1", "#", "label:а v2 w1",
                            "Слово v2 w2", "и v2 w3", "#", "label:3 v3 w0", "ж v3 w1"}));
}

TEST(ChapterScannerTest, OnlyOneLetterVerseLettersAreLabels) {
  // я and й are no verse letters; a longer word after '#' is no label either.
  const std::string text = Cp866("#1 а #я б #й #аз");
  EXPECT_EQ(Scan(text), (std::vector<std::string>{"#", "label:1 v0 w0", "а v0 w1", "#", "я v0 w2",
                                                  "б v0 w3", "#", "й v0 w4", "#", "аз v0 w5"}));
  int letters = 0;
  // An int counter, since a uint8_t would wrap before 256.
  for (int c = 0; c < 256; ++c) letters += IsVerseLetterDos(static_cast<uint8_t>(c)) ? 1 : 0;
  // а to я without ё is 32 letters; less й and я, 30.
  EXPECT_EQ(letters, 30);
}

}  // namespace
}  // namespace zelmar
