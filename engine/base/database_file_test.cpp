#include "engine/base/database_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;

// What must never be read as a database file, and the reason the open gives. A
// FIFO without a writer would block a plain open, /dev/zero never ends, a sparse
// file is larger than any format allows.
TEST(OpenDatabaseFileTest, OnlyARegularFileWithinItsBoundIsOpened) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_symlink("/dev/zero", dir.File("zero"));
  std::filesystem::create_symlink(dir.File("loop2"), dir.File("loop1"));
  std::filesystem::create_symlink(dir.File("loop1"), dir.File("loop2"));
  testing::WriteBytes(dir.File("sparse"), "");
  const int fd = ::open(dir.File("sparse").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{6} << 30), 0);
  ::close(fd);
  testing::WriteBytes(dir.File("ten"), "0123456789");

  const struct {
    const char* name;
    int error;
    const char* text;
  } refused[] = {
      {"fifo", kErrorNotRegularFile, "Not a regular file"},
      {"zero", kErrorNotRegularFile, "Not a regular file"},
      {"folder", EISDIR, nullptr},
      {"loop1", ELOOP, nullptr},
      {"sparse", EFBIG, nullptr},
      {"missing", ENOENT, nullptr},
  };
  for (const auto& r : refused) {
    errno = 0;
    EXPECT_EQ(OpenDatabaseFile(dir.File(r.name).c_str(), std::uint64_t{1} << 32), nullptr) << r.name;
    EXPECT_EQ(errno, r.error) << r.name;
    if (r.text != nullptr) {
      EXPECT_STREQ(FileErrorText(errno), r.text) << r.name;
    }
  }

  std::int64_t length = -1;
  std::FILE* file = OpenDatabaseFile(dir.File("ten").c_str(), 10, &length);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(length, 10);
  char bytes[16] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 10u);  // a blocking read again
  std::fclose(file);
  errno = 0;
  EXPECT_EQ(OpenDatabaseFile(dir.File("ten").c_str(), 9), nullptr);
  EXPECT_EQ(errno, EFBIG);
  EXPECT_STREQ(FileErrorText(0), "Invalid file contents");
}

}  // namespace
}  // namespace zelmar
