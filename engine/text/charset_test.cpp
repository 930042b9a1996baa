#include "engine/text/charset.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(Charset, KeysAndLetterKeys) {
  EXPECT_EQ(KeyToCyrillic(65), 0xD4);  // A: Ф
  EXPECT_EQ(KeyToCyrillic(48), 48);
  EXPECT_EQ(KeyToCyrillic(186), 0xC6);
  EXPECT_EQ(KeyToCyrillic(222), 0xDD);
  EXPECT_EQ(KeyToCyrillic(219), 0xD5);
  EXPECT_TRUE(IsLetterKey(65));
  EXPECT_TRUE(IsLetterKey(222));
  EXPECT_TRUE(IsLetterKey(90));
  EXPECT_FALSE(IsLetterKey(48));
  EXPECT_FALSE(IsLetterKey(32));
  EXPECT_FALSE(IsLetterKey(0));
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
