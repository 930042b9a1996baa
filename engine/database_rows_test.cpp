// Every row of the database file set: opened in order, each failure reported with
// its file name, the optional rows tolerated.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/search/lexer.h"
#include "engine/search/morphology.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/verse_text.h"
#include "tests/support/index_fixture.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;

const char* const kFiles[] = {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0",
                              "mcillroy.yx", "text.d0", "text.d2",      "word.d1",     "word.d3",
                              "DATA",        "nfnd.d2", "word.d4",      "word.d2"};

// A complete set where every file has contents, so that each can be cut short.
void WriteDatabase(const std::string& dir) {
  ASSERT_EQ(testing::WriteFixtureDatabase(dir, {{0, 1, {"Стол и вода.", "Авраам."}}, {0, 2, {"Столу."}}}), "");
  testing::IndexFixture f;
  f.Ending("", 0);
  f.Ending("у", 1);
  f.Ending("а", 2);
  const auto p = static_cast<uint16_t>(f.Paradigm({0, 1}));
  const auto q = static_cast<uint16_t>(f.Paradigm({2}));
  f.Stem("стол", p, {65, 192});
  f.Stem("вод", q, {67});
  f.Relate("стол", p, "вод", q);
  f.Unanalysed("авраам", {129});
  f.Form("стол", {65});
  f.Form("столу", {192});
  ASSERT_EQ(f.Write(dir), "");
}

class DatabaseRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDatabase(dir_.path()); }
  void TearDown() override { CloseDatabase(); }

  static std::string FirstVerse() {
    TVerse v;
    return v.Set(0) ? v.Text() : "";
  }

  TempDir dir_;
};

TEST_F(DatabaseRowsTest, TheCompleteSetOpensAndCloses) {
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  EXPECT_EQ(WordEntryCount(), 5);
  EXPECT_EQ(DictionaryLineCount(), 2);
  EXPECT_EQ(UnanalysedStemCount(), 1);
  std::vector<WordEntry> found;
  const std::string word = testing::Cp866("столу");
  EXPECT_EQ(LookUpWord(word, 0, &found), 2);  // стол and, related, вод
  CloseDatabase();
  EXPECT_EQ(WordEntryCount(), 0);
  EXPECT_EQ(DictionaryLineCount(), 0);
  EXPECT_EQ(UnanalysedStemCount(), 0);
  EXPECT_EQ(LookUpWord(word, 0, &found), 0);
  EXPECT_EQ(OccurrenceListFile(), nullptr);
}

TEST_F(DatabaseRowsTest, AMissingFileOfEachRowIsReportedByName) {
  for (const char* name : kFiles) {
    TempDir dir;
    WriteDatabase(dir.path());
    std::filesystem::remove_all(dir.File(name));
    const char* error = OpenDatabase(dir.path().c_str());
    const std::string row(name);
    if (row == "text.d1" || row == "DATA") {
      EXPECT_EQ(error, nullptr) << name;
      if (row == "text.d1") {
        EXPECT_EQ(DefaultTextStore().verse_offset_file(), nullptr);
        EXPECT_EQ(FirstVerse(), testing::Dos(" Стол и вода. "));
      }
    } else {
      ASSERT_NE(error, nullptr) << name;
      EXPECT_EQ(std::string(error), row + ": " + std::strerror(ENOENT) + "\n");
    }
    CloseDatabase();
  }
}

TEST_F(DatabaseRowsTest, AFileOfEachRowCutShortIsReportedByName) {
  // Without its last byte every file ends inside a record or a line. Cut in half,
  // a file of whole records or lines can be a shorter file of the same form: then
  // its partner tells, and the message still names the file that was cut (second
  // column; text.d1 is then not used: verse texts come from the chapter start).
  const struct {
    const char* name;
    const char* halfReportedAs;
  } rows[] = {{"closures.yx", "closures.yx"},   {"text.d1", ""},          {"paradigm.yx1", "paradigm.yx1"},
              {"paradigm.yx", "paradigm.yx"},   {"mcillroy.yx0", "mcillroy.yx0"}, {"mcillroy.yx", "mcillroy.yx"},
              {"text.d0", "text.d0"},           {"text.d2", "text.d2"},   {"word.d1", "word.d1"},
              {"word.d3", "word.d3"},           {"nfnd.d2", "nfnd.d2"},   {"word.d4", "word.d4"},
              {"word.d2", "word.d2"}};
  for (const auto& r : rows) {
    const std::string row(r.name);
    for (const bool half : {false, true}) {
      if (half && *r.halfReportedAs == '\0') continue;
      TempDir dir;
      WriteDatabase(dir.path());
      const std::string bytes = testing::ReadBytes(dir.File(r.name));
      ASSERT_GT(bytes.size(), 1u) << row;
      testing::WriteBytes(dir.File(r.name), bytes.substr(0, half ? bytes.size() / 2 : bytes.size() - 1));
      const char* error = OpenDatabase(dir.path().c_str());
      const std::string how = row + (half ? " cut in half" : " without its last byte");
      if (row == "text.d1") {
        EXPECT_EQ(error, nullptr) << how;
        EXPECT_EQ(FirstVerse(), testing::Dos(" Стол и вода. ")) << how;
      } else {
        ASSERT_NE(error, nullptr) << how;
        const std::string reported = half ? r.halfReportedAs : r.name;
        EXPECT_EQ(std::string(error), reported + ": Invalid file contents\n") << how;
      }
      CloseDatabase();
    }
  }
}

TEST_F(DatabaseRowsTest, TheFirstFailureIsReportedAndNothingStaysOpen) {
  // Two rows fail: the one opened first is named.
  std::filesystem::remove(dir_.File("closures.yx"));
  std::filesystem::remove(dir_.File("word.d2"));
  const char* error = OpenDatabase(dir_.path().c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error).rfind("closures.yx: ", 0), 0u) << error;

  WriteDatabase(dir_.path());
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  ASSERT_GT(ChapterCount(), 0);
  std::filesystem::remove(dir_.File("word.d2"));
  error = OpenDatabase(dir_.path().c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error).rfind("word.d2: ", 0), 0u) << error;
  // The database open before is closed, and what the failed opening loaded
  // before its last row is gone with it.
  EXPECT_EQ(DefaultDatabase(), nullptr);
  EXPECT_EQ(ChapterCount(), 0);
  EXPECT_EQ(WordEntryCount(), 0);
  EXPECT_EQ(UnanalysedStemCount(), 0);
  EXPECT_EQ(OccurrenceListFile(), nullptr);
  EXPECT_EQ(DefaultTextStore().verse_offset_file(), nullptr);
}

}  // namespace
}  // namespace zelmar
