// Hostile inputs: entries of the text folder and files of the dictionary. Each is
// a clear error naming the entry (or, when it is no book file, ignored), never a
// hang or an abort, and a refused build leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/text/database_check.h"
#include "tests/reliability/builder_support.h"
#include "tests/support/usfm_fixture.h"

namespace zelmar::testing {
namespace {

namespace fs = std::filesystem;

TEST(InputFolder, HostileEntriesAreNamedOrIgnored) {
  ZELMAR_REQUIRE_DICTIONARY();
  const struct {
    const char* what;
    std::function<void(const std::string& folder)> make;
    int status;
    const char* message;  // for a refused build
  } cases[] = {
      {"a link loop named as a book",
       [](const std::string& f) { fs::create_symlink("loop.usfm", f + "/loop.usfm"); }, 1,
       "loop.usfm: Too many levels of symbolic links"},
      {"a link to nothing named as a book",
       [](const std::string& f) { fs::create_symlink("gone.usfm", f + "/99-gone.usfm"); }, 1,
       "99-gone.usfm: No such file or directory"},
      {"a link loop with another name", [](const std::string& f) { fs::create_symlink("loop", f + "/loop"); }, 0,
       nullptr},
      {"a folder named as a book", [](const std::string& f) { fs::create_directory(f + "/00-dir.usfm"); }, 0,
       nullptr},
      {"a FIFO named as a book", [](const std::string& f) { ::mkfifo((f + "/00-pipe.usfm").c_str(), 0600); }, 0,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir usfm, work;
    WriteUsfmFolder(usfm.path());
    c.make(usfm.path());
    const BuilderRun run = RunBuild(BuildArgs(usfm.path(), work.File("db")));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message != nullptr) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(Entries(work.path()), std::vector<std::string>{});
    } else {
      EXPECT_TRUE(CheckAgainstManifest(work.File("db")).Sound());
      EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"db"});
    }
  }
}

// Runs the builder in a child that may take at most a few seconds (a hang is a
// failure, not a stuck test); its messages come back through a file.
BuilderRun BuildWithin(const std::vector<std::string>& args, const std::string& messages) {
  BuilderRun run;
  run.status = InChild([&] {
    ::alarm(10);
    const BuilderRun child = RunBuild(args);
    WriteBytes(messages, child.err);
    return child.status;
  });
  run.err = ReadBytes(messages);
  return run;
}

TEST(InputFolder, HostileDictionaryFilesAreNamed) {
  ZELMAR_REQUIRE_DICTIONARY();
  const struct {
    const char* what;
    const char* file;
    std::function<void(const std::string& path)> make;
    const char* message;
  } cases[] = {
      {"a FIFO", "meta.json", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "meta.json: not a regular file"},
      {"a link to /dev/zero", "words.dawg", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "words.dawg: not a regular file"},
      {"a folder", "paradigms.array", [](const std::string& p) { fs::create_directory(p); },
       "paradigms.array: not a regular file"},
      {"a link loop", "suffixes.json", [](const std::string& p) { fs::create_symlink(p, p); },
       "suffixes.json: cannot open the file (Too many levels of symbolic links)"},
      {"a 6 GB sparse file", "words.dawg", [](const std::string& p) { WriteBytes(p, ""), ::truncate(p.c_str(), 6LL << 30); },
       "words.dawg: 6442450944 bytes, more than such a file can be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir usfm, dict, work;
    WriteUsfmFolder(usfm.path());
    for (const auto& e : fs::directory_iterator(MorphologyDir())) {
      if (e.path().filename() != c.file) fs::create_symlink(e.path(), dict.File(e.path().filename().string()));
    }
    c.make(dict.File(c.file));
    const BuilderRun run = BuildWithin(BuildArgs(usfm.path(), work.File("db"), dict.path()), usfm.File("err"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Entries(work.path()), std::vector<std::string>{});
  }
}

TEST(InputFolder, AHugeBookFileIsNamed) {
  ZELMAR_REQUIRE_DICTIONARY();
  TempDir usfm, work;
  WriteUsfmFolder(usfm.path());
  ASSERT_EQ(::truncate(usfm.File("01-book.usfm").c_str(), 6LL << 30), 0);
  // Into a new folder: the parents made for it go again too.
  const BuilderRun run = BuildWithin(BuildArgs(usfm.path(), work.File("new/deeper/db")), work.File("err"));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("01-book.usfm: 6442450944 bytes, more than such a file can be"), std::string::npos) << run.err;
  EXPECT_EQ(Entries(work.path()), std::vector<std::string>{"err"});
}

}  // namespace
}  // namespace zelmar::testing
