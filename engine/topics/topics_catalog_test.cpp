#include "engine/topics/topics_catalog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/file_lock.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::Win;
using testing::WriteBytes;

constexpr int32_t kVerses = 37000;  // about the real text's count

std::string Record(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

Topic MakeTopic(const std::string& name, std::initializer_list<int32_t> verses) {
  Topic t(kVerses);
  t.SetName(name);
  for (int32_t v : verses) t.Set(v);
  return t;
}

std::vector<int32_t> Members(const BitVector& set) {
  std::vector<int32_t> out;
  for (int32_t v = set.FirstSet(); v != -1; v = set.NextSet(v)) out.push_back(v);
  return out;
}

std::vector<std::string> Names(const TopicsCatalog& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.TopicCount(); ++i) out.push_back(c.TopicName(i));
  return out;
}

// The index a change gave, or -1 when it failed (its message in the test's output).
template <typename Change>
int IndexOf(Change change) {
  int index = -1;
  const Status status = change(&index);
  EXPECT_EQ(status.ToString(), "OK");
  return status.ok() ? index : -1;
}
int Create(TopicsCatalog& c, const Topic& t) {
  return IndexOf([&](int* index) { return c.CreateTopic(t, index); });
}
int Save(TopicsCatalog& c, int i, const Topic& t) {
  return IndexOf([&](int* index) { return c.SaveTopic(i, t, index); });
}
int Rename(TopicsCatalog& c, int i, const std::string& name) {
  return IndexOf([&](int* index) { return c.RenameTopic(i, name, index); });
}
std::string CodeOf(const Status& status) { return StatusCodeName(status.code()); }

class TopicsCatalogTest : public ::testing::Test {
 protected:
  std::string Data() const { return root_.File("DATA"); }
  std::string File(const std::string& name) const { return Data() + "/" + name; }
  std::string Description() const { return ReadBytes(File("DESCRIPT.ION")); }
  static TopicsCatalogOptions Quick() {
    TopicsCatalogOptions o;
    o.lockTimeout = std::chrono::milliseconds(300);
    o.lockRetry = std::chrono::milliseconds(10);
    return o;
  }
  void MakeData() { fs::create_directories(Data()); }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(Data())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir root_;
};

TEST_F(TopicsCatalogTest, AMissingFolderGivesAnEmptyCatalogueAndTheFirstChangeMakesIt) {
  TopicsCatalog catalog(Data(), Quick());
  EXPECT_EQ(catalog.TopicCount(), 0);
  EXPECT_EQ(catalog.TopicName(0), nullptr);
  EXPECT_EQ(catalog.TopicName(-1), nullptr);
  EXPECT_TRUE(catalog.FolderError().empty());
  EXPECT_FALSE(fs::exists(Data()));  // reading writes nothing
  ASSERT_EQ(Create(catalog, MakeTopic("first", {})), 0);
  EXPECT_EQ(Description(), "BIBL_001.LST first\r\n");
}

