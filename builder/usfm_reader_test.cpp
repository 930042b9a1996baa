/*
 * Feeds short USFM texts held in memory to ParseUsfm and compares the book that comes back, span
 * by span and line by line. Parse serves the texts that must succeed, while the error cases call
 * ParseUsfm themselves because they need its status. Flat joins the spans of a verse, heading or
 * paragraph into one string with braces round added words, so a single comparison checks both the
 * text and the marking.
 */
#include "builder/usfm_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar::builder {
namespace {

// The spans as one text, added spans in braces.
std::string Flat(const std::vector<UsfmSpan>& spans) {
  std::string text;
  for (const UsfmSpan& s : spans) text += s.added ? "{" + s.text + "}" : s.text;
  return text;
}

// EXPECT_TRUE is used because gtest's ASSERT macros need a function that returns void. A failed
// parse therefore still returns the book as far as it got, and callers check sizes with ASSERT
// before they index.
UsfmBook Parse(const std::string& text) {
  UsfmBook book;
  const Status parsed = ParseUsfm(text, "t.usfm", &book);
  EXPECT_TRUE(parsed.ok()) << parsed.ToString();
  return book;
}

TEST(UsfmReader, ChaptersVersesAndWhatTheMarkersLeave) {
  const UsfmBook book = Parse(
      "\\id GEN, only.bible, Sun Jan 17\n"
      "\\ide UTF-8\n"
      "\\rem  https://example/\n"
      "\\mt2 Первая книга\n"
      "\\c 1\n"
      "\\p \\v 1 \\f + \\fr 1.1 \\ft * Сноска «\\em курсив\\em*». \\f* В начале.\n"
      "\\v 2 что \\add это\\add* хорошо, \\wj сказал \\+add Он\\+add*\\wj* ныне\n"
      "и присно.\n"
      "\\c 2\n"
      "\\m Псалом.\n"
      "\\p \\v 1 Раз.\n");
  EXPECT_EQ(book.id, "GEN");
  ASSERT_EQ(book.chapters.size(), 2u);
  const UsfmChapter& one = book.chapters[0];
  EXPECT_EQ(one.number, 1);
  EXPECT_EQ(one.line, 5);
  ASSERT_EQ(one.verses.size(), 2u);
  EXPECT_EQ(one.verses[0].number, 1);
  // The space after the verse number goes with the marker; the one kept here follows \f*. The \em
  // pair inside the note disappears with it.
  EXPECT_EQ(Flat(one.verses[0].spans), " В начале.\n");
  EXPECT_EQ(Flat(one.verses[1].spans), "что {это} хорошо, сказал {Он} ныне\nи присно.\n");
  EXPECT_EQ(one.verses[1].line, 7);
  EXPECT_EQ(one.verses[1].spans.back().line, 8);
  // The leading newline is the end of the \c 2 line, which stays as text.
  EXPECT_EQ(Flat(book.chapters[1].heading), "\nПсалом.\n");
  EXPECT_EQ(Flat(book.chapters[1].verses[0].spans), "Раз.\n");
}

TEST(UsfmReader, AlternateVerseNumbers) {
  const UsfmBook book = Parse(
      "\\id PRO\n\\c 13\n"
      "\\p \\v 13 Тринадцать.\n"
      "\\p \\va 14\\va* [Вставка.]\n"
      "\\p \\v 14 \\va 15\\va* Пятнадцать.\n");
  const auto& verses = book.chapters[0].verses;
  // Two \v markers give three verses: the \va 14 with no \v before it starts one, and the \va 15
  // after \v 14 only renumbers that verse.
  ASSERT_EQ(verses.size(), 3u);
  EXPECT_EQ(verses[0].number, 13);
  EXPECT_EQ(verses[1].number, 14);
  EXPECT_EQ(Flat(verses[1].spans), " [Вставка.]\n");
  EXPECT_EQ(verses[2].number, 15);
  EXPECT_EQ(Flat(verses[2].spans), " Пятнадцать.\n");
}

TEST(UsfmReader, IntroductionParagraphs) {
  const UsfmBook book = Parse(
      "\\id SIR\n\\ib\n\\is Предисловие\n\\ip Первое \\add слово\\add*.\n\\ip Второе.\n\\ie\n\\c 1\n\\p \\v 1 Раз.\n");
  ASSERT_EQ(book.introduction.size(), 2u);
  EXPECT_EQ(Flat(book.introduction[0].spans), "Первое {слово}.\n");
  EXPECT_EQ(book.introduction[1].line, 5);
  EXPECT_EQ(Flat(book.chapters[0].verses[0].spans), "Раз.\n");
}

TEST(UsfmReader, ErrorsNameTheLine) {
  // Each text has one mistake, and the whole message is compared, line number included. The stray
  // Слово is quoted by its first character, which is two bytes in UTF-8, so the message must not
  // cut it in half.
  const struct { std::string text; std::string error; } cases[] = {
      {"\\id X\n\\c 1\n\\v 1 a \\ b\n", "t.usfm:3: a backslash that begins no marker"},
      {"\\id X\n\\c один\n", "t.usfm:2: chapter number 'один' is not a number"},
      {"\\id X\n\\c 1\n\\v 1a текст\n", "t.usfm:3: verse number '1a' is not a number"},
      {"\\id X\nСлово\n\\c 1\n", "t.usfm:2: text before the first chapter: 'С'"},
      {"\\id X\n\\c 1\n\\v 1 a\n\\v 2 b \\f + \\ft note\n", "t.usfm:4: a footnote is not closed"},
      {"\\id X\n\\c 1\n\\va 5 текст\n", "t.usfm:3: \\va 5 is not closed by \\va*"},
      {"\\id X\n\\v 1 a\n", "t.usfm:2: verse 1 before the first chapter"},
  };
  for (const auto& c : cases) {
    UsfmBook book;
    const Status parsed = ParseUsfm(c.text, "t.usfm", &book);
    EXPECT_TRUE(parsed.IsInvalidArgument()) << c.text;
    EXPECT_EQ(parsed.message(), c.error);
  }
}

}  // namespace
}  // namespace zelmar::builder
