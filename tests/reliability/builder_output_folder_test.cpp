// The output folder of zelmar-build: it never falls on an input or on a folder of
// the user's, and a database folder keeps what the builder does not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "builder/build_lock.h"
#include "builder/output_check.h"
#include "engine/text/database_check.h"
#include "tests/reliability/builder_support.h"
#include "tests/support/usfm_fixture.h"

namespace zelmar::testing {
namespace {

namespace fs = std::filesystem;

// root/texts/usfm the text (with a note of the user's beside the books),
// root/dict the dictionary as links to the installed files, root/user a folder
// of the user's, root/link a link to the text folder, root/dangling a link to nothing.
class OutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DICTIONARY();
    fs::create_directories(usfm());
    WriteUsfmFolder(usfm());
    WriteBytes(usfm() + "/notes.txt", "the user's notes");
    fs::create_directories(dict());
    for (const auto& e : fs::directory_iterator(MorphologyDir())) {
      fs::create_symlink(e.path(), dict() + "/" + e.path().filename().string());
    }
    fs::create_directories(root_.File("user/photos"));
    WriteBytes(root_.File("user/letter.txt"), "dear");
    WriteBytes(root_.File("user/photos/a.jpg"), "jpeg");
    fs::create_directory_symlink(usfm(), root_.File("link"));
    fs::create_symlink(root_.File("nowhere"), root_.File("dangling"));
  }
  std::string usfm() const { return root_.File("texts/usfm"); }
  std::string dict() const { return root_.File("dict"); }

  TempDir root_;
};

TEST_F(OutputFolderTest, RefusedOutputsChangeNothing) {
  const struct {
    const char* what;
    std::string out;
    int status;
    const char* message;
  } cases[] = {
      {"the text folder", usfm(), 2, "is the --usfm folder"},
      {"the text folder, trailing slash", usfm() + "/", 2, "is the --usfm folder"},
      {"the text folder, spelt with ..", root_.File("texts/../texts/usfm"), 2, "is the --usfm folder"},
      {"a link to the text folder", root_.File("link"), 2, "is the --usfm folder"},
      {"the text folder's parent", root_.File("texts"), 2, "holds the --usfm folder"},
      {"an ancestor of every input", root_.path(), 2, "holds the --usfm folder"},
      {"a new folder inside the text folder", usfm() + "/db", 2, "lies inside the --usfm folder"},
      {"a new folder inside a link to it", root_.File("link/new/db"), 2, "lies inside the --usfm folder"},
      {"the dictionary folder", dict(), 2, "is the --morphology folder"},
      {"a folder of the user's", root_.File("user"), 1, "not a Zelmar database and not empty"},
      {"a folder inside the user's", root_.File("user/photos"), 1, "not a Zelmar database and not empty"},
      {"a file", root_.File("user/letter.txt"), 1, "exists and is not a folder"},
      {"a link to nothing", root_.File("dangling"), 1, "a symbolic link to nothing"},
      {"the root folder", "/", 2, "the root folder cannot be the database folder"},
      {"the root folder, spelt with ..", "/..//", 2, "the root folder cannot be the database folder"},
  };
  const auto before = Snapshot(root_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BuilderRun run = RunBuild(BuildArgs(usfm(), c.out, dict()));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");  // refused before any work
    // Every refusal is the user's choice of folder; the verdict tells the
    // command line's (exit 2) from an output in the way (exit 1).
    std::string resolved;
    builder::OutputVerdict verdict;
    const Status checked =
        builder::CheckOutputFolder(c.out, {{"--usfm", usfm()}, {"--morphology", dict()}}, &resolved, &verdict);
    EXPECT_TRUE(checked.IsInvalidArgument()) << checked.ToString();
    EXPECT_EQ(verdict, c.status == 2 ? builder::OutputVerdict::kBadCommandLine : builder::OutputVerdict::kRefused);
    EXPECT_EQ(Snapshot(root_.path()), before);
  }
}