TEST_F(TopicsCatalogTest, ReconcilesDescriptionWithTheTopicFiles) {
  MakeData();
  for (const char* f : {"BIBL_001.LST", "BIBL_002.LST", "BIBL_007.LST", "BIBL_008.LST"}) {
    WriteBytes(File(f), "");
  }
  WriteBytes(File("bibl_005.lst"), "");  // as a copy from a FAT stick leaves it
  WriteBytes(File("BIBL_01X.LST"), "");
  const std::string description =
      "BIBL_007.LST Zeta\r\n"
      "bibl_002.lst lower case parts\r\n"  // accepted
      "BIBL_03.LST two digits\r\n"
      "BIBL_000.LST zero\r\n"
      "BIBL_009.LST no file\r\n"           // stays listed
      "BIBL_008.LST Zeta\r\n"             // a name already used: 008 gets the default
      "BIBL_007.LST another line for 7\r\n"
      "just text\n";
  WriteBytes(File("DESCRIPT.ION"), description);
  TopicsCatalog catalog(Data(), Quick());

  const std::string default1 = Win("Тема без названия 1");
  const std::string default5 = Win("Тема без названия 5");
  const std::string default8 = Win("Тема без названия 8");
  EXPECT_EQ(TopicsCatalog::DefaultName(1), default1);
  const std::vector<std::string> names = {"Zeta", "lower case parts", "no file", default1, default5, default8};
  EXPECT_EQ(Names(catalog), names);
  EXPECT_EQ(catalog.TopicNumber(0), 7);
  EXPECT_EQ(catalog.TopicNumber(1), 2);
  EXPECT_EQ(Description(), description);  // reading never writes
  // Each disagreement is told, naming its file.
  std::string told;
  for (const std::string& p : catalog.Problems()) told += p + "\n";
  for (const char* file : {"BIBL_009.LST", "BIBL_001.LST", "bibl_005.lst", "BIBL_008.LST"}) {
    EXPECT_NE(told.find(file), std::string::npos) << file << " in\n" << told;
  }
  Topic t(kVerses);
  const Status missing = catalog.LoadTopic(2, t);
  EXPECT_EQ(CodeOf(missing), "Not found");
  EXPECT_NE(missing.message().find("BIBL_009.LST: missing"), std::string::npos) << missing.message();
  EXPECT_EQ(catalog.LoadTopic(4, t).ToString(), "OK");  // the lower-case file

  // The next change mends DESCRIPT.ION, dropping no name.
  ASSERT_GE(Create(catalog, MakeTopic("new", {})), 0);
  EXPECT_EQ(Description(), "BIBL_007.LST Zeta\r\nBIBL_002.LST lower case parts\r\nBIBL_003.LST new\r\n"
                           "BIBL_009.LST no file\r\nBIBL_001.LST " + default1 + "\r\nBIBL_005.LST " +
                               default5 + "\r\nBIBL_008.LST " + default8 + "\r\n");
  EXPECT_TRUE(fs::exists(File("bibl_005.lst")));
}

TEST_F(TopicsCatalogTest, NamesComeBackWholeAfterARestart) {
  MakeData();
  // Written by hand: a line without a name, and one with nothing after the blank.
  WriteBytes(File("BIBL_001.LST"), "");
  WriteBytes(File("BIBL_002.LST"), "");
  WriteBytes(File("DESCRIPT.ION"), "BIBL_001.LST\r\nBIBL_002.LST  two blanks\r\n");
  std::string longName = Win("Тема");
  while (longName.size() < 98) longName += static_cast<char>('a' + longName.size() % 26);
  {
    TopicsCatalog catalog(Data(), Quick());
    ASSERT_GE(Create(catalog, MakeTopic(longName, {5})), 0);
    // A name that another topic's default name already is.
    ASSERT_GE(Create(catalog, MakeTopic(TopicsCatalog::DefaultName(9), {})), 0);
  }
  WriteBytes(File("BIBL_009.LST"), "");  // a file without a line
  TopicsCatalog again(Data(), Quick());
  std::vector<std::string> want = {"", " two blanks", longName, TopicsCatalog::DefaultName(9),
                                   TopicsCatalog::DefaultName(9) + " (2)"};
  std::sort(want.begin(), want.end());  // byte order, as the catalogue keeps them
  EXPECT_EQ(Names(again), want);
  const std::vector<std::string> names = Names(again);
  const int at = static_cast<int>(std::find(names.begin(), names.end(), longName) - names.begin());
  Topic loaded(kVerses);
  ASSERT_EQ(again.LoadTopic(at, loaded).ToString(), "OK");
  EXPECT_EQ(loaded.Name(), longName);
  EXPECT_EQ(Members(loaded), std::vector<int32_t>{5});
}

TEST_F(TopicsCatalogTest, CreateTakesTheLowestFreeNumberAndRefusesBadEntries) {
  MakeData();
  WriteBytes(File("BIBL_001.LST"), "");
  WriteBytes(File("BIBL_003.LST"), "");
  WriteBytes(File("DESCRIPT.ION"), "BIBL_001.LST one\r\nBIBL_003.LST three\r\n");
  TopicsCatalog catalog(Data(), Quick());

  const int index = Create(catalog, MakeTopic("b", {1, 2}));
  ASSERT_EQ(index, 0);  // "b" sorts before "one"
  EXPECT_EQ(catalog.TopicNumber(index), 2);
  EXPECT_EQ(ReadBytes(File("BIBL_002.LST")), Record(1) + Record(2));
  EXPECT_EQ(catalog.TopicNumber(Create(catalog, MakeTopic("c", {}))), 4);
  EXPECT_EQ(ReadBytes(File("BIBL_004.LST")), "");

  const std::string description = Description();
  const std::vector<std::string> files = FolderFiles();
  for (const std::string& bad : {std::string("one"), std::string("two\r\nBIBL_001.LST forged"),
                                 std::string("tab\there"), std::string("del\x7F")}) {
    const Status refused = catalog.CreateTopic(MakeTopic(bad, {9}));
    EXPECT_EQ(CodeOf(refused), "Invalid argument") << bad;
    EXPECT_EQ(refused.message(), bad == "one" ? "a topic of that name exists"
                                              : "the name holds a control character or is too long");
  }
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{"b", "c", "one", "three"}));
  EXPECT_EQ(Description(), description);
  EXPECT_EQ(FolderFiles(), files);
}

