/*
 * Tests references in both directions. The plain tests give ParseReference texts to read or
 * refuse, with no database open. The ResolveTest cases write a small database into a temporary
 * folder and open it as the default store, which verses made without a store read; there they
 * check the verses a reference names, the printed form of each verse, the walk of VerseReferences
 * and the error messages. The expected values rest on the fixture's chapters, so a change there
 * shifts verse numbers and messages in the tests below.
 */
#include "engine/text/reference.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

TEST(Reference, Forms) {
  // A chapter of -1 means that the text gives none, since 0 is a real chapter of Sirach; a first
  // and last of 0 mean that it gives no verse.
  const struct { const char* text; int book; int chapter; int first; const char* firstLetter; int last; } cases[] = {
      {"Ин 3:16", 53, 3, 16, "", 16},
      {"ин 3", 53, 3, 0, "", 0},
      {"От Иоанна 3:16-18", 53, 3, 16, "", 18},
      {"от иоанна 3:16 – 18", 53, 3, 16, "", 18},
      {"Быт 1", 0, 1, 0, "", 0},
      {"Бытие 1:1", 0, 1, 1, "", 1},
      {"Сир 0", 26, 0, 0, "", 0},
      {"Иисус, сын Сирахов 0:2", 26, 0, 2, "", 2},
      {"2 Пар 36:23а", 13, 36, 23, "а", 23},
      {"2пар 36:23А-23п", 13, 36, 23, "а", 23},
      {"1 Ин 4 8", 58, 4, 8, "", 8},
      {"1Ин. 4.8", 58, 4, 8, "", 8},
      {"Иуд 1:3", 61, 1, 3, "", 3},
      {"Иудифь 1:3", 18, 1, 3, "", 3},
      {"ИОВ 1", 20, 1, 0, "", 0},
      {"Есфирь 1", 19, 1, 0, "", 0},
      {"есфирь 1", 19, 1, 0, "", 0},
      {"Исх 2", 1, 2, 0, "", 0},
      {"Ис 2", 27, 2, 0, "", 0},
      {"Прем Соломона 1", 25, 1, 0, "", 0},
      {"Посл Иер 1", 30, 1, 0, "", 0},
      {"Откр", 76, -1, 0, "", 0},
  };
  for (const auto& c : cases) {
    Reference r;
    const Status status = ParseReference(c.text, &r);
    ASSERT_TRUE(status.ok()) << c.text << ": " << status.message();
    EXPECT_EQ(r.book, c.book) << c.text;
    EXPECT_EQ(r.hasChapter ? r.chapter : -1, c.chapter) << c.text;
    EXPECT_EQ(r.hasVerses ? r.first.number : 0, c.first) << c.text;
    EXPECT_EQ(r.hasVerses ? r.last.number : 0, c.last) << c.text;
    // The parser keeps the letter as one byte of code page 1251, while the table is in UTF-8, so
    // it is converted before the comparison. "23А" is expected as "а": the case is folded.
    const std::string letter = r.first.letter ? Cp1251ToUtf8(std::string(1, static_cast<char>(r.first.letter))) : "";
    EXPECT_EQ(letter, c.firstLetter) << c.text;
  }
}

TEST(Reference, UnreadableForms) {
  // "Ин 3:" and "Ин 3:16-" fail because no digit follows the separator; "Ин 3:16 17" and "Ин
  // 3:16-18-20" read well up to the verse or range and fail on what is left over.
  for (const char* text : {"", "3:16", "Ивн 3", "Ин 3:", "Ин 3:16-", "Ин 3:16 17", "Ин x", "Ин 3:16-18-20"}) {
    Reference r;
    const Status status = ParseReference(text, &r);
    EXPECT_TRUE(status.IsInvalidArgument()) << text;
    EXPECT_FALSE(status.message().empty()) << text;
  }
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using testing::FixtureChapter;
    // Twelve verses, numbered 0 to 11 through the whole text: 0-3 are 2 Пар 1 with its verses 1,
    // 2, 2а and 2б, 4-5 Сир 0, 6 Сир 1, 7-9 Ин 1 and 10-11 Ин 2.
    const std::vector<FixtureChapter> chapters = {
        {13, 1, {"Первый.", "Второй.", "Молитва а.", "Молитва б."}, 1, 2, 2},
        {26, 0, {"Пролог один.", "Пролог два."}},
        {26, 1, {"Сир один."}},
        {53, 1, {"а", "б", "в"}},
        {53, 2, {"г", "д"}},
    };
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  // Runs before dir_ is destroyed, so the database is closed while its folder object still exists.
  void TearDown() override { CloseDatabase(); }

  // The short names of the verses the reference names, or the error.
  static std::string Names(const char* text) {
    std::vector<TVerse> verses;
    const Status status = ReadReference(text, &verses);
    // A status of another kind gets another prefix, so a test that expects "error: " also checks
    // that it is an invalid argument.
    if (!status.ok()) return (status.IsInvalidArgument() ? "error: " : "other error: ") + status.message();
    std::string names;
    for (const TVerse& v : verses) names += (names.empty() ? "" : ",") + Cp1251ToUtf8(v.ShortName());
    return names;
  }

  testing::TempDir dir_;
};