TEST_F(OutputFolderTest, ReplacesOnlyADatabaseAndKeepsWhatItDoesNotWrite) {
  // Absent (its parents too) and empty folders become databases.
  const std::string fresh = root_.File("out/new/db");
  BuilderRun run = RunBuild(BuildArgs(usfm(), fresh, dict()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(CheckAgainstManifest(fresh).Sound());
  EXPECT_EQ(Entries(root_.File("out/new")), std::vector<std::string>{"db"});
  fs::create_directory(root_.File("empty"));
  run = RunBuild(BuildArgs(usfm(), root_.File("empty"), dict()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(CheckAgainstManifest(root_.File("empty")).Sound());
  // So does an installation's data folder that holds only the program's fonts.
  fs::create_directory(root_.File("share"));
  WriteBytes(root_.File("share/zmfont.ttf"), "font");
  run = RunBuild(BuildArgs(usfm(), root_.File("share"), dict()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(CheckAgainstManifest(root_.File("share")).Sound());
  EXPECT_EQ(ReadBytes(root_.File("share/zmfont.ttf")), "font");

  // A database keeps its topics and anything of the user's put beside the files.
  WriteBytes(fresh + "/DATA/DESCRIPT.ION", "BIBL_001.LST Тема\r\n");
  WriteBytes(fresh + "/DATA/BIBL_001.LST", std::string("\x03\x00\x00\x00\x05", 5));
  WriteBytes(fresh + "/zmfont.fon", "font");
  fs::create_directories(fresh + "/notes/old");
  WriteBytes(fresh + "/notes/old/n.txt", "note");
  fs::create_symlink("notes/old/n.txt", fresh + "/latest");
  auto kept = Snapshot(fresh);
  for (auto it = kept.begin(); it != kept.end();) {
    it = it->first.find('/') == std::string::npos && it->first != "DATA" && it->first != "notes" &&
                 it->first != "zmfont.fon" && it->first != "latest"
             ? kept.erase(it)
             : std::next(it);
  }
  const std::string oldText = ReadBytes(fresh + "/text.d2");
  WriteUsfmFolder(usfm(), {{0, "\\id GEN\n\\c 1\n\\p \\v 1 Иное начало.\n"}});
  run = RunBuild(BuildArgs(usfm(), fresh, dict()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadBytes(fresh + "/text.d2"), oldText);
  EXPECT_TRUE(CheckAgainstManifest(fresh).Sound());
  const auto after = Snapshot(fresh);
  for (const auto& [path, bytes] : kept) {
    const auto it = after.find(path);
    ASSERT_NE(it, after.end()) << path;
    EXPECT_EQ(it->second, bytes) << path;
  }
  EXPECT_EQ(Entries(root_.File("out/new")), std::vector<std::string>{"db"});

  // A database from a build that wrote no manifest is one too.
  fs::remove(fresh + "/zelmar.sum");
  run = RunBuild(BuildArgs(usfm(), fresh, dict()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(fresh + "/zelmar.sum"));
}

// Something else in the lock file's place: refused, and nothing followed out of it.
TEST_F(OutputFolderTest, AHostileLockFileIsRefused) {
  const struct {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* message;
  } cases[] = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, ".db.lock: Is a directory"},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, ".db.lock: not a lock file"},
      {"a link to a file of the user's", [&](const std::string& p) { fs::create_symlink(root_.File("user/letter.txt"), p); },
       ".db.lock: Too many levels of symbolic links"},
      {"a link to where a file would be made", [&](const std::string& p) { fs::create_symlink(root_.File("user/new"), p); },
       ".db.lock: Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir out;
    c.make(out.File(".db.lock"));
    const auto before = Snapshot(root_.path());
    const BuilderRun run = RunBuild(BuildArgs(usfm(), out.File("db"), dict()));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(root_.path()), before);
    EXPECT_EQ(Entries(out.path()), std::vector<std::string>{".db.lock"});
    builder::BuildLock lock;
    EXPECT_TRUE(lock.Acquire(out.File(".db.lock"), out.File("db")).IsIoError());
  }
}

// A lock another build holds is busy, and names the folder it guards; once
// released it is taken.
TEST_F(OutputFolderTest, ALockHeldIsBusy) {
  TempDir out;
  builder::BuildLock held, other;
  ASSERT_TRUE(held.Acquire(out.File(".db.lock"), out.File("db")).ok());
  const Status busy = other.Acquire(out.File(".db.lock"), out.File("db"));
  EXPECT_TRUE(busy.IsBusy()) << busy.ToString();
  EXPECT_EQ(busy.message(), out.File("db") + ": another zelmar-build is writing this folder (it holds " +
                                out.File(".db.lock") + ")");
  held.Release();
  EXPECT_TRUE(other.Acquire(out.File(".db.lock"), out.File("db")).ok());
}

}  // namespace
}  // namespace zelmar::testing
