#include "engine/text/verse_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/processor.h"
#include "engine/text/bible.h"
#include "engine/text/coded_file_writer.h"
#include "engine/database.h"
#include "tests/support/text_fixture.h"
#include "tests/support/index_fixture.h"

namespace zelmar {
namespace {

using testing::Dos;
using testing::FixtureChapter;
using testing::TempDir;
using testing::WriteBytes;

// Genesis 1 with a verse over two lines and a marked word; Ruth 1 with a lettered
// run after verse 2.
const std::vector<FixtureChapter> kChapters = {
    {0, 1, {"В начале сотворил Бог небо и землю.", "Земля же была %безвидна\nи пуста.", "И сказал Бог:"}},
    {7, 1, {"Один.", "Два.", "Два а.", "Два б.", "Три."}, 1, 2, 2},
};

class VerseTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), kChapters), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  void TearDown() override { CloseDatabase(); }

  static std::string VerseText(int n) {
    TVerse v;
    EXPECT_TRUE(v.Set(n));
    return v.Text();
  }
  static std::string ChapterText(int c) {
    TChapter chapter;
    EXPECT_TRUE(chapter.Set(c));
    return chapter.Text();
  }

  TempDir dir_;
};

TEST_F(VerseTextTest, ChapterTextIsItsLinesJoinedWithBlanks) {
  EXPECT_EQ(ChapterText(0), Dos("$1 #1 В начале сотворил Бог небо и землю. #2 Земля же была %безвидна "
                                "и пуста. #3 И сказал Бог: "));
  EXPECT_EQ(ChapterText(1), Dos("$1 #1 Один. #2 Два. #а Два а. #б Два б. #3 Три. "));
  TChapter none;
  EXPECT_STREQ(none.Text(), "");
}

TEST_F(VerseTextTest, VerseTextHasNoLabelNorMarkup) {
  EXPECT_EQ(VerseText(0), Dos(" В начале сотворил Бог небо и землю. "));
  EXPECT_EQ(VerseText(1), Dos(" Земля же была безвидна и пуста. "));
  EXPECT_EQ(VerseText(2), Dos(" И сказал Бог: "));
  // The lettered verses come through their own records.
  EXPECT_EQ(VerseText(3 + 2), Dos(" Два а. "));
  EXPECT_EQ(VerseText(3 + 3), Dos(" Два б. "));
  EXPECT_EQ(VerseText(3 + 4), Dos(" Три. "));
  TVerse none;
  EXPECT_STREQ(none.Text(), "");
}

// Without a usable text.d1 (missing, or one that does not fit the chapters) the
// k-th verse of a chapter is its k-th verse line: every verse, lettered ones too,
// keeps its text.
TEST_F(VerseTextTest, WithoutUsableVerseOffsetsVersesAreCountedFromTheChapterStart) {
  std::vector<std::string> sound;
  for (int n = 0; n < TotalVerses(); ++n) sound.push_back(VerseText(n));
  CloseDatabase();
  const std::string offsets = testing::ReadBytes(dir_.File("text.d1"));
  std::string lengthChanged = offsets;
  lengthChanged[6 * 4 + 4] = static_cast<char>(lengthChanged[6 * 4 + 4] + 1);
  std::string offsetChanged = offsets;
  offsetChanged[6 * 1] = static_cast<char>(offsetChanged[6 * 1] ^ 0x01);
  // Inside the run of Ruth 1's inner verses, which is checked in one go.
  std::string innerOffsetChanged = offsets;
  innerOffsetChanged[6 * 6] = static_cast<char>(innerOffsetChanged[6 * 6] ^ 0x01);
  std::string innerLengthZero = offsets;
  innerLengthZero[6 * 5 + 4] = innerLengthZero[6 * 5 + 5] = '\0';
  const struct {
    const char* what;
    bool present;
    std::string bytes;
  } cases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"zeroed", true, std::string(offsets.size(), '\0')},
      {"one record short", true, offsets.substr(0, offsets.size() - 6)},
      {"a record more", true, offsets + offsets.substr(0, 6)},
      {"a verse one byte longer", true, lengthChanged},
      {"a verse at another offset", true, offsetChanged},
      {"an inner verse at another offset", true, innerOffsetChanged},
      {"an inner verse of no length", true, innerLengthZero},
  };
  for (const auto& c : cases) {
    std::remove(dir_.File("text.d1").c_str());
    if (c.present) WriteBytes(dir_.File("text.d1"), c.bytes);
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr) << c.what;
    EXPECT_EQ(DefaultTextStore().verse_offset_file(), nullptr) << c.what;
    for (int n = 0; n < TotalVerses(); ++n) EXPECT_EQ(VerseText(n), sound[static_cast<size_t>(n)]) << c.what << " " << n;
    CloseDatabase();
  }
  WriteBytes(dir_.File("text.d1"), offsets);
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  EXPECT_NE(DefaultTextStore().verse_offset_file(), nullptr);
}