TEST_F(ResolveTest, VersesOfTheDatabase) {
  EXPECT_EQ(Names("Ин 1"), "Ин 1 1,Ин 1 2,Ин 1 3");
  EXPECT_EQ(Names("Ин 1:2-3"), "Ин 1 2,Ин 1 3");
  EXPECT_EQ(Names("Ин"), "Ин 1 1,Ин 1 2,Ин 1 3,Ин 2 1,Ин 2 2");
  // The short name of a verse of chapter 0 leaves the chapter out, so "Сир 1" here is verse 1 of
  // the prologue, while "Сир 1 1" below is verse 1 of chapter 1.
  EXPECT_EQ(Names("Сир 0"), "Сир 1,Сир 2");
  EXPECT_EQ(Names("Сир 1:1"), "Сир 1 1");
  EXPECT_EQ(Names("2 Пар 1:2а"), "2 Пар 1 2а");
  // The range goes by position in the chapter, 1 to 3, and so takes in 2а, which the reference
  // does not name.
  EXPECT_EQ(Names("2 Пар 1:2-2б"), "2 Пар 1 2,2 Пар 1 2а,2 Пар 1 2б");
}

// Every verse prints as book, chapter, colon and verse, and reads back as itself;
// a book alone names no place to go to.
TEST_F(ResolveTest, PrintedReferencesReadBack) {
  std::vector<std::string> printed;
  for (int32_t v = 0; v < TotalVerses(); ++v) {
    TVerse verse;
    ASSERT_TRUE(verse.Set(v));
    printed.push_back(ReferenceText(verse));
    TVerse back;
    ASSERT_TRUE(FirstVerseOfReference(printed.back(), &back)) << printed.back();
    EXPECT_EQ(back.verseNumber, v) << printed.back();
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"2 Пар 1:1", "2 Пар 1:2", "2 Пар 1:2а", "2 Пар 1:2б", "Сир 0:1",
                                               "Сир 0:2", "Сир 1:1", "Ин 1:1", "Ин 1:2", "Ин 1:3", "Ин 2:1",
                                               "Ин 2:2"}));
  // A walk over the verses gives the same, in order, skipping, going back, and
  // past the end.
  const std::vector<std::vector<int32_t>> walks = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 3, 5, 7, 9, 11}, {11, 10, 9, 3, 2, 1, 0}, {2, 7, 12, 8, -1, 6, 3}};
  // The last walk tries the remembered chapter hardest: 7 moves to Ин 1, 12 is past the end and
  // refused, and 8 must then still be right as the second verse of Ин 1. The same goes for -1
  // before 6, where the chapter changes.
  for (const std::vector<int32_t>& walk : walks) {
    VerseReferences references;
    for (const int32_t v : walk) {
      const bool isVerse = v >= 0 && v < TotalVerses();
      ASSERT_EQ(references.Set(v), isVerse) << v;
      if (!isVerse) continue;
      // The text starts with "x" to show that the reference is appended and does not replace what
      // is there.
      std::string reference = "x";
      references.AppendReference(&reference);
      EXPECT_EQ(reference, "x" + printed[static_cast<size_t>(v)]) << v;
      TVerse verse;
      ASSERT_TRUE(verse.Set(v));
      EXPECT_EQ(references.verse().verseNumber, v);
      // These fields are compared with a verse set afresh, because the short way inside a chapter
      // fills them without TVerse::Set.
      EXPECT_EQ(references.verse().chapter.chapterIndex, verse.chapter.chapterIndex) << v;
      EXPECT_EQ(references.verse().numberInChapter, verse.numberInChapter) << v;
      EXPECT_EQ(references.verse().letter, verse.letter) << v;
    }
  }
  TVerse verse;
  EXPECT_TRUE(FirstVerseOfReference("ин 2", &verse));
  EXPECT_EQ(ReferenceText(verse), "Ин 2:1");
  for (const char* notAPlace : {"Ин", "свет тьма", "Ин 1:1 свет", "Ин /3 свет", ""}) {
    EXPECT_EQ(FindReferencePlace(notAPlace, &verse), ReferencePlace::kNotAReference) << notAPlace;
  }
  // All three can be read as references; what the database lacks is in turn the chapter, the verse
  // and the book.
  for (const char* missing : {"Ин 3", "Ин 1:9", "Быт 1"}) {
    EXPECT_EQ(FindReferencePlace(missing, &verse), ReferencePlace::kMissing) << missing;
  }
}

TEST_F(ResolveTest, PlacesThatAreNotThere) {
  EXPECT_EQ(Names("Быт 1"), "error: the database has no book Бытие");
  EXPECT_EQ(Names("Ин 3"), "error: От Иоанна has no chapter 3 (chapters 1 to 2)");
  // Chapter 0 becomes position 0 - 1 = -1 here, while Sirach counts from 0 and has its first
  // missing chapter at 2.
  EXPECT_EQ(Names("Ин 0"), "error: От Иоанна has no chapter 0 (chapters 1 to 2)");
  EXPECT_EQ(Names("Сир 2"), "error: Иисус, сын Сирахов has no chapter 2 (chapters 0 to 1)");
  EXPECT_EQ(Names("Ин 1:4"), "error: От Иоанна 1 has no verse 4 (verses 1 to 3)");
  EXPECT_EQ(Names("Ин 1:2а"), "error: От Иоанна 1 has no verse 2а (verses 1 to 3)");
  EXPECT_EQ(Names("2 Пар 1:2в"),
            "error: 2 Паралипоменон 1 has no verse 2в (verses 1 to 2б, with 2а to 2б)");
  // Both verses exist, at positions 2 and 1, so it is their order that is refused.
  EXPECT_EQ(Names("Ин 1:3-2"), "error: the range 3-2 of От Иоанна 1 ends before it begins");
}

}  // namespace
}  // namespace zelmar
