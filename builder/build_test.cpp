/*
 * Runs the whole builder in process, through RunBuilder with string streams, and checks the exit
 * status, the messages and what is left on disk. The tests work in temporary folders and list the
 * folder around the output, so a lock file or a build folder left behind shows up as an extra
 * entry. Two of them need the real dictionary and compare the bytes of text.d2 before and after a
 * run to tell a replaced database from an untouched one. The third covers refusals that come
 * before any dictionary is needed.
 */
#include "builder/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "builder/text_words.h"
#include "engine/database.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"
#include "tests/support/usfm_fixture.h"
#include "tests/support/word_lookup.h"

namespace zelmar::builder {
namespace {

namespace fs = std::filesystem;
using zelmar::testing::Dos;
using zelmar::testing::ReadBytes;
using zelmar::testing::TempDir;
using zelmar::testing::WriteUsfmFolder;

struct BuilderRun {
  int status;
  std::string out;
  std::string err;
};

// The streams are local to each call, so a message found in err belongs to that run alone.
BuilderRun Builder(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunBuilder(args, out, err);
  return {status, out.str(), err.str()};
}

// Entries of a folder, to see that nothing is left beside the output.
std::vector<std::string> Entries(const std::string& folder) {
  // A directory iterator gives no fixed order, so the names are sorted before they are compared
  // with a list.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Builder, BuildsReplacesAndKeepsTopics) {
  ZELMAR_REQUIRE_DICTIONARY();
  TempDir usfm, work;
  WriteUsfmFolder(usfm.path());
  const std::string out = work.File("db");
  BuilderRun run = Builder({"--usfm", usfm.path(), "--morphology", zelmar::testing::MorphologyDir(), "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("text: 77 books, 79 chapters, 161 verses;"), std::string::npos) << run.out;
  // The full sorted list is compared, so a file missing from the set fails the test as much as an
  // extra one.
  EXPECT_EQ(Entries(out), (std::vector<std::string>{"DATA", "closures.yx", "mcillroy.yx", "mcillroy.yx0", "nfnd.d2",
                                                    "paradigm.yx", "paradigm.yx1", "text.d0", "text.d1", "text.d2",
                                                    "word.d1", "word.d2", "word.d3", "word.d4", "zelmar.sum"}));
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});

  // The committed database opens, and a typed form finds every form of its lexeme
  // (второе, once in Sirach's prologue, and второй, in each book), in capitals only
  // itself.
  TextWords words;
  if (const Status s = CollectTextWords(out, &words); !s.ok()) FAIL() << s.ToString();
  const std::vector<std::uint32_t>& second = words.forms.at(Dos("второе")).positions;
  std::vector<std::uint32_t> lexeme = words.forms.at(Dos("второй")).positions;
  // One occurrence in each of the 77 books. The one of второе is added below, so the search has to
  // find 78 positions.
  ASSERT_EQ(lexeme.size(), 77u);
  lexeme.insert(lexeme.end(), second.begin(), second.end());
  // The two lists are joined end to end, so they must be sorted again to match the ascending
  // positions that the search is expected to give.
  std::sort(lexeme.begin(), lexeme.end());
  ASSERT_EQ(OpenDatabase(out.c_str()), nullptr);
  EXPECT_EQ(zelmar::testing::PositionsFoundBy(Dos("второе")), lexeme);
  EXPECT_EQ(zelmar::testing::PositionsFoundBy(Dos("второе"), true), second);
  // Closed before the second build, which replaces the files that this database was opened from.
  CloseDatabase();

  // A topic in DATA survives a rebuild, which replaces the text.
  zelmar::testing::WriteBytes(out + "/DATA/DESCRIPT.ION", "topic");
  // Another text for the first book, so that text.d2 has to change; without that, the comparison
  // below could not tell a rebuild from a run that did nothing.
  WriteUsfmFolder(usfm.path(), {{0, "\\id GEN\n\\c 1\n\\p \\v 1 Иное начало.\n"}});
  const std::string before = ReadBytes(out + "/text.d2");
  // The same folder, now with a slash at its end: it must be taken as the existing database and
  // not as a new place.
  run = Builder({"--usfm", usfm.path(), "--morphology", zelmar::testing::MorphologyDir(), "--out", out + "/"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadBytes(out + "/text.d2"), before);
  EXPECT_EQ(ReadBytes(out + "/DATA/DESCRIPT.ION"), "topic");
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});
}

// Makes one good database, then fails in the morphology stage and in the text stage, and after
// each failure expects the old text.d2 byte for byte. The last run repeats the text failure for a
// folder that does not exist yet.
TEST(Builder, FailedBuildLeavesTheOldDatabaseAndNothingElse) {
  ZELMAR_REQUIRE_DICTIONARY();
  TempDir usfm, work;
  WriteUsfmFolder(usfm.path());
  const std::string out = work.File("db");
  ASSERT_EQ(Builder({"--usfm", usfm.path(), "--morphology", zelmar::testing::MorphologyDir(), "--out", out}).status, 0);
  const std::string before = ReadBytes(out + "/text.d2");

  // A missing dictionary is named, and changes nothing.
  const BuilderRun noDictionary = Builder({"--usfm", usfm.path(), "--morphology", work.File("dicts"), "--out", out});
  // The command line itself is well formed, so a missing dictionary gives 1 and not 2.
  EXPECT_EQ(noDictionary.status, 1);
  EXPECT_NE(noDictionary.err.find("dicts/meta.json: cannot open the file"), std::string::npos) << noDictionary.err;
  EXPECT_EQ(ReadBytes(out + "/text.d2"), before);
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});

  // The euro sign has no place in the text's character set. Index 5 is the sixth book, hence
  // 06-book.usfm in the message, and the verse stands on the third line of the file.
  WriteUsfmFolder(usfm.path(), {{5, "\\id JOS\n\\c 1\n\\p \\v 1 Цена €.\n"}});
  const BuilderRun run = Builder({"--usfm", usfm.path(), "--morphology", zelmar::testing::MorphologyDir(), "--out", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("06-book.usfm:3: the character U+20AC"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(out + "/text.d2"), before);
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});

  // No database at all where there was none.
  const BuilderRun fresh = Builder({"--usfm", usfm.path(), "--morphology", zelmar::testing::MorphologyDir(), "--out", work.File("new")});
  // The USFM folder still holds the bad verse, so this build fails as well, and the name "new"
  // must not appear in the listing.
  EXPECT_EQ(fresh.status, 1);
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});
}

