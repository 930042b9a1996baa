// zelmar-cli check against the manifest the builder writes: every kind of damage
// to every database file is named, and only that file; a sound database says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/cli.h"
#include "engine/text/manifest_format.h"
#include "tests/reliability/builder_support.h"
#include "tests/support/usfm_fixture.h"

namespace zelmar::testing {
namespace {

namespace fs = std::filesystem;

// Runs the command line's check in this process on copies of a database and compares the exit
// status and the printed text with what each damage should give. The suite builds one small
// database from the USFM fixture, and its tests damage only copies of it, so no case sees the harm
// done by another. A table of damages is crossed with the list of database files; further tests
// spoil the manifest itself, rewrite it to match a broken file, and repeat the bit flip on the
// real database.
struct CliRun {
  int status;
  std::string out;
};

// Joins the two streams, normal output first and errors after it, so a test can look for a message
// without knowing which stream carried it.
CliRun Check(const std::string& folder) {
  std::ostringstream out, err;
  const int status = cli::RunCli({"--data", folder, "check"}, out, err);
  return {status, out.str() + err.str()};
}

// Without the recursive option fs::copy would leave out subfolders such as DATA. The target is a
// name not yet present in a fresh TempDir.
void CopyDatabase(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive);
}

// Flips one bit of the middle byte and keeps the length, so only a checksum can tell. The file
// must not be empty: size / 2 would then be 0, with no byte there to change.
void FlipBit(const std::string& path) {
  std::string bytes = ReadBytes(path);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
  WriteBytes(path, bytes);
}

// Damage done to one file; false when it would not change that file.
using Damage = std::function<bool(const std::string& path)>;
struct DamageKind {
  const char* what;
  Damage apply;
  const char* said;  // what check says after the file's name
};

// Actions that return nothing are followed by ", true" to give the Damage result. Kinds that put
// something else under the name remove the file first, since the name must be free. Where the
// expected text stops at "damaged (", the reason in the brackets is left open.
const DamageKind kDamages[] = {
    {"one bit flipped", [](const std::string& p) { return fs::file_size(p) > 0 && (FlipBit(p), true); },
     "damaged (its SHA-256 differs"},
    {"cut to half", [](const std::string& p) { return fs::file_size(p) > 0 && (fs::resize_file(p, fs::file_size(p) / 2), true); },
     "damaged ("},
    {"emptied", [](const std::string& p) { return fs::file_size(p) > 0 && (fs::resize_file(p, 0), true); }, "damaged ("},
    {"zeroed",
     [](const std::string& p) {
       const std::string zeros(fs::file_size(p), '\0');
       // A file already all zeros, or an empty one, would come out unchanged and still sound, so
       // the case is reported as not applicable.
       if (ReadBytes(p) == zeros) return false;
       WriteBytes(p, zeros);
       return true;
     },
     "damaged (its SHA-256 differs"},
    {"junk appended", [](const std::string& p) { return WriteBytes(p, ReadBytes(p) + "junk"), true; }, "damaged ("},
    {"a folder", [](const std::string& p) { return fs::remove(p) && fs::create_directory(p); }, "damaged (not a regular file)"},
    {"a FIFO", [](const std::string& p) { return fs::remove(p) && ::mkfifo(p.c_str(), 0600) == 0; },
     "damaged (not a regular file)"},
    {"a link to /dev/zero", [](const std::string& p) { return fs::remove(p) && (fs::create_symlink("/dev/zero", p), true); },
     "damaged (not a regular file)"},
    {"a link loop", [](const std::string& p) { return fs::remove(p) && (fs::create_symlink(p, p), true); },
     "cannot be read ("},
    {"a 6 GB sparse file", [](const std::string& p) { return ::truncate(p.c_str(), 6LL << 30) == 0; }, "damaged ("},
    {"removed", [](const std::string& p) { return fs::remove(p); }, "missing"},
};

class ManifestCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveDictionary()) return;
    usfm_ = new TempDir;
    database_ = new TempDir;
    WriteUsfmFolder(usfm_->path());
    // The build's status is not looked at here; SetUp notices a failed build by the absence of
    // zelmar.sum.
    RunBuild(BuildArgs(usfm_->path(), database_->File("db")));
  }
  static void TearDownTestSuite() {
    delete usfm_;
    delete database_;
  }
  void SetUp() override {
    // Must come before built(), which dereferences database_: that pointer stays null when there
    // is no dictionary.
    ZELMAR_REQUIRE_DICTIONARY();
    ASSERT_TRUE(fs::exists(built() + "/zelmar.sum"));
  }
  static std::string built() { return database_->File("db"); }

  static TempDir* usfm_;
  static TempDir* database_;
};
TempDir* ManifestCheckTest::usfm_ = nullptr;
TempDir* ManifestCheckTest::database_ = nullptr;

