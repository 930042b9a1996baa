#include "engine/text/charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

TEST(Charset, AsciiPassesThroughAndInPlaceConversionWorks) {
  char text[] = "Gen 1:1, [ok] #$%";
  const std::string before = text;
  DosToWindowsText(text, text);
  EXPECT_EQ(before, text);
  WindowsToDosText(text, text);
  EXPECT_EQ(before, text);
}

TEST(Charset, CyrillicLettersRoundTripButYoIsNotALetter) {
  // Every Cyrillic letter of 866: А..п (80..AF) and р..я (E0..EF).
  std::string dos;
  for (int c = 0x80; c <= 0xAF; ++c) dos += static_cast<char>(c);
  for (int c = 0xE0; c <= 0xEF; ++c) dos += static_cast<char>(c);
  std::string windows(dos.size(), '\0');
  DosToWindowsText(dos.c_str(), windows.data());
  EXPECT_EQ(static_cast<unsigned char>(windows[0]), 0xC0);    // А
  EXPECT_EQ(static_cast<unsigned char>(windows.back()), 0xFF);  // я
  std::string back(dos.size(), '\0');
  WindowsToDosText(windows.c_str(), back.data());
  EXPECT_EQ(dos, back);

  // Ё and ё of 866 do not become the 1251 letters Ё (A8) and ё (B8), and the 1251
  // letter Ё does not become the 866 Ё.
  char yo[] = "\xF0\xF1";
  DosToWindowsText(yo, yo);
  EXPECT_STREQ(yo, "\xAD\xB1");
  char windowsYo[] = "\xA8\xB8";
  WindowsToDosText(windowsYo, windowsYo);
  EXPECT_STREQ(windowsYo, "\xF9\xF7");
}

TEST(Charset, BoxDrawingBecomesAsciiAndLengthIsKept) {
  char text[] = "\xB0\xB3\xC0\xC4x";
  DosToWindowsText(text, text);
  EXPECT_STREQ(text, "_\xA6+-x");
}

TEST(Charset, TypedCharacters) {
  const struct { int in; int out; } cases[] = {
      {'q', 0xE9},  // й
      {'[', 0xF5},  // х
      {'1', '1'},
      {0xC6, 0xC6},  // Ж stays
      {'F', 0xC0},   // А
      {'z', 0xFF},   // я
      {'"', 0xDD}, {'\'', 0xFD}, {',', 0xE1}, {'.', 0xFE}, {':', 0xC6}, {';', 0xE6},
      {'<', 0xC1}, {'>', 0xDE}, {']', 0xFA}, {'{', 0xD5}, {'}', 0xDA}, {'\\', '\\'},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedCharToCyrillic(c.in), c.out) << c.in;
}

// The keys of the Latin layout and the Cyrillic letters on them map both ways:
// the 32 letter keys carry the 32 capitals А..Я once each, no other key carries
// one, and the characters typed on a key, unshifted and shifted, are the small
// and the capital letter of that key.
TEST(Charset, LetterKeysAndTypedCharactersAgreeKeyForKey) {
  EXPECT_EQ(KeyToCyrillic('A'), 0xD4);  // Ф, the layout's first key
  EXPECT_EQ(KeyToCyrillic(222), 0xDD);  // ' Э
  struct Key {
    int code;
    char unshifted, shifted;
  };
  std::vector<Key> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back({c, static_cast<char>(c - 'A' + 'a'), c});
  for (const Key& k : {Key{186, ';', ':'}, Key{188, ',', '<'}, Key{190, '.', '>'}, Key{219, '[', '{'},
                       Key{221, ']', '}'}, Key{222, '\'', '"'}}) {
    keys.push_back(k);
  }
  std::set<int> capitals;
  for (const Key& k : keys) {
    SCOPED_TRACE(k.code);
    EXPECT_TRUE(IsLetterKey(k.code));
    const int capital = KeyToCyrillic(k.code);
    ASSERT_GE(capital, 0xC0);
    ASSERT_LE(capital, 0xDF);
    EXPECT_TRUE(capitals.insert(capital).second) << "twice: " << capital;
    EXPECT_EQ(TypedCharToCyrillic(static_cast<unsigned char>(k.shifted)), capital);
    EXPECT_EQ(TypedCharToCyrillic(static_cast<unsigned char>(k.unshifted)),
              Lower1251(static_cast<unsigned char>(capital)));
  }
  EXPECT_EQ(capitals.size(), 32u);
  for (int code = 0; code < 256; ++code) {
    const bool letterKey = std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return k.code == code; });
    EXPECT_EQ(IsLetterKey(code), letterKey) << code;
    if (!letterKey) {
      EXPECT_EQ(KeyToCyrillic(code), code) << code;
    }
  }
}

TEST(Charset, VerseLettersSkipShortIYoAndYa) {
  EXPECT_EQ(VerseLetterIndex(0xE0), 0);    // а
  EXPECT_EQ(VerseLetterIndex(0xEA), 9);    // к follows и
  EXPECT_EQ(VerseLetterIndex(0xE9), -1);   // й
  EXPECT_EQ(VerseLetterIndex(0xFF), -1);   // я
  EXPECT_EQ(VerseLetterIndex(0xFE), 29);   // ю
  EXPECT_EQ(VerseLetterIndex(0), -1);
  // The two tables name the same letters.
  for (int i = 0; i < kVerseLetterCount; ++i) {
    EXPECT_EQ(dosToWindows[verseLettersDos[i] - 128], verseLetters[i]) << i;
    EXPECT_EQ(VerseLetterIndexDos(verseLettersDos[i]), i);
  }
}

TEST(Charset, Lower1251LowersLatinCyrillicAndYoOnly) {
  const struct {
    unsigned char in, out;
  } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'[', '['}, {'@', '@'},
               {0xC0, 0xE0},  // А
               {0xDF, 0xFF},  // Я
               {0xE0, 0xE0}, {0xA8, 0xB8},  // Ё
               {0xB8, 0xB8}, {0xBF, 0xBF}, {0xA0, 0xA0}};
  for (const auto& c : cases) EXPECT_EQ(Lower1251(c.in), c.out) << int(c.in);
}

}  // namespace
}  // namespace zelmar
