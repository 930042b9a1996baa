#include "engine/search/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cp866.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::Utf8From866;

// One token as a compact, readable string: kind, value, start and length.
std::string Describe(const Lexer& lx) {
  std::string s;
  switch (lx.state()) {
    case kTokenEnd: s = "end"; break;
    case kTokenVerseMark: s = "mark"; break;
    case kTokenLatin: s = "latin:" + std::string(lx.word()); break;
    case kTokenWord: s = "word:" + Utf8From866(lx.word()); break;
    case kTokenNumber: s = "num:" + std::to_string(lx.number()); break;
    case kTokenPunctuation: s = std::string("punct:") + static_cast<char>(lx.character()); break;
    case kTokenSpace: s = "ws"; break;
    default: s = "?"; break;
  }
  return s + "@" + std::to_string(lx.token_start()) + "+" + std::to_string(lx.token_length());
}

std::vector<std::string> Tokens(const std::string& text, int marker = 0) {
  Lexer lx(text, marker);
  std::vector<std::string> out;
  for (int guard = 0; guard < 1000; ++guard) {
    const int t = lx.NextToken();
    out.push_back(Describe(lx));
    if (t == kTokenEnd) break;
  }
  return out;
}

using V = std::vector<std::string>;

TEST(LexerTest, CutsTokensWithOffsets) {
  struct Case {
    const char* text;  // UTF-8, converted to code page 866
    V tokens;
  } cases[] = {
      {"свет тьма", {"word:свет@0+4", "ws@4+1", "word:тьма@5+4", "end@9+0"}},
      {"  \t\r\nа", {"ws@0+5", "word:а@5+1", "end@6+0"}},
      {"Hello, мир!", {"latin:Hello@0+5", "punct:,@5+1", "ws@6+1", "word:мир@7+3", "punct:!@10+1",
                       "end@11+0"}},
      {"/(2 -5)", {"punct:/@0+1", "punct:(@1+1", "num:2@2+1", "ws@3+1", "punct:-@4+1", "num:5@5+1",
                   "punct:)@6+1", "end@7+0"}},
      // A compound with a hyphen is one word.
      {"сын-человеческий", {"word:сын-человеческий@0+16", "end@16+0"}},
      // A hyphen not followed by a letter ends the word and is consumed.
      {"сын -человеческий", {"word:сын@0+3", "ws@3+1", "punct:-@4+1", "word:человеческий@5+12", "end@17+0"}},
      {"сын-1", {"word:сын@0+3", "num:1@4+1", "end@5+0"}},
      // A word broken at a line end is joined without its hyphen...
      {"сло-\n  во.", {"word:слово@0+9", "punct:.@9+1", "end@10+0"}},
      // ...but not across a blank without a line feed, nor across two line feeds;
      // the white space after the hyphen is consumed with it.
      {"сло- во", {"word:сло@0+3", "word:во@5+2", "end@7+0"}},
      {"сло-\n\nво", {"word:сло@0+3", "word:во@6+2", "end@8+0"}},
      // Abbreviations before '.' are dropped, whatever their case; others stay.
      {"ГЛ. слово", {"punct:.@2+1", "ws@3+1", "word:слово@4+5", "end@9+0"}},
      {"и т.д.", {"word:и@0+1", "ws@1+1", "punct:.@3+1", "word:д@4+1", "punct:.@5+1", "end@6+0"}},
      {"гл слово", {"word:гл@0+2", "ws@2+1", "word:слово@3+5", "end@8+0"}},
      {"глава.", {"word:глава@0+5", "punct:.@5+1", "end@6+0"}},
      // ё is no letter: it is skipped and ends the word.
      {"всё", {"word:вс@0+2", "end@3+0"}},
      {"ёж", {"word:ж@1+1", "end@2+0"}},
      // Control bytes are skipped and are not part of the next token.
      {"\x01\x02слово", {"word:слово@2+5", "end@7+0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(Cp866(c.text)), c.tokens) << c.text;
  }
}

TEST(LexerTest, VerseMarkerOnlyWhenSet) {
  EXPECT_EQ(Tokens(Cp866("#12 а"), '#'),
            (V{"mark@0+1", "num:12@1+2", "ws@3+1", "word:а@4+1", "end@5+0"}));
  EXPECT_EQ(Tokens(Cp866("#12"), 0), (V{"punct:#@0+1", "num:12@1+2", "end@3+0"}));
  EXPECT_EQ(Lexer().verse_marker(), kNoVerseMarker);
}

TEST(LexerTest, YoIsReadAsYe) {
  EXPECT_EQ(FoldYo(U'ё'), U'е');
  EXPECT_EQ(FoldYo(U'Ё'), U'Е');
  EXPECT_EQ(FoldYo(U'е'), U'е');
  EXPECT_EQ(FoldYo(U'ж'), U'ж');
  // Bytes around the pairs, malformed ones too, stay; only whole ё and Ё change.
  EXPECT_EQ(FoldYoUtf8("Всё ЁЖ \xD1\xD1\x91\x91 \xD0"), "Все ЕЖ \xD1е\x91 \xD0");
}

TEST(LexerTest, WordValueCapitalsAndHyphen) {
  struct Case {
    const char* text;
    const char* word;
    int capitals;
    int hyphen;
  } cases[] = {
      {"слово", "слово", 0, 0},
      {"Слово", "слово", 1, 0},
      {"СЛОВО", "слово", 5, 0},
      {"ЯЗЫК", "язык", 4, 0},  // Р-Я take +80, А-П +32
      {"Сын-Человеческий", "сын-человеческий", 2, 3},
      {"СЫН-ЧЕЛОВЕЧЕСКИЙ", "сын-человеческий", 15, 3},
      {"сло-\nво", "слово", 0, 3},
  };
  for (const Case& c : cases) {
    const std::string text = Cp866(c.text);
    Lexer lx(text, kNoVerseMarker);
    ASSERT_EQ(lx.NextToken(), kTokenWord) << c.text;
    EXPECT_EQ(Utf8From866(lx.word()), c.word) << c.text;
    EXPECT_EQ(lx.word_length(), static_cast<int>(Cp866(c.word).size())) << c.text;
    EXPECT_EQ(lx.capitals(), c.capitals) << c.text;
    EXPECT_EQ(lx.hyphen_position(), c.hyphen) << c.text;
    EXPECT_FALSE(lx.word_too_long()) << c.text;
  }
}

TEST(LexerTest, LetterTableCoversExactlyTheCyrillicAlphabet) {
  int letters = 0;
  int capitals = 0;
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    if (IsCyrillicLetter(b)) ++letters;
    if (IsCyrillicCapital(b)) {
      ++capitals;
      // A capital's lower case is a small letter, and small letters stay.
      EXPECT_TRUE(IsCyrillicLetter(ToLowerCyrillic(b)) && !IsCyrillicCapital(ToLowerCyrillic(b)));
    }
  }
  EXPECT_EQ(letters, 64);
  EXPECT_EQ(capitals, 32);
  EXPECT_EQ(ToLowerCyrillic(0x80), 0xA0);  // А -> а
  EXPECT_EQ(ToLowerCyrillic(0x9F), 0xEF);  // Я -> я
  EXPECT_FALSE(IsCyrillicLetter(0xF0));    // Ё
  EXPECT_FALSE(IsCyrillicLetter(0xF1));    // ё
  EXPECT_FALSE(IsCyrillicLetter('a'));
}

TEST(LexerTest, WordsPastTheBufferAreFlagged) {
  const std::string a49(49, '\xA0');
  const std::string a50(50, '\xA0');
  const std::string t49 = a49 + " x";
  const std::string t50 = a50 + " x";
  Lexer ok(t49, kNoVerseMarker);
  ASSERT_EQ(ok.NextToken(), kTokenWord);
  EXPECT_FALSE(ok.word_too_long());
  EXPECT_EQ(ok.word_length(), 49);

  Lexer lx(t50, kNoVerseMarker);
  ASSERT_EQ(lx.NextToken(), kTokenWord);
  EXPECT_TRUE(lx.word_too_long());
  EXPECT_EQ(lx.word_length(), 49);
  EXPECT_EQ(std::string(lx.word()), a49);
  EXPECT_EQ(lx.token_length(), 50u);  // the whole word is one token
  EXPECT_EQ(lx.NextToken(), kTokenSpace);
  EXPECT_EQ(lx.NextToken(), kTokenLatin);
  EXPECT_FALSE(lx.word_too_long()) << "the flag belongs to the word that overflowed";

  // Capitals are counted past the buffer too; a hyphen is a character of the word.
  const std::string capitals = std::string(45, '\x80') + "-" + std::string(15, '\x90');  // А..-Р..
  Lexer upper(capitals, kNoVerseMarker);
  ASSERT_EQ(upper.NextToken(), kTokenWord);
  EXPECT_TRUE(upper.word_too_long());
  EXPECT_EQ(upper.capitals(), 60);
  EXPECT_EQ(upper.hyphen_position(), 45);
  EXPECT_EQ(std::string(upper.word()), std::string(45, '\xA0') + "-" + std::string(3, '\xE0'));
  EXPECT_EQ(upper.token_length(), 61u);

  // A Latin run keeps at most 49 characters and is not an error.
  const std::string z60(60, 'z');
  Lexer latin(z60, kNoVerseMarker);
  ASSERT_EQ(latin.NextToken(), kTokenLatin);
  EXPECT_EQ(latin.word_length(), 49);
  EXPECT_EQ(latin.token_length(), 60u);
}

TEST(LexerTest, NumbersKeepTheirWideValue) {
  const std::string text = "32767 32768 4294967297 99999999999999999999";
  Lexer lx(text, kNoVerseMarker);
  ASSERT_EQ(lx.NextToken(), kTokenNumber);
  EXPECT_EQ(lx.number(), 32767);
  EXPECT_EQ(lx.number_wide(), 32767);
  lx.NextToken();
  ASSERT_EQ(lx.NextToken(), kTokenNumber);
  EXPECT_EQ(lx.number_wide(), 32768);
  lx.NextToken();
  ASSERT_EQ(lx.NextToken(), kTokenNumber);
  EXPECT_EQ(lx.number(), 1) << "32-bit arithmetic wraps";
  EXPECT_EQ(lx.number_wide(), 4294967297LL);
  lx.NextToken();
  ASSERT_EQ(lx.NextToken(), kTokenNumber);
  EXPECT_EQ(lx.number_wide(), Lexer::kNumberSaturation);
}

TEST(LexerTest, PositionIsTheColumnAfterTheToken) {
  const std::string text = "a )";
  Lexer lx(text, kNoVerseMarker);
  lx.NextToken();  // latin a
  EXPECT_EQ(lx.position(), 1);
  lx.NextToken();  // ws
  lx.NextToken();  // ')'
  EXPECT_EQ(lx.position(), 3);
  EXPECT_EQ(lx.NextToken(), kTokenEnd);
  EXPECT_EQ(lx.position(), 3);
  EXPECT_EQ(lx.NextToken(), kTokenEnd) << "the end repeats";
  EXPECT_EQ(lx.position(), 3);

  // A line feed starts counting again: ')' is column 2 of the second line.
  const std::string second = Cp866("свет\n  )");
  Lexer two(second, kNoVerseMarker);
  two.NextToken();
  two.NextToken();
  EXPECT_EQ(two.lines(), 1);
  EXPECT_EQ(two.position(), 2);
  two.NextToken();
  EXPECT_EQ(two.position(), 3);

  // Start() begins a new text from scratch.
  const std::string third = Cp866("мир");
  two.Start(third);
  EXPECT_EQ(two.NextToken(), kTokenWord);
  EXPECT_EQ(two.lines(), 0);
  EXPECT_EQ(two.position(), 3);
}

TEST(LexerTest, StopsAtTheFirstNul) {
  const std::string text("\xA0\xA1\0\xA2", 4);
  EXPECT_EQ(Tokens(text), (V{"word:аб@0+2", "end@2+0"}));
  EXPECT_EQ(Tokens(std::string()), (V{"end@0+0"}));
}

}  // namespace
}  // namespace zelmar
