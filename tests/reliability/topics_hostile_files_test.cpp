// zelmar-cli over topic folders that are damaged, half-copied or hostile: reading
// commands never write, never wait for a writer's lock, never hang on a file
// that is not a regular file, and every fault is told with the file it is in.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/file_lock.h"
#include "tests/reliability/topics_fixture.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::RefLines;
using testing::TopicsDataDir;
using testing::WriteBytes;

constexpr auto kHangGuard = std::chrono::seconds(8);  // well below a lock wait of 10 s

std::string Record(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

// The names `topics list` prints, one per line before its tab.
std::vector<std::string> ListedNames(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('\t')));
  return names;
}

void ExpectNamesListed(const std::vector<std::string>& listed, const std::vector<std::string>& wanted) {
  for (const std::string& name : wanted) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is not listed";
  }
}

struct FolderCase {
  const char* what;
  std::map<std::string, std::string> files;  // in DATA
  std::vector<std::string> names;            // the topics that must be listed
};

TEST(TopicsHostileFiles, ReadingCommandsWriteNothingAndNoNameIsDropped) {
  ZELMAR_REQUIRE_DATABASE();
  const std::string one = Record(5), two = Record(7);
  const std::vector<FolderCase> cases = {
      {"a line whose file is missing",
       {{"BIBL_001.LST", one}, {"DESCRIPT.ION", "BIBL_001.LST One\r\nBIBL_002.LST Two\r\n"}},
       {"One", "Two"}},
      {"lower-case file names",
       {{"bibl_001.lst", one},
        {"bibl_002.lst", two},
        {"DESCRIPT.ION", "BIBL_001.LST One\r\nbibl_002.lst Two\r\n"}},
       {"One", "Two"}},
      {"a byte-order mark",
       {{"BIBL_001.LST", one},
        {"BIBL_002.LST", two},
        {"DESCRIPT.ION",
         "\xEF\xBB\xBF"
         "BIBL_001.LST One\r\nBIBL_002.LST Two\r\n"}},
       {"One", "Two"}},
      {"CR line ends",
       {{"BIBL_001.LST", one},
        {"BIBL_002.LST", two},
        {"DESCRIPT.ION", "BIBL_001.LST One\rBIBL_002.LST Two\r"}},
       {"One", "Two"}},
      {"LF line ends, no end on the last",
       {{"BIBL_001.LST", one}, {"BIBL_002.LST", two}, {"DESCRIPT.ION", "BIBL_001.LST One\nBIBL_002.LST Two"}},
       {"One", "Two"}},
      {"a file without a line",
       {{"BIBL_001.LST", one}, {"BIBL_003.LST", two}, {"DESCRIPT.ION", "BIBL_001.LST One\r\n"}},
       {"One", "Тема без названия 3"}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    TopicsDataDir dir;
    fs::create_directories(dir.Data());
    for (const auto& [name, bytes] : c.files) WriteBytes(dir.DataFile(name), bytes);
    const auto before = dir.DataFiles();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "Ин 3:16"}, {"search", "--refs", "свет"}, {"topics", "list"}}) {
      const CliRun run = dir.Cli(args, kHangGuard);
      EXPECT_FALSE(run.hung) << args[0];
      if (args[0] != "topics") {
        EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
      }
    }
    EXPECT_EQ(dir.DataFiles(), before) << "a reading command changed DATA";
    const CliRun list = dir.Cli({"topics", "list"}, kHangGuard);
    ExpectNamesListed(ListedNames(list.out), c.names);

    // A change mends DESCRIPT.ION and keeps every name.
    const CliRun save = dir.Cli({"topics", "save", "New", "свет"}, kHangGuard);
    ASSERT_EQ(save.status, 0) << save.err;
    std::vector<std::string> names = c.names;
    names.push_back("New");
    const CliRun again = dir.Cli({"topics", "list"}, kHangGuard);
    ExpectNamesListed(ListedNames(again.out), names);
    const std::string description = testing::ReadBytes(dir.DataFile("DESCRIPT.ION"));
    EXPECT_EQ(description.find('\xEF'), std::string::npos);
    for (const char* name : {"One", "New"}) {
      EXPECT_NE(description.find(" " + std::string(name) + "\r\n"), std::string::npos);
    }
  }
}