TEST_F(TopicsCatalogTest, CreateFailsWhenAllNumbersAreUsed) {
  MakeData();
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "BIBL_%03d.LST", n);
    WriteBytes(File(name), "");
  }
  TopicsCatalog catalog(Data(), Quick());
  EXPECT_EQ(catalog.TopicCount(), 999);
  const Status full = catalog.CreateTopic(MakeTopic("one more", {}));
  EXPECT_EQ(CodeOf(full), "I/O error");
  EXPECT_EQ(full.message(), "all 999 topic numbers are in use");
  EXPECT_EQ(catalog.TopicCount(), 999);
}

TEST_F(TopicsCatalogTest, SaveLoadRenameAndDelete) {
  TopicsCatalog catalog(Data(), Quick());
  ASSERT_EQ(Create(catalog, MakeTopic("alpha", {3, 10, 20})), 0);
  ASSERT_EQ(Create(catalog, MakeTopic("beta", {7})), 1);

  Topic t(kVerses);
  ASSERT_TRUE(Append(t.Occurrences(), 77));
  ASSERT_EQ(catalog.LoadTopic(0, t).ToString(), "OK");
  EXPECT_EQ(t.Name(), "alpha");
  EXPECT_EQ(Members(t), (std::vector<int32_t>{3, 10, 20}));
  EXPECT_EQ(t.Occurrences().Length(), 0u);

  // Without its highest verse, then a raw-form set, then empty.
  t.RemoveAt(2);
  ASSERT_EQ(Save(catalog, 0, t), 0);
  Topic back(kVerses);
  ASSERT_EQ(catalog.LoadTopic(0, back).ToString(), "OK");
  EXPECT_EQ(Members(back), (std::vector<int32_t>{3, 10}));
  t.SetRange(0, 20000);
  ASSERT_EQ(Save(catalog, 0, t), 0);
  EXPECT_EQ(ReadBytes(File("BIBL_001.LST")).size(), 4625u);
  ASSERT_EQ(catalog.LoadTopic(0, back).ToString(), "OK");
  EXPECT_TRUE(back.Verses() == t.Verses());
  t.Clear();
  ASSERT_EQ(Save(catalog, 0, t), 0);
  EXPECT_EQ(ReadBytes(File("BIBL_001.LST")), "");

  // Renaming keeps the verses and moves the topic; with the verses it has on
  // disk it keeps its number too (only DESCRIPT.ION changes).
  ASSERT_EQ(catalog.DeleteTopic(0).ToString(), "OK");  // alpha, number 1
  EXPECT_FALSE(fs::exists(File("BIBL_001.LST")));
  Topic beta(kVerses);
  ASSERT_EQ(catalog.LoadTopic(0, beta).ToString(), "OK");
  beta.SetName("zzz");
  ASSERT_EQ(Save(catalog, 0, beta), 0);
  EXPECT_EQ(catalog.TopicNumber(0), 2);
  EXPECT_EQ(ReadBytes(File("BIBL_002.LST")), Record(7));
  ASSERT_EQ(Create(catalog, MakeTopic("gamma", {1})), 0);  // number 1
  // A new name with other verses: they go under a fresh number, the old file goes.
  beta.SetName("aaa");
  beta.Set(8);
  EXPECT_EQ(Save(catalog, 1, beta), 0);
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{"aaa", "gamma"}));
  EXPECT_EQ(catalog.TopicNumber(0), 3);
  EXPECT_FALSE(fs::exists(File("BIBL_002.LST")));
  ASSERT_EQ(catalog.LoadTopic(0, back).ToString(), "OK");
  EXPECT_EQ(Members(back), (std::vector<int32_t>{7, 8}));
  ASSERT_EQ(Rename(catalog, 0, "aaa2"), 0);
  EXPECT_EQ(catalog.TopicNumber(0), 3);
  beta.SetName("aaa2");

  // A rename to a used name changes nothing (the old topic is not lost).
  beta.SetName("gamma");
  EXPECT_EQ(CodeOf(catalog.SaveTopic(0, beta)), "Invalid argument");
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{"aaa2", "gamma"}));
  ASSERT_EQ(catalog.LoadTopic(0, back).ToString(), "OK");
  EXPECT_EQ(Members(back), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(Description(), "BIBL_003.LST aaa2\r\nBIBL_001.LST gamma\r\n");

  // Deleting a topic whose file is already gone still removes it.
  fs::remove(File("BIBL_001.LST"));
  EXPECT_EQ(catalog.DeleteTopic(1).ToString(), "OK");
  EXPECT_EQ(Names(catalog), std::vector<std::string>{"aaa2"});
  EXPECT_EQ(Description(), "BIBL_003.LST aaa2\r\n");

  // Indexes outside the list.
  EXPECT_EQ(catalog.LoadTopic(1, back).ToString(), "Not found: no topic 1");
  EXPECT_EQ(catalog.SaveTopic(-1, back).ToString(), "Not found: no topic -1");
  EXPECT_EQ(catalog.RenameTopic(1, "x").ToString(), "Not found: no topic 1");
  EXPECT_EQ(catalog.DeleteTopic(5).ToString(), "Not found: no topic 5");
}