// The inner verses of a long chapter are checked a run at a time, by the wide
// loop of the processor (and its last step moved back to end with the run) and
// by the baseline's: a change to any one record makes text.d1 unusable in both.
TEST(VerseOffsetsRun, AChangeToAnyInnerVerseOfALongChapterIsFound) {
  std::vector<std::string> verses;
  for (int v = 1; v <= 41; ++v) verses.push_back("Стих " + std::to_string(v) + ".");
  TempDir dir;
  ASSERT_EQ(testing::WriteFixtureDatabase(dir.path(), {{0, 1, verses}, {0, 2, {"Один.", "Два."}}}), "");
  const std::string offsets = testing::ReadBytes(dir.File("text.d1"));
  ASSERT_EQ(offsets.size(), 43u * 6);
  const auto usable = [&](const std::string& bytes) {
    WriteBytes(dir.File("text.d1"), bytes);
    EXPECT_EQ(OpenDatabase(dir.path().c_str()), nullptr);
    const bool fits = DefaultTextStore().verse_offset_file() != nullptr;
    CloseDatabase();
    return fits;
  };
  for (const bool baseline : {false, true}) {
    SetBaselineLoops(baseline);
    EXPECT_TRUE(usable(offsets));
    for (size_t record = 1; record + 1 < verses.size(); ++record) {
      std::string moved = offsets;
      moved[6 * record] = static_cast<char>(moved[6 * record] ^ 0x01);
      std::string empty = offsets;
      empty[6 * record + 4] = empty[6 * record + 5] = '\0';
      std::string longer = offsets;
      longer[6 * record + 4] = static_cast<char>(longer[6 * record + 4] + 1);
      for (const std::string* bytes : {&moved, &empty, &longer}) {
        EXPECT_FALSE(usable(*bytes)) << record << (baseline ? " (baseline)" : "");
      }
    }
  }
  SetBaselineLoops(false);
}

// A chapter table that counts other verses than a whole text.d1 is the damaged
// one: it would number and give the verses wrongly.
TEST_F(VerseTextTest, AChapterTableThatMiscountsTheVersesIsRefused) {
  CloseDatabase();
  std::string table = testing::ReadBytes(dir_.File("text.d0"));
  table[8] = static_cast<char>(table[8] - 1);  // Genesis 1's last verse
  WriteBytes(dir_.File("text.d0"), table);
  const char* error = OpenDatabase(dir_.path().c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "text.d0: Invalid file contents\n");
}

TEST_F(VerseTextTest, ABrokenTextGivesTheEmptyText) {
  // Cut text.d2 inside the last line: the opening refuses it; read anyway, the
  // chapter and its last verse fail.
  std::string coded = testing::ReadBytes(dir_.File("text.d2"));
  WriteBytes(dir_.File("cut.d2"), coded.substr(0, coded.size() - 2));
  CloseTextFile();
  EXPECT_FALSE(OpenTextFile(dir_.File("cut.d2").c_str()));
  CodedFile* cut = OpenCodedFile(dir_.File("cut.d2").c_str());
  ASSERT_NE(cut, nullptr);
  DefaultTextStore().AdoptTextFileUnchecked(cut);
  ClearTextFault();
  EXPECT_EQ(ChapterText(1), "");
  EXPECT_STREQ(TextFault(), "text.d2");
  ClearTextFault();
  EXPECT_EQ(VerseText(7), "");
  EXPECT_STREQ(TextFault(), "text.d2");
  ClearTextFault();
  EXPECT_EQ(VerseText(0), Dos(" В начале сотворил Бог небо и землю. "));
  EXPECT_EQ(TextFault(), nullptr);
}