TEST(TopicsHostileFiles, ReadsAnswerWhileAnotherProcessHoldsTheLock) {
  ZELMAR_REQUIRE_DATABASE();
  TopicsDataDir dir;
  ASSERT_EQ(dir.Cli({"topics", "save", "Held", "свет"}).status, 0);
  FileLock held;
  ASSERT_EQ(held.Acquire(dir.DataFile("DESCRIPT.LCK"), std::chrono::milliseconds(0), std::chrono::milliseconds(0))
                .ToString(),
            "OK");
  // The hang guard is shorter than the time a change waits for the lock: a read
  // that waited for it would be killed.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"topics", "list"},
                                               {"topics", "show", "--refs", "Held"},
                                               {"search", "--refs", "тьма"},
                                               {"read", "Быт 1:1"}}) {
    const CliRun run = dir.Cli(args, kHangGuard);
    EXPECT_FALSE(run.hung) << args[1] << " waited for the lock";
    EXPECT_EQ(run.status, 0) << args[1] << ": " << run.err;
  }
}

struct DamageCase {
  const char* what;
  std::string contents;  // of BIBL_001.LST; "<fifo>" or "<folder>" for those
  const char* fault;     // what the message says after the file name
};

void Place(const std::string& path, const std::string& contents) {
  fs::remove_all(path);
  if (contents == "<fifo>") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (contents == "<folder>") {
    fs::create_directories(path);
    WriteBytes(path + "/inside", "not a topic");  // a folder that cannot simply be removed
  } else {
    WriteBytes(path, contents);
  }
}

TEST(TopicsHostileFiles, ADamagedTopicFileIsNamedWithItsFaultAndReplacingDoesNotNeedIt) {
  ZELMAR_REQUIRE_DATABASE();
  const std::vector<DamageCase> cases = {
      {"a record cut short", Record(5) + "\x01", "ends inside a verse number"},
      {"a verse beyond the text", Record(5) + Record(40000), "verse number outside the text"},
      {"longer than a raw set", std::string(4639, '\x01'), "longer than a verse set"},
      {"a FIFO", "<fifo>", "not a regular file"},
      {"a folder", "<folder>", "a folder"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TopicsDataDir dir;
    ASSERT_EQ(dir.Cli({"topics", "save", "Damaged", "свет"}).status, 0);
    ASSERT_EQ(dir.Cli({"topics", "save", "Sound", "тьма"}).status, 0);
    Place(dir.DataFile("BIBL_001.LST"), c.contents);
    const std::string named = dir.DataFile("BIBL_001.LST") + ": ";

    const CliRun list = dir.Cli({"topics", "list"}, kHangGuard);
    EXPECT_FALSE(list.hung);
    if (list.hung) continue;  // the next cases still run
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.err.find(named), std::string::npos) << list.err;
    EXPECT_NE(list.err.find(c.fault), std::string::npos) << list.err;
    EXPECT_NE(list.out.find("Sound\t"), std::string::npos) << list.out;
    const CliRun show = dir.Cli({"topics", "show", "Damaged"}, kHangGuard);
    EXPECT_FALSE(show.hung);
    if (show.hung) continue;  // the next cases still run
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find(named), std::string::npos) << show.err;

    // Merging needs the old verses and refuses; replacing does not need them.
    const CliRun merge = dir.Cli({"topics", "save", "Damaged", "тьма", "--mode", "|"}, kHangGuard);
    EXPECT_FALSE(merge.hung);
    if (merge.hung) continue;  // the next cases still run
    EXPECT_EQ(merge.status, 1);
    EXPECT_NE(merge.err.find(named), std::string::npos) << merge.err;
    const CliRun replace = dir.Cli({"topics", "save", "Damaged", "тьма"}, kHangGuard);
    EXPECT_FALSE(replace.hung);
    if (replace.hung) continue;  // the next cases still run
    if (c.contents == "<folder>") {
      EXPECT_EQ(replace.status, 1);  // a folder is not written over
      EXPECT_NE(replace.err.find("BIBL_001.LST"), std::string::npos) << replace.err;
    } else {
      EXPECT_EQ(replace.status, 0) << replace.err;
      EXPECT_EQ(dir.Cli({"topics", "show", "--refs", "Damaged"}).out,
                dir.Cli({"search", "--refs", "тьма"}).out);
    }
    // The damaged topic can be deleted, and changes go on after.
    const CliRun removed = dir.Cli({"topics", "delete", "Damaged"}, kHangGuard);
    EXPECT_EQ(removed.status, 0) << removed.err;
    const CliRun next = dir.Cli({"topics", "save", "Next", "вода"}, kHangGuard);
    EXPECT_EQ(next.status, 0) << next.err;
    const CliRun after = dir.Cli({"topics", "list"}, kHangGuard);
    EXPECT_EQ(ListedNames(after.out), (std::vector<std::string>{"Next", "Sound"}));
  }
}