TEST_F(ManifestCheckTest, SoundDatabase) {
  const CliRun run = Check(built());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "all 13 files sound\n");
}

TEST_F(ManifestCheckTest, EveryDamageToEveryFileIsNamed) {
  int tried = 0;
  for (const char* file : kDatabaseFiles) {
    for (const DamageKind& damage : kDamages) {
      SCOPED_TRACE(std::string(file) + ", " + damage.what);
      TempDir copy;
      const std::string folder = copy.File("db");
      CopyDatabase(built(), folder);
      // A damage that changes nothing is skipped and not counted, which the total after the loops
      // would reveal.
      if (!damage.apply(folder + "/" + file)) continue;
      ++tried;
      const CliRun run = Check(folder);
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find(std::string(file) + ": " + damage.said), std::string::npos) << run.out;
      // The count of 1 shows that the other twelve files were still found sound.
      EXPECT_NE(run.out.find("1 of 13 files damaged"), std::string::npos) << run.out;
    }
  }
  // 13 files times 11 kinds is 143; a new file or a new kind of damage changes this product.
  EXPECT_EQ(tried, 13 * 11);  // every kind applies to every file of the fixture
}

TEST_F(ManifestCheckTest, AMissingOrDamagedManifestIsSaid) {
  const struct {
    const char* what;
    Damage apply;
    const char* said;
  } cases[] = {
      {"missing", [](const std::string& p) { return fs::remove(p); }, "zelmar.sum: missing; the files cannot be checked"},
      {"another format", [](const std::string& p) { return WriteBytes(p, "zelmar.sum 2\n"), true; },
       "damaged manifest: zelmar.sum:1: not a manifest of this format"},
      {"a line cut", [](const std::string& p) { return fs::resize_file(p, fs::file_size(p) - 3), true; },
       "damaged manifest: zelmar.sum:14: the last line has no line end"},
      {"a FIFO", [](const std::string& p) { return fs::remove(p) && ::mkfifo(p.c_str(), 0600) == 0; },
       "zelmar.sum: not a regular file"},
      {"a huge file", [](const std::string& p) { return ::truncate(p.c_str(), 1 << 30) == 0; },
       "zelmar.sum: larger than a manifest can be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir copy;
    const std::string folder = copy.File("db");
    CopyDatabase(built(), folder);
    // Unlike in the damage table, a case that cannot be applied here is a failure, not a skip.
    ASSERT_TRUE(c.apply(folder + "/zelmar.sum"));
    const CliRun run = Check(folder);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    // The files could not be verified; the opening still ran.
    EXPECT_NE(run.out.find("the database opens, but its files are not verified"), std::string::npos) << run.out;
  }
}

// Files that match their manifest still go through the opening's checks: a chapter
// table cut short and the manifest written again for it.
TEST_F(ManifestCheckTest, TheStructuralChecksRunAfterTheChecksums) {
  TempDir copy;
  const std::string folder = copy.File("db");
  CopyDatabase(built(), folder);
  fs::resize_file(folder + "/text.d0", 3);
  // The new checksums describe the 3-byte text.d0, so the manifest comparison passes and only the
  // opening can object.
  const Status written = WriteManifest(folder);
  ASSERT_TRUE(written.ok()) << written.ToString();
  const CliRun run = Check(folder);
  EXPECT_EQ(run.status, 1) << run.out;
  // rfind with position 0 can match only at the start, so the opening's error must be the first
  // thing printed.
  EXPECT_EQ(run.out.rfind("cannot open the database in " + folder + ": text.d0: ", 0), 0u) << run.out;
}

// The real database: a flipped bit in the chapter table still opens and reads,
// and only the check tells.
TEST(RealDatabaseCheck, AFlippedBitInTheChapterTableIsNamed) {
  ZELMAR_REQUIRE_DATABASE();
  TempDir copy;
  const std::string folder = copy.File("db");
  CopyDatabase(DatabaseDir(), folder);
  CliRun run = Check(folder);
  // Proves the copy sound before the flip, so the damage reported afterwards can come only from
  // that flip.
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "all 13 files sound\n");
  FlipBit(folder + "/text.d0");
  run = Check(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "text.d0: damaged (its SHA-256 differs from zelmar.sum)\n1 of 13 files damaged\n");
}

}  // namespace
}  // namespace zelmar::testing
