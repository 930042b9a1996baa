// The builder's commit under stops and concurrency: a stop after any step leaves
// the output folder holding the old or the new database, complete and with its
// topics, and the next build puts right what was left; two builds to one folder
// never both write it, and no topic saved meanwhile is lost.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <filesystem>

#include "builder/output_folder.h"
#include "engine/search/topic.h"
#include "engine/text/database_check.h"
#include "engine/topics/topics_catalog.h"
#include "tests/reliability/builder_support.h"
#include "tests/support/usfm_fixture.h"

namespace zelmar::testing {
namespace {

namespace fs = std::filesystem;
using builder::CommitStep;
using builder::TestCommitHooks;

constexpr int kStopped = 42;
const std::string kTopicList = "BIBL_001.LST Тема\r\n";
const std::string kTopicVerses("\x02\x00\x00\x00\x03", 5);

CommitStep stopAt;
void StopHere(CommitStep step) {
  if (step == stopAt) ::_exit(kStopped);
}

class CommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DICTIONARY();
    Fresh();
  }
  // An old database with a topic in out(), and a changed text to build the new one from.
  void Fresh() {
    WriteUsfmFolder(usfm_.path());
    ASSERT_EQ(RunBuild(BuildArgs(usfm_.path(), out())).status, 0);
    WriteBytes(out() + "/DATA/DESCRIPT.ION", kTopicList);
    WriteBytes(out() + "/DATA/BIBL_001.LST", kTopicVerses);
    oldText_ = ReadBytes(out() + "/text.d2");
    WriteUsfmFolder(usfm_.path(), {{0, "\\id GEN\n\\c 1\n\\p \\v 1 Иное начало.\n"}});
  }
  void TearDown() override { TestCommitHooks() = {}; }

  std::string out() const { return work_.File("db"); }

  // The output holds one whole database, with the topic made in Fresh().
  void ExpectCompleteDatabase(const char* when) {
    SCOPED_TRACE(when);
    const ManifestCheck check = CheckAgainstManifest(out());
    EXPECT_TRUE(check.Sound()) << check.manifestProblem << " " << check.DamagedCount();
    EXPECT_NE(ReadBytes(out() + "/DATA/DESCRIPT.ION").find(kTopicList), std::string::npos);
    EXPECT_EQ(ReadBytes(out() + "/DATA/BIBL_001.LST"), kTopicVerses);
  }
  bool HoldsOldText() const { return ReadBytes(out() + "/text.d2") == oldText_; }

  TempDir usfm_, work_;
  std::string oldText_;
};

TEST_F(CommitTest, AStopAfterAnyStepLeavesOneWholeDatabase) {
  const struct {
    bool exchange;
    CommitStep step;
    bool outputThere;  // right after the stop, before any recovery
    bool oldText;
  } cases[] = {
      {true, CommitStep::kKeptLinked, true, true},
      {true, CommitStep::kSwapped, true, false},
      {true, CommitStep::kOldRemoved, true, false},
      {false, CommitStep::kKeptLinked, true, true},
      {false, CommitStep::kMovedAside, false, true},  // put back by the next build
      {false, CommitStep::kPlaced, true, false},
      {false, CommitStep::kOldRemoved, true, false},
  };
  TempDir bad;
  WriteUsfmFolder(bad.path(), {{3, "\\id NUM\n\\c 1\n\\p \\v 1 Цена €.\n"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.exchange ? "exchange" : "two renames") + ", step " +
                 std::to_string(static_cast<int>(c.step)));
    Fresh();
    TestCommitHooks().withoutExchange = !c.exchange;
    stopAt = c.step;
    EXPECT_EQ(InChild([&] {
                TestCommitHooks().afterStep = StopHere;
                return RunBuild(BuildArgs(usfm_.path(), out())).status;
              }),
              kStopped);
    if (c.outputThere) {
      ExpectCompleteDatabase("right after the stop");
      EXPECT_EQ(HoldsOldText(), c.oldText);
    } else {
      EXPECT_FALSE(fs::exists(out()));
    }

    // A build that fails still puts right what the stopped one left, and changes
    // nothing else.
    const BuilderRun failed = RunBuild(BuildArgs(bad.path(), out()));
    EXPECT_EQ(failed.status, 1) << failed.err;
    ExpectCompleteDatabase("after a failed build");
    EXPECT_EQ(HoldsOldText(), c.oldText);
    EXPECT_EQ(Entries(work_.path()), std::vector<std::string>{"db"});

    const BuilderRun next = RunBuild(BuildArgs(usfm_.path(), out()));
    EXPECT_EQ(next.status, 0) << next.err;
    ExpectCompleteDatabase("after the next build");
    EXPECT_FALSE(HoldsOldText());
    EXPECT_EQ(Entries(work_.path()), std::vector<std::string>{"db"});
    TestCommitHooks() = {};
    fs::remove_all(out());
  }
}