struct UnreadableCase {
  const char* what;
  const char* path;      // under the data directory
  std::string contents;  // "<fifo>", "<folder>" or bytes
  const char* named;     // the message names this
};

TEST(TopicsHostileFiles, AFolderOrListThatCannotBeReadIsReportedAndChangesNothing) {
  ZELMAR_REQUIRE_DATABASE();
  // The tests run as root, which reads any file whatever its permissions; a
  // folder or a FIFO in the file's place stands for a file that cannot be read.
  const std::vector<UnreadableCase> cases = {
      {"DESCRIPT.ION is a folder", "DATA/DESCRIPT.ION", "<folder>", "DESCRIPT.ION"},
      {"DESCRIPT.ION is a FIFO", "DATA/DESCRIPT.ION", "<fifo>", "DESCRIPT.ION"},
      {"DATA is a file", "DATA", "topics", "DATA: not a folder"},
      {"DATA is a FIFO", "DATA", "<fifo>", "DATA: not a folder"},
      {"DESCRIPT.LCK is a FIFO", "DATA/DESCRIPT.LCK", "<fifo>", "DESCRIPT.LCK"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.what);
    TopicsDataDir dir;
    ASSERT_EQ(dir.Cli({"topics", "save", "Kept", "свет"}).status, 0);
    Place(dir.Path() + "/" + c.path, c.contents);
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", dir.Scratch() + "/user"}};
    const auto before = fs::is_directory(dir.Data()) ? dir.DataFiles() : std::map<std::string, std::string>();

    const CliRun list = dir.Cli({"topics", "list"}, kHangGuard, env);
    EXPECT_FALSE(list.hung);
    if (list.hung) continue;  // the next cases still run
    const bool listable = std::string(c.what).find("LCK") != std::string::npos;
    if (listable) {
      EXPECT_EQ(list.status, 0) << list.err;  // reading needs no lock
    } else {
      EXPECT_EQ(list.status, 1);
      EXPECT_NE(list.err.find(c.named), std::string::npos) << list.err;
    }
    const CliRun save = dir.Cli({"topics", "save", "New", "тьма"}, kHangGuard, env);
    EXPECT_FALSE(save.hung);
    if (save.hung) continue;  // the next cases still run
    EXPECT_EQ(save.status, 1);
    EXPECT_NE(save.err.find(c.named), std::string::npos) << save.err;
    const CliRun search = dir.Cli({"search", "--refs", "тьма"}, kHangGuard, env);
    EXPECT_FALSE(search.hung);
    if (search.hung) continue;  // the next cases still run
    EXPECT_EQ(search.status, 0) << search.err;
    if (fs::is_directory(dir.Data())) {
      EXPECT_EQ(dir.DataFiles(), before);
    }
    EXPECT_FALSE(fs::exists(dir.Scratch() + "/user")) << "topics went to the user's folder";
  }
}

