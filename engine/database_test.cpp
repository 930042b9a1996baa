/*
 * Opens small fixture databases as the default one and checks what a caller sees: verse text,
 * folder and path strings, error texts, and the state after closing. Tests share that global
 * default, so each must leave it closed for the next. The error test also calls Database::Open
 * directly and compares its status with the text from OpenDatabase.
 */
#include "engine/database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/search/lexer.h"
#include "engine/text/bible.h"
#include "engine/text/verse_text.h"
#include "tests/support/text_fixture.h"
#include "tests/support/index_fixture.h"

namespace zelmar {
namespace {

using testing::Dos;
using testing::TempDir;

class DatabaseTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running on a half-written folder.
  void SetUp() override { ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), {{0, 1, {"Один.", "Два."}}}), ""); }
  // Runs even when an ASSERT has left the test early. With no database open, CloseDatabase only
  // resets pointers that are already null.
  void TearDown() override { CloseDatabase(); }

  // An empty result means the verse could not be set, as after closing; the fixture's verses come
  // back with a space at each end, so they cannot be mistaken for it.
  static std::string FirstVerse() {
    TVerse v;
    return v.Set(0) ? v.Text() : "";
  }

  TempDir dir_;
};

TEST_F(DatabaseTest, OpensTheTextFiles) {
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  EXPECT_EQ(ChapterCount(), 1);
  EXPECT_NE(DefaultTextStore().text_file(), nullptr);
  EXPECT_NE(DefaultTextStore().verse_offset_file(), nullptr);
  EXPECT_EQ(FirstVerse(), Dos(" Один. "));
  CloseDatabase();
  EXPECT_EQ(DefaultTextStore().text_file(), nullptr);
  EXPECT_EQ(DefaultTextStore().verse_offset_file(), nullptr);
  EXPECT_EQ(ChapterCount(), 0);
  EXPECT_EQ(FirstVerse(), "");
}

TEST_F(DatabaseTest, DataDirectoryEndsInOneSeparator) {
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  const std::string withOne = DataDirectory();
  EXPECT_EQ(withOne, dir_.path() + "/");
  // No CloseDatabase is needed in between, as OpenDatabase closes the open one first. The folder
  // already ends in '/', so no second one is added.
  ASSERT_EQ(OpenDatabase((dir_.path() + "/").c_str()), nullptr);
  EXPECT_EQ(DataDirectory(), withOne);
  EXPECT_EQ(DatabasePath("text.d0"), dir_.path() + "/text.d0");
}

TEST_F(DatabaseTest, NullOrEmptyDirectoryMeansTheCurrentOne) {
  // The working directory belongs to the whole process and is put back at the end; the loop uses
  // EXPECT, not ASSERT, so that a failure still reaches that line.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  for (const char* directory : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(OpenDatabase(directory), nullptr);
    EXPECT_EQ(DataDirectory(), "");
    // An empty folder gets no '/', which would turn the name into "/text.d2", a path from the
    // root.
    EXPECT_EQ(DatabasePath("text.d2"), "text.d2");
    EXPECT_EQ(FirstVerse(), Dos(" Один. "));
    CloseDatabase();
  }
  std::filesystem::current_path(previous);
}

TEST_F(DatabaseTest, PathsLongerThanEightyCharactersWork) {
  // Two names of 60 characters take the path past 120, while each stays under the usual limit of
  // 255 bytes for one name.
  const std::string deep = dir_.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(deep);
  for (const char* name : {"text.d0", "text.d1", "text.d2"}) {
    std::filesystem::copy_file(dir_.File(name), deep + "/" + name);
  }
  ASSERT_EQ(testing::WriteEmptyIndex(deep), "");
  ASSERT_EQ(OpenDatabase(deep.c_str()), nullptr);
  EXPECT_EQ(FirstVerse(), Dos(" Один. "));
}

TEST_F(DatabaseTest, MissingVerseOffsetsDoNotStopTheOpening) {
  ASSERT_EQ(std::remove(dir_.File("text.d1").c_str()), 0);
  ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  EXPECT_EQ(DefaultTextStore().verse_offset_file(), nullptr);
  // The same text as with the offsets: the verse is then found by reading from the chapter start.
  EXPECT_EQ(FirstVerse(), Dos(" Один. "));
}

TEST_F(DatabaseTest, ErrorTextNamesTheFileAndTheReason) {
  using Code = Status::Code;
  // contents counts only when remove is false. The string with zero bytes is given its length, as
  // it would otherwise end at the first of them.
  const struct {
    const char* what;
    const char* file;
    std::string contents;
    bool remove;
    std::string expected;
    Code code;
  } cases[] = {
      {"missing chapter table", "text.d0", "", true, std::string("text.d0: ") + std::strerror(ENOENT) + "\n",
       Code::kNotFound},
      {"missing text", "text.d2", "", true, std::string("text.d2: ") + std::strerror(ENOENT) + "\n", Code::kNotFound},
      {"empty chapter table", "text.d0", "", false, "text.d0: Invalid file contents\n", Code::kCorruption},
      {"text with a bad tree", "text.d2", std::string("\x05\x00\x09\x00", 4), false,
       "text.d2: Invalid file contents\n", Code::kCorruption},
  };
  for (const auto& c : cases) {
    // A fresh set for each case, so that the damage of one is not reported in the next.
    TempDir dir;
    ASSERT_EQ(testing::WriteFixtureDatabase(dir.path(), {{0, 1, {"Один."}}}), "");
    if (c.remove) {
      ASSERT_EQ(std::remove(dir.File(c.file).c_str()), 0);
    } else {
      testing::WriteBytes(dir.File(c.file), c.contents);
    }
    const char* error = OpenDatabase(dir.path().c_str());
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(std::string(error), c.expected) << c.what;
    CloseDatabase();
    // The object's status: the same text without the line's end, and who is to act.
    std::unique_ptr<Database> db;
    const Status status = Database::Open(dir.path(), &db);
    EXPECT_EQ(db, nullptr) << c.what;
    EXPECT_EQ(status.message() + "\n", c.expected) << c.what;
    // Only the status carries the code; OpenDatabase passes on the message alone.
    EXPECT_EQ(status.code(), c.code) << c.what;
  }
  // The folder itself is not checked: its first required file, closures.yx, fails to open.
  ASSERT_NE(OpenDatabase((dir_.path() + "/missing").c_str()), nullptr);
}

}  // namespace
}  // namespace zelmar