// Checks the help, the refused command lines with status 2, and two well-formed ones with status
// 1, whose folders are at fault.
TEST(Builder, CommandLine) {
  const BuilderRun help = Builder({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--usfm DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--out DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--morphology DIR"), std::string::npos);

  // The first three rows show the order in which missing options are reported: --usfm,
  // --morphology, --out. The last row also lacks --morphology, yet the unknown option is what must
  // be named.
  const struct { std::vector<std::string> args; const char* error; } bad[] = {
      {{}, "the option --usfm DIR is required"},
      {{"--usfm", "x"}, "the option --morphology DIR is required"},
      {{"--usfm", "x", "--morphology", "m"}, "the option --out DIR is required"},
      {{"--usfm"}, "the option --usfm needs a folder"},
      {{"--usfm", "x", "--out", "y", "--fast"}, "unknown option '--fast'"},
  };
  for (const auto& c : bad) {
    const BuilderRun run = Builder(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos);
  }

  TempDir work, usfm;
  zelmar::testing::WriteBytes(work.File("file"), "x");
  // The USFM folder is empty here, but the message must be about the output: it is checked before
  // any stage reads the input.
  const BuilderRun onFile = Builder({"--usfm", usfm.path(), "--morphology", "m", "--out", work.File("file")});
  EXPECT_EQ(onFile.status, 1);
  EXPECT_NE(onFile.err.find("exists and is not a folder"), std::string::npos) << onFile.err;
  const BuilderRun noInput = Builder({"--usfm", work.File("none"), "--morphology", "m", "--out", work.File("db")});
  // A missing input folder is a failure of the build, not of the command line, so no 2 here.
  EXPECT_EQ(noInput.status, 1);
  EXPECT_NE(noInput.err.find("none: no such folder"), std::string::npos) << noInput.err;
}

}  // namespace
}  // namespace zelmar::builder
