// Every change of the topic catalogue stopped after each of its steps (the
// process ends there, as a kill would end it): the folder then holds the old or
// the new catalogue, complete, and the next change leaves nothing of the stopped
// one behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/topic.h"
#include "engine/topics/change_steps.h"
#include "engine/topics/topics_catalog.h"
#include "tests/reliability/topics_fixture.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using testing::FolderFaults;
using testing::TempDir;
using testing::WriteBytes;

constexpr int32_t kVerses = 37104;
using State = std::map<std::string, std::vector<int32_t>>;

Topic MakeTopic(const std::string& name, const std::vector<int32_t>& verses) {
  Topic t(kVerses);
  t.SetName(name);
  for (int32_t v : verses) t.Set(v);
  return t;
}

// The catalogue as a fresh reader sees it; a topic that cannot be loaded is a failure.
State ReadState(const std::string& data) {
  State state;
  TopicsCatalog catalog(data);
  EXPECT_TRUE(catalog.Problems().empty()) << catalog.Problems().front();
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    Topic t(kVerses);
    EXPECT_EQ(catalog.LoadTopic(i, t).ToString(), "OK");
    std::vector<int32_t>& verses = state[catalog.TopicName(i)];
    for (int32_t v = t.FirstSet(); v >= 0; v = t.NextSet(v)) verses.push_back(v);
  }
  return state;
}

int IndexOf(const TopicsCatalog& catalog, const std::string& name) {
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    if (name == catalog.TopicName(i)) return i;
  }
  return -1;
}

struct Change {
  const char* what;
  std::function<Status(TopicsCatalog&)> run;
  std::function<void(State&)> effect;      // what it does to the catalogue
};

const State kStart = {{"alpha", {1, 2, 3}}, {"beta", {10}}, {"gamma", {}}};

void MakeStart(const std::string& data) {
  fs::remove_all(data);
  TopicsCatalog catalog(data);
  for (const auto& [name, verses] : kStart) ASSERT_EQ(catalog.CreateTopic(MakeTopic(name, verses)).ToString(), "OK");
}

// Runs change in a child process that ends after its step-th step; the child's
// exit code: kStoppedExitCode when stopped, 0 when the change was done.
int RunStoppedAfter(const std::string& data, const Change& change, int step) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ZELMAR_TOPICS_STOP_AFTER", std::to_string(step).c_str(), 1);
    TopicsCatalog catalog(data);
    ::_exit(change.run(catalog).ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TopicsStoppedChanges, AStopAfterAnyStepLeavesTheOldOrTheNewCatalogue) {
  const std::vector<Change> changes = {
      {"create",
       [](TopicsCatalog& c) {
         return c.CreateTopic(MakeTopic("delta", {5, 6}));
       },
       [](State& s) {
         s["delta"] = {5, 6};
       }},
      {"save in place (a verse inserted)",
       [](TopicsCatalog& c) {
         return c.SaveTopic(IndexOf(c, "alpha"), MakeTopic("alpha", {1, 2, 3, 4}));
       },
       [](State& s) {
         s["alpha"] = {1, 2, 3, 4};
       }},
      {"save in place (all verses deleted)",
       [](TopicsCatalog& c) { return c.SaveTopic(IndexOf(c, "alpha"), MakeTopic("alpha", {})); },
       [](State& s) { s["alpha"] = {}; }},
      {"rename", [](TopicsCatalog& c) { return c.RenameTopic(IndexOf(c, "beta"), "zeta"); },
       [](State& s) {
         s["zeta"] = s["beta"];
         s.erase("beta");
       }},
      {"new name and new verses",
       [](TopicsCatalog& c) {
         return c.SaveTopic(IndexOf(c, "beta"), MakeTopic("aaa", {10, 11}));
       },
       [](State& s) {
         s["aaa"] = {10, 11};
         s.erase("beta");
       }},
      {"delete", [](TopicsCatalog& c) { return c.DeleteTopic(IndexOf(c, "alpha")); },
       [](State& s) { s.erase("alpha"); }},
      {"merge into an existing topic",
       [](TopicsCatalog& c) {
         Topic t(kVerses);
         t.SetName("beta");
         return c.UpdateTopic(t, true, [](Topic& topic, bool) {
           topic.Set(12);
           return Status::OK();
         });
       },
       [](State& s) {
         s["beta"] = {10, 12};
       }},
      {"merge creating the topic",
       [](TopicsCatalog& c) {
         Topic t(kVerses);
         t.SetName("omega");
         return c.UpdateTopic(t, true, [](Topic& topic, bool) {
           topic.Set(7);
           return Status::OK();
         });
       },
       [](State& s) { s["omega"] = {7}; }},
  };
  TempDir root;
  const std::string data = root.File("DATA");
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    State after = kStart;
    change.effect(after);
    bool committed = false;
    int step = 1;
    for (;; ++step) {
      SCOPED_TRACE("stopped after step " + std::to_string(step));
      MakeStart(data);
      const int result = RunStoppedAfter(data, change, step);
      ASSERT_TRUE(result == kStoppedExitCode || result == 0) << result;
      const State seen = ReadState(data);
      if (result == 0) {
        EXPECT_EQ(seen, after);
        EXPECT_TRUE(FolderFaults(data).empty()) << FolderFaults(data).front();
        break;
      }
      // Old until the commit, new from then on.
      if (seen == after) {
        committed = true;
      } else {
        EXPECT_FALSE(committed) << "the old catalogue came back after the new one";
        EXPECT_EQ(seen, kStart);
      }
      // The next change mends what the stopped one left.
      TopicsCatalog next(data);
      ASSERT_EQ(next.CreateTopic(MakeTopic("next", {100})).ToString(), "OK");
      State withNext = committed ? after : kStart;
      withNext["next"] = {100};
      EXPECT_EQ(ReadState(data), withNext);
      const std::vector<std::string> faults = FolderFaults(data);
      EXPECT_TRUE(faults.empty()) << faults.front();
      ASSERT_LT(step, 50) << "the change never ends";
    }
    EXPECT_GE(step, 2) << "no step to stop after";
    std::printf("%s: %d steps\n", change.what, step - 1);
  }
}