// Every bit of the coded text flipped in turn: a text comes back either as some
// text with no fault, or empty with the fault named; the flips that move a line's
// end or a verse mark are among the second.
TEST_F(VerseTextTest, AChangedCodedTextIsReportedOrReadAsText) {
  CloseDatabase();
  const std::string sound = testing::ReadBytes(dir_.File("text.d2"));
  const std::size_t textStart = sound.size() - 40;  // the lines of the last chapter lie before its end
  int reported = 0;
  for (std::size_t at = textStart; at < sound.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = sound;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      WriteBytes(dir_.File("text.d2"), flipped);
      ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
      for (int n = 3; n < TotalVerses(); ++n) {
        ClearTextFault();
        const std::string text = VerseText(n);
        EXPECT_EQ(text.empty(), TextFault() != nullptr) << at << " " << bit << " verse " << n;
        if (TextFault() != nullptr) ++reported;
      }
      ClearTextFault();
      const std::string chapter = ChapterText(1);
      EXPECT_EQ(chapter.empty(), TextFault() != nullptr) << at << " " << bit;
      CloseDatabase();
    }
  }
  EXPECT_GT(reported, 0);
  WriteBytes(dir_.File("text.d2"), sound);
}

// A chapter of 250 full lines decodes to 20,000 characters from a few thousand
// coded bytes: the text comes back whole.
TEST(VerseTextLimits, ALargeDecodedChapterIsNotCut) {
  TempDir dir;
  std::string verse;
  for (int i = 0; i < 250; ++i) verse += (i ? "\n" : "") + std::string(i ? 80 : 60, 'a');
  ASSERT_EQ(testing::WriteFixtureDatabase(dir.path(), {{0, 1, {verse}}}), "");
  ASSERT_EQ(OpenDatabase(dir.path().c_str()), nullptr);
  TChapter chapter;
  ASSERT_TRUE(chapter.Set(0));
  const std::string text = chapter.Text();
  EXPECT_GT(ChapterTable()[0].textLength, 1000);
  EXPECT_LT(ChapterTable()[0].textLength, kMaxChapterCodedBytes);
  std::string lines = std::string(60, 'a') + " ";
  for (int i = 1; i < 250; ++i) lines += std::string(80, 'a') + " ";
  EXPECT_EQ(text, "$1 #1 " + lines);
  EXPECT_GT(text.size(), 15000u);
  TVerse v;
  ASSERT_TRUE(v.Set(0));
  EXPECT_EQ(std::string(v.Text()), " " + lines);
  CloseDatabase();
}

// A chapter record that claims more than 15,000 coded bytes: decoding stops at the
// first line that starts past them.
TEST(VerseTextLimits, DecodingStopsAfterTheCodedLimit) {
  TempDir dir;
  std::vector<std::string> lines = {"$1", "#1 x"};
  for (int i = 0; i < 400; ++i) {
    std::string line;
    for (int k = 0; k < 80; ++k) line += static_cast<char>(33 + (i * 80 + k) * 7 % 90);
    lines.push_back(line);
  }
  const CodedFileImage coded = EncodeCodedFile(lines);
  BibleChapter record;
  record.textOffset = coded.offsets[0];
  record.textLength = static_cast<std::uint16_t>(coded.bytes.size() - coded.offsets[0]);
  record.bookNumber = 1;
  record.firstVerse = 1;
  record.lastVerse = 1;
  ASSERT_GT(record.textLength, kMaxChapterCodedBytes);
  WriteBytes(dir.File("text.d2"), coded.bytes);
  WriteBytes(dir.File("text.d0"), EncodeChapterTable({record}));
  ASSERT_EQ(testing::WriteEmptyIndex(dir.path()), "");
  ASSERT_EQ(OpenDatabase(dir.path().c_str()), nullptr);
  TChapter chapter;
  ASSERT_TRUE(chapter.Set(0));
  const std::string text = chapter.Text();
  std::size_t expectedLines = 0;
  while (expectedLines < lines.size() &&
         coded.offsets[expectedLines] - record.textOffset < static_cast<std::uint32_t>(kMaxChapterCodedBytes)) {
    ++expectedLines;
  }
  std::string expected;
  for (std::size_t i = 0; i < expectedLines; ++i) expected += lines[i] + " ";
  EXPECT_LT(expectedLines, lines.size());
  EXPECT_EQ(text, expected);
  CloseDatabase();
}

}  // namespace
}  // namespace zelmar
