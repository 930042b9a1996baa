/*
 * Tests the chapter table loader and the book, chapter and verse nodes against a six-chapter
 * table. The table is encoded, written to a temporary file and loaded into the default store,
 * which nodes made without a store read. Its gaps, a lettered run and a book counted from 0 cover
 * the irregular numbering. Most cases go from a number to a node and back, so the two directions
 * check each other.
 */
#include "engine/text/bible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/charset.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;
using testing::Win;
using testing::WriteBytes;

// Takes a book index from 0 and stores the book number, one higher. Index -1 thus becomes number 0
// and index 77 becomes 78, the two values just outside the range that the loader accepts.
BibleChapter Record(int book, int first, int last, int after = 0, int count = 0) {
  BibleChapter c;
  c.bookNumber = static_cast<std::uint8_t>(book + 1);
  c.firstVerse = static_cast<std::uint8_t>(first);
  c.lastVerse = static_cast<std::uint8_t>(last);
  c.letteredAfter = static_cast<std::uint8_t>(after);
  c.letteredCount = static_cast<std::uint8_t>(count);
  return c;
}

// Genesis 1-2, no Exodus, Ruth 1 with a lettered run (35а..35в), Sirach 0-1
// (numbered from 0), one chapter of John.
class BibleTest : public ::testing::Test {
 protected:
  // The chapters start at verses 0, 31, 56, 99, 101 and 131, and the verses end at 166.
  void SetUp() override {
    const std::vector<BibleChapter> records = {
        Record(0, 1, 31), Record(0, 1, 25),   // chapters 0, 1: verses 0..30, 31..55
        Record(7, 1, 40, 35, 3),              // chapter 2: 43 verses from 56
        Record(26, 1, 2), Record(26, 1, 30),  // chapters 3, 4
        Record(53, 1, 36),                    // chapter 5
    };
    WriteBytes(dir_.File("text.d0"), EncodeChapterTable(records));
    ASSERT_TRUE(LoadChapterTable(dir_.File("text.d0").c_str()));
  }
  void TearDown() override { UnloadChapterTable(); }

  static TVerse VerseOf(std::int32_t n) {
    TVerse v;
    // A failed expectation does not stop the helper, so the number is printed to show which verse
    // was refused.
    EXPECT_TRUE(v.Set(n)) << n;
    return v;
  }

  TempDir dir_;
};

TEST_F(BibleTest, TablesFromTheChapterRecords) {
  EXPECT_EQ(ChapterCount(), 6);
  EXPECT_EQ(TotalVerses(), 31 + 25 + 43 + 2 + 30 + 36);
  // 31 + 25 verses come before the third chapter.
  EXPECT_EQ(ChapterStart()[2], 56);
  EXPECT_EQ(BookTable()[0].firstChapter, 0);
  EXPECT_EQ(BookTable()[0].chapters, 2);
  // No record names this book, so its entry keeps the zero count.
  EXPECT_EQ(BookTable()[1].chapters, 0);
  EXPECT_EQ(BookTable()[26].firstChapter, 3);
  EXPECT_EQ(BookTable()[26].numberingBase, 0);
  EXPECT_EQ(BookTable()[53].numberingBase, 1);
}

TEST_F(BibleTest, VerseNumbersRunOverTheWholeText) {
  TVerse first = VerseOf(0);
  EXPECT_EQ(first.chapter.chapterIndex, 0);
  EXPECT_EQ(first.numberInChapter, 1);
  TVerse last = VerseOf(TotalVerses() - 1);
  EXPECT_EQ(last.chapter.book.bookIndex, 53);
  EXPECT_EQ(last.numberInChapter, 36);
  TVerse none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.Set(-1));
  EXPECT_FALSE(none.Set(TotalVerses()));
  // The refused calls above must not have changed the node.
  EXPECT_EQ(none.verseNumber, -1);
  EXPECT_STREQ(none.FullName(), "");
  EXPECT_EQ(none.IndexInParent(), -1);
  // The last verse of Genesis 1 and the first of Genesis 2 are one apart.
  TVerse endOfOne = VerseOf(30);
  // Chapters join without a gap: 30 is the last of the first 31 verses, and 31 opens the next
  // chapter.
  TVerse startOfTwo = VerseOf(31);
  EXPECT_EQ(endOfOne.chapter.chapterNumber, 1);
  EXPECT_EQ(endOfOne.numberInChapter, 31);
  EXPECT_EQ(startOfTwo.chapter.chapterNumber, 2);
  EXPECT_EQ(startOfTwo.numberInChapter, 1);
}