TEST(TopicsStoppedChanges, LeftoversOfAStoppedChangeAreClearedByTheNextChange) {
  // What a change stopped half-way leaves: temporary files (a line's verses
  // written but not yet in place, a DESCRIPT.ION not yet renamed), and
  // set-aside files of a topic created, renamed or deleted.
  TempDir root;
  const std::string data = root.File("DATA");
  MakeStart(data);  // alpha 1, beta 2, gamma 3
  WriteBytes(data + "/DESCRIPT.ION.tmp", "BIBL_001.LST half written");
  WriteBytes(data + "/BIBL_002.LST.tmp", "\x01");
  WriteBytes(data + "/BIBL_007.LST.aside", std::string("\x05\0\0\0", 4));  // named by no line
  // Named, its file moved aside: the topic's verses until the change is undone.
  fs::rename(data + "/BIBL_001.LST", data + "/BIBL_001.LST.aside");
  EXPECT_EQ(ReadState(data), kStart);
  TopicsCatalog catalog(data);
  ASSERT_EQ(catalog.CreateTopic(MakeTopic("next", {100})).ToString(), "OK");
  State want = kStart;
  want["next"] = {100};
  EXPECT_EQ(ReadState(data), want);
  const std::vector<std::string> faults = FolderFaults(data);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// The catalogue as zelmar-cli shows it: each listed topic with its references.
std::map<std::string, std::set<std::string>> CliState(const testing::TopicsDataDir& dir) {
  std::map<std::string, std::set<std::string>> state;
  const testing::CliRun list = dir.Cli({"topics", "list"});
  EXPECT_EQ(list.err, "");
  std::istringstream names(list.out);
  for (std::string line; std::getline(names, line);) {
    const std::string name = line.substr(0, line.find('\t'));
    const testing::CliRun show = dir.Cli({"topics", "show", "--refs", name});
    EXPECT_TRUE(show.status == 0 || show.status == 1) << name << ": " << show.err;  // 1: an empty topic
    state[name] = testing::RefLines(show.out);
  }
  return state;
}

TEST(TopicsStoppedChanges, TheCliStoppedAfterAnyStepLeavesTheOldOrTheNewCatalogue) {
  ZELMAR_REQUIRE_DATABASE();
  const std::vector<std::vector<std::string>> commands = {
      {"topics", "save", "Вода", "вода"}, {"topics", "save", "Свет", "тьма", "--mode", "|"},
      {"topics", "save", "Свет", "тьма"}, {"topics", "rename", "Свет", "Тьма"},
      {"topics", "delete", "Хлеб"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[1] + " " + command[2] + " " + command.back());
    testing::TopicsDataDir dir;
    ASSERT_EQ(dir.Cli({"topics", "save", "Свет", "свет"}).status, 0);
    ASSERT_EQ(dir.Cli({"topics", "save", "Хлеб", "хлеб"}).status, 0);
    const std::string start = dir.Scratch() + "/start";
    fs::copy(dir.Data(), start);
    const auto before = CliState(dir);
    const testing::CliRun done = dir.Cli(command);
    ASSERT_EQ(done.status, 0) << done.err;
    const auto after = CliState(dir);
    ASSERT_NE(after, before);
    int step = 1;
    for (;; ++step) {
      SCOPED_TRACE("stopped after step " + std::to_string(step));
      fs::remove_all(dir.Data());
      fs::copy(start, dir.Data());
      const testing::CliRun run =
          dir.Cli(command, std::chrono::seconds(60), {{"ZELMAR_TOPICS_STOP_AFTER", std::to_string(step)}});
      ASSERT_TRUE(run.status == kStoppedExitCode || run.status == 0) << run.status << " " << run.err;
      const auto seen = CliState(dir);
      EXPECT_TRUE(seen == before || seen == after);
      if (run.status == 0) break;
      ASSERT_EQ(dir.Cli({"topics", "save", "Next", "роса"}).status, 0);
      const auto withNext = CliState(dir);
      EXPECT_EQ(withNext.size(), seen.size() + 1);
      const std::vector<std::string> faults = FolderFaults(dir.Data());
      EXPECT_TRUE(faults.empty()) << faults.front();
      ASSERT_LT(step, 50) << "the change never ends";
    }
    EXPECT_GE(step, 2) << "no step to stop after";
  }
}

}  // namespace
}  // namespace zelmar
