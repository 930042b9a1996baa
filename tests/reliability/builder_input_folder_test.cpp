// Hostile entries in the text folder: each is a clear error naming the entry (or,
// when it is no book file, ignored), and a refused build leaves nothing behind.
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

}  // namespace
}  // namespace zelmar::testing