TEST_F(BibleTest, LetteredRun) {
  TChapter ruth;
  ASSERT_TRUE(ruth.Set(2));
  ASSERT_EQ(ruth.ChildCount(), 43);
  // Covers both edges of the run: plain 35 at position 34, its three letters at 35 to 37, then 36
  // at 38, moved on by three.
  const struct { int k; int number; unsigned char letter; } expected[] = {
      {0, 1, 0}, {34, 35, 0}, {35, 35, 0xE0}, {36, 35, 0xE1}, {37, 35, 0xE2}, {38, 36, 0}, {42, 40, 0},
  };
  for (const auto& e : expected) {
    TVerse v;
    ASSERT_TRUE(ruth.Child(v, e.k));
    EXPECT_EQ(v.numberInChapter, e.number) << e.k;
    EXPECT_EQ(v.letter, e.letter) << e.k;
    EXPECT_EQ(ruth.VersePosition(e.number, e.letter), e.k);
  }
  // Walks the whole chapter, so that the position, the number over the whole text and the shown
  // reference agree for every verse.
  for (int k = 0; k < ruth.ChildCount(); ++k) {
    TVerse v;
    ASSERT_TRUE(ruth.Child(v, k));
    EXPECT_EQ(v.IndexInParent(), k);
    EXPECT_EQ(v.verseNumber, 56 + k);
    TVerse again = VerseOf(v.verseNumber);
    EXPECT_EQ(again.numberInChapter, v.numberInChapter);
    EXPECT_EQ(again.letter, v.letter);
  }
  // Position 35 of the chapter that starts at 56 is the first lettered verse.
  TVerse lettered = VerseOf(56 + 35);
  EXPECT_EQ(std::string(lettered.FullName()), Win("Руфь 1 35а"));
  EXPECT_EQ(std::string(lettered.ShortName()), Win("Руфь 1 35а"));
  // References that do not exist.
  EXPECT_EQ(ruth.VersePosition(35, 0xE3), -1);  // г: past the run of three
  EXPECT_EQ(ruth.VersePosition(34, 0xE0), -1);  // no run after 34
  EXPECT_EQ(ruth.VersePosition(35, 0xFF), -1);  // я is no verse letter
  // Number 41 maps to 40 + 3 = 43, one past the last position; below, number 0 maps to -1.
  EXPECT_EQ(ruth.VersePosition(41, 0), -1);
  EXPECT_EQ(ruth.VersePosition(0, 0), -1);
}

TEST_F(BibleTest, BookTheDatabaseLacks) {
  TBook exodus;
  // Set accepts an index in range even when the book has no chapters; it is IsValid that tells the
  // difference.
  ASSERT_TRUE(exodus.Set(1));
  EXPECT_FALSE(exodus.IsValid());
  EXPECT_EQ(exodus.ChildCount(), 0);
  TChapter chapter;
  EXPECT_FALSE(exodus.Child(chapter, 0));
  EXPECT_STREQ(exodus.FullName(), "");
  EXPECT_EQ(exodus.IndexInParent(), -1);
  TBook outOfRange;
  // 76 is the last book index, so 77 is the first one refused.
  EXPECT_FALSE(outOfRange.Set(77));
  EXPECT_FALSE(outOfRange.Set(-1));
  EXPECT_EQ(outOfRange.bookIndex, -1);
  // The chapter after Genesis belongs to the next present book.
  TChapter next;
  ASSERT_TRUE(next.Set(2));
  TBook parent;
  ASSERT_TRUE(next.Parent(parent));
  EXPECT_EQ(parent.bookIndex, 7);
  TVerse v = VerseOf(56);
  // Reuses next as the output, so the chapter set above is replaced by the verse's own.
  ASSERT_TRUE(v.Parent(next));
  ASSERT_TRUE(next.Parent(parent));
  EXPECT_EQ(parent.bookIndex, 7);
}

TEST_F(BibleTest, BookNumberedFromZero) {
  TBook sirach;
  ASSERT_TRUE(sirach.Set(kBookNumberedFromZero));
  ASSERT_EQ(sirach.ChildCount(), 2);
  TChapter prologue, one;
  ASSERT_TRUE(sirach.Child(prologue, 0));
  ASSERT_TRUE(sirach.Child(one, 1));
  EXPECT_EQ(prologue.chapterNumber, 0);
  EXPECT_EQ(one.chapterNumber, 1);
  EXPECT_EQ(one.IndexInParent(), 1);
  EXPECT_EQ(std::string(prologue.FullName()), Win("Иисус, сын Сирахов"));
  EXPECT_EQ(std::string(prologue.ShortName()), Win("Сир"));
  EXPECT_EQ(std::string(one.ShortName()), Win("Сир 1"));
  TVerse v;
  ASSERT_TRUE(prologue.Child(v, 1));
  // Chapter 0 adds no number of its own, so the 2 here is the verse.
  EXPECT_EQ(std::string(v.ShortName()), Win("Сир 2"));
  TChapter viaSet;
  // Reaching the chapter by its index must give the same number as reaching it through the book.
  ASSERT_TRUE(viaSet.Set(3));
  EXPECT_EQ(viaSet.chapterNumber, 0);
}