TEST_F(TopicsCatalogTest, UpdateStoresWhatTheChangeMadeOrNothingWhenItFails) {
  TopicsCatalog catalog(Data(), Quick());
  ASSERT_EQ(Create(catalog, MakeTopic("kept", {1})), 0);
  // The change sees the verses on disk, and whether the topic existed.
  Topic t = MakeTopic("kept", {});
  int index = -1;
  ASSERT_EQ(catalog
                .UpdateTopic(t, true,
                             [](Topic& topic, bool existed) {
                               if (!existed || Members(topic) != std::vector<int32_t>{1}) {
                                 return Status::InvalidArgument("not the old verses");
                               }
                               topic.Set(2);
                               return Status::OK();
                             },
                             &index)
                .ToString(),
            "OK");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ReadBytes(File("BIBL_001.LST")), Record(1) + Record(2));

  // A change that fails gives its own status; nothing is written or created.
  const std::string description = Description();
  Topic other = MakeTopic("new", {});
  const Status declined =
      catalog.UpdateTopic(other, true, [](Topic&, bool) { return Status::NotFound("nothing found"); });
  EXPECT_EQ(declined.ToString(), "Not found: nothing found");
  EXPECT_EQ(Names(catalog), std::vector<std::string>{"kept"});
  EXPECT_EQ(Description(), description);

  // Old verses that cannot be read stop the change before it runs.
  fs::remove(File("BIBL_001.LST"));
  bool ran = false;
  const Status missing = catalog.UpdateTopic(t, true, [&](Topic&, bool) {
    ran = true;
    return Status::OK();
  });
  EXPECT_EQ(CodeOf(missing), "Not found");
  EXPECT_NE(missing.message().find("BIBL_001.LST: missing"), std::string::npos) << missing.message();
  EXPECT_FALSE(ran);
}

TEST_F(TopicsCatalogTest, ADamagedTopicFileLoadsAsAFailure) {
  MakeData();
  WriteBytes(File("BIBL_001.LST"), Record(4) + Record(kVerses));
  WriteBytes(File("DESCRIPT.ION"), "BIBL_001.LST damaged\r\n");
  TopicsCatalog catalog(Data(), Quick());
  Topic t(kVerses);
  const Status damaged = catalog.LoadTopic(0, t);
  EXPECT_EQ(CodeOf(damaged), "Corruption");
  EXPECT_EQ(damaged.message(), File("BIBL_001.LST") + ": holds a verse number outside the text");
  EXPECT_LE(t.Count(), 1);
}

