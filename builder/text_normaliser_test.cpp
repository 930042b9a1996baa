/*
 * Tests how spans become code page 866 text, with its marks and refusals, and how that text is
 * wrapped into lines. Sources are written in UTF-8, and expected Cyrillic text goes through Dos
 * before it is compared. Normalised serves the cases that must succeed; a failure there is
 * recorded, but the test goes on.
 */
#include "builder/text_normaliser.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/text_layout.h"
#include "tests/support/text_fixture.h"

namespace zelmar::builder {
namespace {

using testing::Dos;

std::string Normalised(const std::vector<UsfmSpan>& spans) {
  std::string out;
  const Status normalised = NormaliseSpans(spans, "t.usfm", &out);
  EXPECT_TRUE(normalised.ok()) << normalised.ToString();
  return out;
}

TEST(TextNormaliser, CharacterMapping) {
  const struct { const char* in; const char* out; } cases[] = {
      {"  Всё  идёт\n\tЁлка  ", "Все идет Елка"},
      {"мне\u0301 «да» „нет“ ”", "мне \"да\" \"нет\" \""},
      {"свет — тьма – ночь по\u2010еврейски", "свет - тьма - ночь по-еврейски"},
      {"и так далее…\u00a0конец", "и так далее... конец"},
      {"[230] лет (от) ! ? ; : /", "[230] лет (от) ! ? ; : /"},
  };
  // Each quotation mark is mapped by itself, so the unpaired ” in the second case also becomes a
  // plain quote.
  for (const auto& c : cases) EXPECT_EQ(Normalised({{c.in, false, 1}}), Dos(c.out)) << c.in;
}

TEST(TextNormaliser, EveryAddedWordIsMarked) {
  EXPECT_EQ(Normalised({{"что ", false, 1}, {"это", true, 1}, {" хорошо", false, 1}}), Dos("что %это хорошо"));
  EXPECT_EQ(Normalised({{"народ Израильский:", true, 1}}), Dos("%народ %Израильский:"));
  // One mark for a hyphenated word; none inside a word or before a number.
  EXPECT_EQ(Normalised({{"по-еврейски [и] 5", true, 1}}), Dos("%по-еврейски [%и] 5"));
  // The added span starts in the middle of a word: the output already ends in a letter, so no mark
  // is written.
  EXPECT_EQ(Normalised({{"слов", false, 1}, {"ами", true, 1}}), Dos("словами"));
}

TEST(TextNormaliser, RefusedCharactersNameFileLineAndCharacter) {
  const struct { const char* in; const char* error; } cases[] = {
      {"цена €", "t.usfm:7: the character U+20AC '€' has no place in code page 866"},
      {"тире ‑", "t.usfm:7: the character U+2011 '‑' has no place in code page 866"},
      {"знак # здесь", "t.usfm:7: the markup character '#' in the text"},
      {"100$", "t.usfm:7: the markup character '$' in the text"},
      {"5%", "t.usfm:7: the markup character '%' in the text"},
      {"a\x01", "t.usfm:7: the control character U+0001 in the text"},
      {"\xD0", "t.usfm:7: the text is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    std::string out;
    const Status normalised = NormaliseSpans({{"ok", false, 6}, {c.in, false, 7}}, "t.usfm", &out);
    EXPECT_TRUE(normalised.IsInvalidArgument()) << c.in;
    EXPECT_EQ(normalised.message(), c.error);
  }
}

TEST(TextLayout, WrapsAtBlanksWithinEightyCharacters) {
  std::vector<std::string> lines;
  std::string tooLong;
  ASSERT_TRUE(LayOutVerse("12", "", &lines, &tooLong));
  EXPECT_EQ(lines, std::vector<std::string>{"#12"});

  // 30 words of 9 letters: 8 fit after "#12" (3 + 8 * 10 = 83 > 80: only 7).
  std::string text;
  // The letter changes from word to word, so a lost or misplaced word shows up in the joined text.
  for (int i = 0; i < 30; ++i) text += (i ? " " : "") + std::string(9, static_cast<char>('a' + i % 26));
  ASSERT_TRUE(LayOutVerse("12", text, &lines, &tooLong));
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(line.back(), ' ');
    joined += (joined.empty() ? "" : " ") + line;
  }
  // Lines joined with one blank must give back the whole verse, so wrapping loses nothing but the
  // blank at each break.
  EXPECT_EQ(joined, "#12 " + text);
  EXPECT_EQ(lines[0].size(), 3u + 7u * 10u);
  // A continuation line has no label: eight words and seven blanks make 79, and a ninth word would
  // make 89.
  EXPECT_EQ(lines[1].size(), 8u * 10u - 1u);

  // A word of exactly 80 fits on a line of its own; 81 does not.
  ASSERT_TRUE(LayOutVerse("1", "a " + std::string(80, 'b'), &lines, &tooLong));
  // "#1 a" has 4 characters, and 4 + 1 + 80 = 85, so the long word moves to a new line.
  EXPECT_EQ(lines, (std::vector<std::string>{"#1 a", std::string(80, 'b')}));
  EXPECT_FALSE(LayOutVerse("1", "a " + std::string(81, 'b'), &lines, &tooLong));
  EXPECT_EQ(tooLong, std::string(81, 'b'));
}

}  // namespace
}  // namespace zelmar::builder