// Each kind of damage to DESCRIPT.ION or to a topic file: every command ends
// (the hang guard kills one that does not), and either works or ends with 1
// naming the damaged file; a change never writes over what it could not read.
TEST(TopicsHostileFiles, EveryKindOfDamageEndsWithAnAnswerOrTheFileNamed) {
  ZELMAR_REQUIRE_DATABASE();
  struct Damage {
    const char* what;
    std::function<void(const std::string& path)> apply;
    bool unreadable;  // the file cannot be read at all: it is named by every command
  };
  auto cut = [](size_t at) {
    return [at](const std::string& p) { fs::resize_file(p, std::min<uintmax_t>(at, fs::file_size(p))); };
  };
  auto edit = [](std::function<void(std::string&)> f) {
    return [f](const std::string& p) {
      std::string bytes = testing::ReadBytes(p);
      f(bytes);
      WriteBytes(p, bytes);
    };
  };
  const std::vector<Damage> damages = {
      {"cut to 1 byte", cut(1), false},
      {"cut in the middle", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2 + 1); },
       false},
      {"cut by one byte", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 1); }, false},
      {"zeroed", edit([](std::string& b) { b.assign(b.size(), '\0'); }), false},
      {"junk appended", edit([](std::string& b) { b += "\x7F\xFF\x01junk\r\n\x80"; }), false},
      {"bits flipped", edit([](std::string& b) {
         for (size_t i = 0; i < b.size(); i += 3) b[i] = static_cast<char>(b[i] ^ (1 << (i % 8)));
       }),
       false},
      {"a folder", [](const std::string& p) { Place(p, "<folder>"); }, true},
      {"a FIFO", [](const std::string& p) { Place(p, "<fifo>"); }, true},
      {"/dev/zero",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_symlink("/dev/zero", p);
       },
       true},
      {"a symlink loop",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_symlink(p, p);
       },
       true},
      {"a 6 GB sparse file", [](const std::string& p) { fs::resize_file(p, 6ull << 30); }, true},
  };
  int cases = 0;
  for (const char* file : {"DESCRIPT.ION", "BIBL_001.LST"}) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(file) + ", " + d.what);
      TopicsDataDir dir;
      ASSERT_EQ(dir.Cli({"topics", "save", "Damaged", "свет"}).status, 0);
      ASSERT_EQ(dir.Cli({"topics", "save", "Sound", "тьма"}).status, 0);
      const std::string path = dir.DataFile(file);
      d.apply(path);
      const bool list = std::string(file) == "DESCRIPT.ION";
      auto answeredOrNamed = [&](const CliRun& run, const char* what) {
        EXPECT_FALSE(run.hung) << what;
        EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << what << ": " << run.status;
        // A topic file is named whenever it fails; a damaged DESCRIPT.ION may
        // instead read as other lines (naming files that are not there).
        if (run.status == 1 && (d.unreadable || !list)) {
          EXPECT_NE(run.err.find(path), std::string::npos) << what << ": " << run.err;
        }
      };
      const CliRun listed = dir.Cli({"topics", "list"}, kHangGuard);
      answeredOrNamed(listed, "list");
      if (d.unreadable) {
        EXPECT_EQ(listed.status, 1);
      }
      answeredOrNamed(dir.Cli({"topics", "show", "Damaged"}, kHangGuard), "show");
      answeredOrNamed(dir.Cli({"topics", "save", "Damaged", "вода", "--mode", "|"}, kHangGuard), "merge");
      answeredOrNamed(dir.Cli({"search", "--refs", "тьма"}, kHangGuard), "search");
      const CliRun save = dir.Cli({"topics", "save", "New", "хлеб"}, kHangGuard);
      answeredOrNamed(save, "save");
      if (list && d.unreadable) {
        EXPECT_EQ(save.status, 1);  // the names could not be read: they are not written over
      } else {
        EXPECT_EQ(save.status, 0) << save.err;
        // The sound topic and the new one are whole; nothing is left behind.
        EXPECT_EQ(dir.Cli({"topics", "show", "--refs", "New"}).out,
                  dir.Cli({"search", "--refs", "хлеб"}).out);
        if (!list) {
          EXPECT_EQ(dir.Cli({"topics", "show", "--refs", "Sound"}).out,
                    dir.Cli({"search", "--refs", "тьма"}).out);
        }
      }
      ++cases;
    }
  }
  EXPECT_EQ(cases, 22);
}

}  // namespace
}  // namespace zelmar