TEST_F(TopicsCatalogTest, ChangesByAnotherCatalogueAreTakenIn) {
  // Two catalogues over one folder, as the program and the CLI would have.
  TopicsCatalog first(Data(), Quick());
  TopicsCatalog second(Data(), Quick());
  ASSERT_EQ(Create(first, MakeTopic("from first", {1})), 0);
  const int index = Create(second, MakeTopic("from second", {2}));
  ASSERT_GE(index, 0);
  EXPECT_EQ(second.TopicNumber(index), 2);  // 1 is taken, though second never saw it made
  EXPECT_EQ(Names(second), (std::vector<std::string>{"from first", "from second"}));
  EXPECT_EQ(Description(), "BIBL_001.LST from first\r\nBIBL_002.LST from second\r\n");

  // first deletes its topic; second's stale index 0 then names nothing to delete.
  ASSERT_EQ(first.DeleteTopic(0).ToString(), "OK");
  EXPECT_EQ(second.DeleteTopic(0).ToString(), "OK");
  EXPECT_EQ(Names(second), std::vector<std::string>{"from second"});
  first.Reload();
  EXPECT_EQ(Names(first), std::vector<std::string>{"from second"});
}

TEST_F(TopicsCatalogTest, AStaleListNeverLoadsAnotherTopicsVerses) {
  TopicsCatalog reader(Data(), Quick());
  TopicsCatalog writer(Data(), Quick());
  ASSERT_EQ(Create(writer, MakeTopic("old", {1})), 0);
  reader.Reload();
  ASSERT_EQ(reader.TopicNumber(0), 1);
  // Deleted, and its number given to another topic, after the reader read the list.
  ASSERT_EQ(writer.DeleteTopic(0).ToString(), "OK");
  ASSERT_EQ(Create(writer, MakeTopic("other", {2, 3})), 0);
  ASSERT_EQ(writer.TopicNumber(0), 1);
  Topic t(kVerses);
  const Status stale = reader.LoadTopic(0, t);
  EXPECT_EQ(CodeOf(stale), "Not found");
  EXPECT_EQ(t.Count(), 0);
  EXPECT_NE(stale.message().find("changed by another program"), std::string::npos) << stale.message();
  reader.Reload();
  ASSERT_EQ(reader.LoadTopic(0, t).ToString(), "OK");
  EXPECT_EQ(t.Name(), "other");
  EXPECT_EQ(Members(t), (std::vector<int32_t>{2, 3}));
}

TEST_F(TopicsCatalogTest, AHeldLockMakesChangesFailAfterTheTimeout) {
  TopicsCatalog catalog(Data(), Quick());
  ASSERT_EQ(Create(catalog, MakeTopic("kept", {1})), 0);
  FileLock other;
  ASSERT_EQ(other.Acquire(File("DESCRIPT.LCK"), std::chrono::milliseconds(0), std::chrono::milliseconds(0))
                .ToString(),
            "OK");
  const std::string description = Description();
  const std::string busy = "Busy: " + File("DESCRIPT.LCK") + ": locked by another program";
  EXPECT_EQ(catalog.CreateTopic(MakeTopic("new", {})).ToString(), busy);
  EXPECT_EQ(catalog.SaveTopic(0, MakeTopic("kept", {2})).ToString(), busy);
  EXPECT_EQ(catalog.RenameTopic(0, "other").ToString(), busy);
  EXPECT_EQ(catalog.DeleteTopic(0).ToString(), busy);
  Topic merged = MakeTopic("kept", {});
  EXPECT_EQ(catalog.UpdateTopic(merged, true, [](Topic&, bool) { return Status::OK(); }).ToString(), busy);
  EXPECT_EQ(Description(), description);
  EXPECT_EQ(ReadBytes(File("BIBL_001.LST")), Record(1));
  other.Release();
  EXPECT_EQ(Create(catalog, MakeTopic("new", {})), 1);
}

