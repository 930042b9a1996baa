#include "engine/base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// What the target and its temporary hold after each step of a replacement.
struct Seen {
  std::string target;
  bool temporary;
  std::string temporaryBytes;
};
std::string watched;
std::vector<Seen> seen;

void Look() {
  const std::string temp = watched + ".tmp";
  seen.push_back({Exists(watched) ? ReadBytes(watched) : "(none)", Exists(temp), Exists(temp) ? ReadBytes(temp) : ""});
}

TEST(ReplaceFile, OldContentsUntilTheRenameNewOnesAfterIt) {
  TempDir dir;
  watched = dir.File("topic");
  WriteBytes(watched, "old");
  seen.clear();
  ASSERT_TRUE(ReplaceFile(watched, "new contents", Look).ok());
  ASSERT_EQ(seen.size(), 2u);
  // Step 1: the new contents complete beside the untouched old file.
  EXPECT_EQ(seen[0].target, "old");
  EXPECT_TRUE(seen[0].temporary);
  EXPECT_EQ(seen[0].temporaryBytes, "new contents");
  // Step 2: renamed into place, nothing left beside it.
  EXPECT_EQ(seen[1].target, "new contents");
  EXPECT_FALSE(seen[1].temporary);
  EXPECT_EQ(ReadBytes(watched), "new contents");

  // A file that was not there, and contents that are empty.
  watched = dir.File("fresh");
  seen.clear();
  ASSERT_TRUE(ReplaceFile(watched, std::string_view(), Look).ok());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "(none)");
  EXPECT_TRUE(Exists(watched));
  EXPECT_EQ(ReadBytes(watched), "");
}

// Whatever fails, the target keeps its old contents, no temporary is left, the
// hook sees no step past the failure, and the status names the file and the reason.
TEST(ReplaceFile, AFailureLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string target = dir.File("DESCRIPT.ION");
  WriteBytes(target, "old");

  watched = target;
  seen.clear();
  Status s = ReplaceFile(
      target,
      [](std::FILE* f) {
        std::fputs("half", f);
        errno = ENOSPC;
        return false;
      },
      Look);
  EXPECT_TRUE(s.IsIoError()) << s.ToString();
  EXPECT_EQ(s.message(), target + ": No space left on device");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_FALSE(Exists(target + ".tmp"));

  // A write that fails without a reason is still an I/O error, not damage.
  s = ReplaceFile(target, [](std::FILE*) {
    errno = 0;
    return false;
  });
  EXPECT_TRUE(s.IsIoError()) << s.ToString();
  EXPECT_EQ(ReadBytes(target), "old");

  // The rename fails: the target is a folder that is not empty.
  const std::string folder = dir.File("folder");
  std::filesystem::create_directories(folder + "/inside");
  s = ReplaceFile(folder, "x");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.message().rfind(folder + ": ", 0), 0u) << s.message();
  EXPECT_FALSE(Exists(folder + ".tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));

  // The temporary cannot be made: a missing folder, named in the status.
  const std::string nowhere = dir.File("missing/file");
  s = ReplaceFile(nowhere, "x");
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_EQ(s.message(), nowhere + ".tmp: No such file or directory");
}

// A leftover under the temporary name, even a FIFO that would block an open for
// writing, is replaced rather than written through.
TEST(ReplaceFile, ALeftoverTemporaryIsNotWrittenThrough) {
  TempDir dir;
  const std::string target = dir.File("BIBL_001.LST");
  ASSERT_EQ(::mkfifo((target + ".tmp").c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFile(target, "after a FIFO").ok());
  EXPECT_EQ(ReadBytes(target), "after a FIFO");

  const std::string other = dir.File("other");
  WriteBytes(other, "kept");
  std::filesystem::create_symlink(other, target + ".tmp");
  ASSERT_TRUE(ReplaceFile(target, "after a link").ok());
  EXPECT_EQ(ReadBytes(target), "after a link");
  EXPECT_EQ(ReadBytes(other), "kept");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
}

}  // namespace
}  // namespace zelmar