// Stopped between the two renames, and then a folder made where the database was:
// an empty one gives way to the old database; one with files keeps both.
TEST_F(CommitTest, AFolderMadeWhereTheMovedAsideDatabaseWas) {
  TempDir bad;
  WriteUsfmFolder(bad.path(), {{3, "\\id NUM\n\\c 1\n\\p \\v 1 Цена €.\n"}});
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "a folder with a file" : "an empty folder");
    Fresh();
    TestCommitHooks().withoutExchange = true;
    stopAt = CommitStep::kMovedAside;
    ASSERT_EQ(InChild([&] {
                TestCommitHooks().afterStep = StopHere;
                return RunBuild(BuildArgs(usfm_.path(), out())).status;
              }),
              kStopped);
    fs::create_directory(out());
    if (withFile) WriteBytes(out() + "/mine.txt", "mine");
    const BuilderRun failed = RunBuild(BuildArgs(bad.path(), out()));
    EXPECT_EQ(failed.status, 1);
    if (withFile) {
      EXPECT_NE(failed.err.find("move one of them away"), std::string::npos) << failed.err;
      EXPECT_EQ(ReadBytes(out() + "/mine.txt"), "mine");
      fs::rename(work_.File(".db.previous"), work_.File("restored"));
      EXPECT_TRUE(CheckAgainstManifest(work_.File("restored")).Sound());
      EXPECT_EQ(ReadBytes(work_.File("restored/DATA/BIBL_001.LST")), kTopicVerses);
      fs::remove_all(work_.File("restored"));
    } else {
      ExpectCompleteDatabase("put back");
      EXPECT_TRUE(HoldsOldText());
    }
    TestCommitHooks() = {};
    fs::remove_all(out());
  }
}

// A pipe by which a child stopped in its commit says it has arrived and waits to
// be let go on.
int arrived[2], goOn[2];
void WaitAtLinked(CommitStep step) {
  if (step != CommitStep::kKeptLinked) return;
  char c = 1;
  (void)!::write(arrived[1], &c, 1);
  (void)!::read(goOn[0], &c, 1);
}

TEST_F(CommitTest, ASecondBuildIsRefusedAndTopicsWaitForTheSwap) {
  ASSERT_EQ(::pipe(arrived), 0);
  ASSERT_EQ(::pipe(goOn), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    TestCommitHooks().afterStep = WaitAtLinked;
    ::_exit(RunBuild(BuildArgs(usfm_.path(), out())).status);
  }
  char c = 0;
  ASSERT_EQ(::read(arrived[0], &c, 1), 1);

  // The first build holds the output: the second is refused and changes nothing.
  const BuilderRun second = RunBuild(BuildArgs(usfm_.path(), out()));
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("another zelmar-build is writing this folder"), std::string::npos) << second.err;
  EXPECT_TRUE(HoldsOldText());

  // The topics are held from the linking to the swap: a save waits for them.
  TopicsCatalog catalog(out() + "/DATA", {std::chrono::milliseconds(50), std::chrono::milliseconds(10)});
  Topic topic(100);
  topic.SetName("new");
  topic.Set(7);
  EXPECT_TRUE(catalog.CreateTopic(topic).IsBusy());

  ASSERT_EQ(::write(goOn[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectCompleteDatabase("after the first build");
  EXPECT_FALSE(HoldsOldText());
  EXPECT_EQ(Entries(work_.path()), std::vector<std::string>{"db"});
  // Once the swap is done the save goes through, into the new database.
  EXPECT_EQ(catalog.CreateTopic(topic).ToString(), "OK");
  EXPECT_NE(ReadBytes(out() + "/DATA/DESCRIPT.ION").find(" new\r\n"), std::string::npos);
  for (int fd : {arrived[0], arrived[1], goOn[0], goOn[1]}) ::close(fd);
}

// Builds and topic saves at once: every save reported done is in the database
// that stays, with its verses.
TEST_F(CommitTest, ConcurrentBuildsAndSavesLoseNoTopic) {
  constexpr int kBuilders = 3, kBuildsEach = 10, kSaves = 200;
  std::vector<pid_t> children;
  for (int b = 0; b < kBuilders; ++b) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int built = 0;
      for (int i = 0; i < kBuildsEach; ++i) {
        const BuilderRun run = RunBuild(BuildArgs(usfm_.path(), out()));
        // Refused while another build holds the folder; nothing else may fail.
        if (run.status == 0) ++built;
        else if (run.err.find("another zelmar-build") == std::string::npos) ::_exit(100);
      }
      ::_exit(built);
    }
    children.push_back(pid);
  }
  int savePipe[2];
  ASSERT_EQ(::pipe(savePipe), 0);
  const pid_t saver = ::fork();
  if (saver == 0) {
    for (int i = 0; i < kSaves; ++i) {
      TopicsCatalog catalog(out() + "/DATA", {std::chrono::milliseconds(20000), std::chrono::milliseconds(5)});
      Topic topic(100);
      topic.SetName("t" + std::to_string(i));
      topic.Set(i % 100);
      if (catalog.CreateTopic(topic).ok()) (void)!::write(savePipe[1], &i, sizeof i);
    }
    ::_exit(0);
  }
  ::close(savePipe[1]);
  int totalBuilt = 0;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "a build failed for another reason than the lock";
    totalBuilt += WEXITSTATUS(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  std::vector<int> saved;
  for (int i; ::read(savePipe[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) saved.push_back(i);
  ::close(savePipe[0]);
  EXPECT_GE(totalBuilt, 1);
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(kSaves));

  TopicsCatalog catalog(out() + "/DATA");
  for (int i : saved) {
    const std::string name = "t" + std::to_string(i);
    int found = -1;
    for (int t = 0; t < catalog.TopicCount(); ++t) {
      if (name == catalog.TopicName(t)) found = t;
    }
    ASSERT_GE(found, 0) << name << " was saved and is lost";
    Topic loaded(100);
    ASSERT_EQ(catalog.LoadTopic(found, loaded).ToString(), "OK") << name;
    EXPECT_EQ(loaded.Count(), 1) << name;
  }
  ExpectCompleteDatabase("after the builds");
  EXPECT_EQ(Entries(work_.path()), std::vector<std::string>{"db"});
}

}  // namespace
}  // namespace zelmar::testing