// Runs body in a child process whose files cannot grow beyond limit bytes, as on
// a full disk; returns the child's exit code.
template <typename Body>
int RunWithFileSizeLimit(rlim_t limit, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST_F(TopicsCatalogTest, AFailedWriteLeavesThePreviousFilesWhole) {
  {
    TopicsCatalog catalog(Data(), Quick());
    ASSERT_EQ(Create(catalog, MakeTopic("old", {1, 2, 3})), 0);
  }
  const std::string description = Description();
  const std::string verses = ReadBytes(File("BIBL_001.LST"));
  ASSERT_EQ(verses.size(), 12u);

  // Each step must fail; the exit code has a bit for every step that did not.
  const int failures = RunWithFileSizeLimit(40, [&] {
    TopicsCatalog catalog(Data(), Quick());
    int code = 0;
    Topic big = MakeTopic("old", {});
    big.SetRange(0, 20000);  // a raw block of 4625 bytes
    if (!catalog.SaveTopic(0, big).IsIoError()) code |= 1;
    Topic renamed = MakeTopic("a much longer name than the file may take", {1});
    if (!catalog.SaveTopic(0, renamed).IsIoError()) code |= 2;
    if (!catalog.CreateTopic(renamed).IsIoError()) code |= 4;
    if (catalog.TopicCount() != 1 || std::string(catalog.TopicName(0)) != "old") code |= 8;
    return code;
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Description(), description);
  EXPECT_EQ(ReadBytes(File("BIBL_001.LST")), verses);
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"BIBL_001.LST", "DESCRIPT.ION", "DESCRIPT.LCK"}));

  // A crash that left a temporary file behind changes nothing either.
  WriteBytes(File("DESCRIPT.ION.tmp"), "BIBL_001.LST half wri");
  TopicsCatalog after(Data(), Quick());
  EXPECT_EQ(Names(after), std::vector<std::string>{"old"});
  Topic t(kVerses);
  ASSERT_EQ(after.LoadTopic(0, t).ToString(), "OK");
  EXPECT_EQ(Members(t), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(TopicsCatalogTest, TwoProcessesCreatingAtOnceNeverLoseATopic) {
  { TopicsCatalog made(Data(), Quick()); }
  constexpr int kEach = 25;
  // Each child reports when its catalogue is made, then waits for the start.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      ::close(ready[0]);
      TopicsCatalogOptions options;
      options.lockRetry = std::chrono::milliseconds(5);  // the timeout stays at its default
      TopicsCatalog catalog(Data(), options);
      char byte = 'r';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(100);
      if (::read(go[0], &byte, 1) != 0) ::_exit(100);  // starts when the pipe closes
      int refused = 0;
      for (int k = 0; k < kEach; ++k) {
        Topic t = MakeTopic("p" + std::to_string(p) + "-" + std::to_string(k), {});
        t.Set(p * 1000 + k);
        // Only a lock held past the timeout may refuse a topic here.
        const Status created = catalog.CreateTopic(t);
        if (created.IsBusy()) ++refused;
        else if (!created.ok()) ::_exit(101);
      }
      ::_exit(refused);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(ready[1]);
  char bytes[2];
  for (int got = 0; got < 2;) {
    const ssize_t n = ::read(ready[0], bytes, 2 - got);
    ASSERT_GT(n, 0);
    got += static_cast<int>(n);
  }
  ::close(ready[0]);
  ::close(go[1]);  // both start now
  int refused = 0;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_LE(WEXITSTATUS(status), kEach) << "exit " << WEXITSTATUS(status);
    refused += WEXITSTATUS(status);
  }

  // DESCRIPT.ION lists every topic file exactly once, and every topic holds its verse.
  TopicsCatalog catalog(Data(), Quick());
  EXPECT_EQ(catalog.TopicCount() + refused, 2 * kEach);
  std::multiset<int> listed;
  const std::string text = Description();
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    listed.insert(std::stoi(text.substr(at + 5, 3)));
  }
  std::multiset<int> files;
  for (const std::string& f : FolderFiles()) {
    if (f.rfind("BIBL_", 0) == 0) files.insert(std::stoi(f.substr(5, 3)));
  }
  EXPECT_EQ(listed, files);
  EXPECT_EQ(std::set<int>(listed.begin(), listed.end()).size(), listed.size());
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    Topic t(kVerses);
    ASSERT_EQ(catalog.LoadTopic(i, t).ToString(), "OK");
    const std::string name = t.Name();
    const int p = name[1] - '0', k = std::stoi(name.substr(3));
    EXPECT_EQ(Members(t), std::vector<int32_t>{p * 1000 + k}) << name;
  }
}

}  // namespace
}  // namespace zelmar