TEST_F(BibleTest, NamesOfChaptersAndVerses) {
  // Verse 131 + 15 = 146; position 15 counts from 0, so it is shown as 16.
  TVerse v = VerseOf(ChapterStart()[5] + 15);
  // Chapters are numbered by their place in the book's run of records.
  EXPECT_EQ(std::string(v.FullName()), Win("От Иоанна 1 16"));
  EXPECT_EQ(std::string(v.ShortName()), Win("Ин 1 16"));
  TChapter ruth;
  ASSERT_TRUE(ruth.Set(2));
  EXPECT_EQ(std::string(ruth.FullName()), Win("Руфь 1"));
  EXPECT_EQ(std::string(ruth.ShortName()), Win("Руфь 1"));
  TBook book;
  ASSERT_TRUE(book.Set(0));
  // Compares pointers: a book returns the table's own string, not a composed copy.
  EXPECT_EQ(book.FullName(), bookFullNames[0]);
  EXPECT_EQ(book.Text(), nullptr);
  TChapter none;
  EXPECT_STREQ(none.FullName(), "");
  EXPECT_EQ(none.ChildCount(), 0);
  EXPECT_EQ(none.IndexInParent(), -1);
  TVerse out;
  EXPECT_FALSE(none.Child(out, 0));
  // The chapter has 43 verses, so 42 is the last position that exists.
  EXPECT_FALSE(ruth.Child(out, 43));
  EXPECT_FALSE(ruth.Child(out, -1));
  TChapter wrongKind;
  // A chapter's children are verses, so an output node of the wrong class is refused even though
  // position 0 exists.
  EXPECT_FALSE(ruth.Child(wrongKind, 0));
}

TEST_F(BibleTest, TheBookTablesHaveEveryName) {
  EXPECT_EQ(std::string(bookFullNames[0]), Win("Бытие"));
  EXPECT_EQ(std::string(bookShortNames[30]), Win("Посл Иер"));
  EXPECT_EQ(std::string(bookFullNames[76]), Win("Откровение"));
  EXPECT_EQ(std::string(bookShortNames[14]), Win("1 Езд"));
  for (int b : {7, 18, 20, 38, 40}) EXPECT_STREQ(bookFullNames[b], bookShortNames[b]) << b;
}

TEST_F(BibleTest, LoadingFailuresKeepTheTables) {
  // The first two fail on the file's length, the last two on the book number of a record that is
  // otherwise well formed.
  const struct { const char* what; std::string bytes; } rejected[] = {
      {"empty", ""},
      {"shorter than a record", std::string(10, '\x01')},
      {"book number 0", EncodeChapterTable({Record(-1, 1, 3)})},
      {"book number 78", EncodeChapterTable({Record(77, 1, 3)})},
  };
  for (const auto& c : rejected) {
    WriteBytes(dir_.File("bad.d0"), c.bytes);
    EXPECT_FALSE(LoadChapterTable(dir_.File("bad.d0").c_str())) << c.what;
    // The table loaded in SetUp must still be there after each refusal.
    EXPECT_EQ(ChapterCount(), 6) << c.what;
  }
  EXPECT_FALSE(LoadChapterTable(dir_.File("missing.d0").c_str()));

  // A file cut inside a record is refused; a new table replaces the old one.
  WriteBytes(dir_.File("cut.d0"), EncodeChapterTable({Record(1, 1, 22)}) + "\x05\x05");
  // The first record is complete, yet the two bytes after it make the loader refuse the file as a
  // whole.
  EXPECT_FALSE(LoadChapterTable(dir_.File("cut.d0").c_str()));
  EXPECT_EQ(ChapterCount(), 6);
  WriteBytes(dir_.File("other.d0"), EncodeChapterTable({Record(1, 1, 22)}));
  ASSERT_TRUE(LoadChapterTable(dir_.File("other.d0").c_str()));
  EXPECT_EQ(ChapterCount(), 1);
  EXPECT_EQ(TotalVerses(), 22);
  // The old first book is gone, so loading replaces the tables and does not merge into them.
  EXPECT_EQ(BookTable()[0].chapters, 0);
  EXPECT_EQ(BookTable()[1].chapters, 1);
}

}  // namespace
}  // namespace zelmar
