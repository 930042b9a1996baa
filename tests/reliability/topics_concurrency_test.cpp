// Several zelmar-cli processes changing one catalogue at once: every change each
// of them reports done is in the catalogue afterwards, every listed topic has
// its verses, and the folder holds nothing but the topics and their list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/topics_fixture.h"

namespace zelmar {
namespace {

using testing::CliProcess;
using testing::CliRun;
using testing::FolderFaults;
using testing::RefLines;
using testing::TopicsDataDir;
using Verses = std::set<std::string>;

// The order matters to both tests, which deal words out by index. With 24 words and 8 processes
// each process gets 3, and the last two, at 22 and 23, are the ones the first test keeps out of
// its saves.
const std::vector<std::string> kWords = {"свет",   "тьма",    "вода",  "хлеб",   "вино",    "огонь",
                                         "камень", "ветер",   "гора",  "море",   "река",    "дерево",
                                         "золото", "серебро", "меч",   "щит",    "корабль", "пустыня",
                                         "овца",   "лев",     "пепел", "облако", "роса",    "елей"};

// The expected results of both tests are built from these single-word searches, run before any
// worker starts. Every word gets an entry, even with no verses, so found.at() below cannot throw
// for a word of kWords.
std::map<std::string, Verses> FoundByWord(const TopicsDataDir& dir) {
  std::map<std::string, Verses> found;
  for (const std::string& w : kWords) {
    const CliRun run = dir.Cli({"search", "--refs", w});
    EXPECT_EQ(run.status, 0) << w << ": " << run.err;
    found[w] = RefLines(run.out);
  }
  return found;
}

// Each word must be a key of found, since at() throws on a missing one; a verse found by several
// words counts once.
Verses Union(const std::map<std::string, Verses>& found, const std::vector<std::string>& words) {
  Verses all;
  for (const std::string& w : words) all.insert(found.at(w).begin(), found.at(w).end());
  return all;
}

// The query "w1 | w2 | ..." as arguments.
std::vector<std::string> AnyOf(const std::vector<std::string>& words) {
  std::vector<std::string> args;
  for (const std::string& w : words) {
    // The bar is an argument of its own and goes only between words: {"a", "b"} gives a, |, b.
    if (!args.empty()) args.push_back("|");
    args.push_back(w);
  }
  return args;
}

// Runs each group's saves one after another in its own process, all processes
// at once; true when every save reported done.
bool SaveFromSeveralProcesses(const TopicsDataDir& dir,
                              const std::vector<std::vector<std::vector<std::string>>>& groups) {
  std::vector<pid_t> workers;
  for (const auto& saves : groups) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      bool all = true;
      // The run stands before "&& all", so a failed save does not keep the later ones of its group
      // from running.
      for (const std::vector<std::string>& args : saves)
        all = CliProcess(dir.Path(), args, dir.Scratch()).Wait().status == 0 && all;
      ::_exit(all ? 0 : 1);
    }
    workers.push_back(pid);
  }
  bool all = true;
  for (pid_t pid : workers) {
    bool hung = false;
    // The wait comes first in the expression, so every worker is waited for even after one has
    // failed.
    all = testing::WaitBounded(pid, std::chrono::seconds(120), &hung) == 0 && all;
  }
  return all;
}

TEST(TopicsConcurrency, MergesFromSeveralProcessesAtOnceAllCount) {
  ZELMAR_REQUIRE_DATABASE();
  TopicsDataDir dir;
  const std::map<std::string, Verses> found = FoundByWord(dir);
  constexpr int kProcesses = 8;
  const int perProcess = static_cast<int>(kWords.size()) / kProcesses;  // 3
  std::vector<std::vector<std::string>> groups(kProcesses);
  // Round robin: process 0 gets words 0, 8 and 16, process 7 gets 7, 15 and 23.
  for (size_t i = 0; i < kWords.size(); ++i) groups[i % kProcesses].push_back(kWords[i]);

  struct ModeCase {
    const char* mode;
    bool startFromAll;  // the topic first holds every word's verses
  };
  for (const ModeCase& m : {ModeCase{"|", false}, ModeCase{"/", true}, ModeCase{"&", true}}) {
    SCOPED_TRACE(std::string("mode ") + m.mode);
    const std::string name = std::string("Shared ") + m.mode;
    // Two words are never excluded, so that no exclusion empties the topic.
    const std::vector<std::string> keep = {"елей", "роса"};
    std::vector<std::vector<std::vector<std::string>>> saves(kProcesses);
    // want is worked out one save after another, while the processes save in no fixed order. That
    // is sound because within one mode the unions, the subtractions or the intersections give the
    // same set in any order.
    Verses want = m.startFromAll ? Union(found, kWords) : Verses();
    if (m.startFromAll) {
      std::vector<std::string> args = {"topics", "save", name};
      for (const std::string& a : AnyOf(kWords)) args.push_back(a);
      // This save has to end before the workers start, as "/" and "&" can only take away from
      // verses already there.
      ASSERT_EQ(dir.Cli(args).status, 0);
    }
    for (int p = 0; p < kProcesses; ++p) {
      for (const std::string& w : groups[p]) {
        if (std::find(keep.begin(), keep.end(), w) != keep.end()) continue;
        std::vector<std::string> args = {"topics", "save", name, "--mode", m.mode};
        // The modes differ for a verse that two words share: "/" with either word drops it, while
        // "&" keeps it, because the other word still finds it. After all 22 refinements only the
        // verses found by a single word, and that one not in keep, are gone.
        if (std::string(m.mode) == "&") {
          // Refined by every word but w: w's own verses (and only those) go.
          std::vector<std::string> others;
          for (const std::string& o : kWords) {
            if (o != w) others.push_back(o);
          }
          for (const std::string& a : AnyOf(others)) args.push_back(a);
          Verses kept;
          const Verses rest = Union(found, others);
          // Both sets are sorted, as set_intersection needs, and the result goes to a third set
          // because the output may not overlap the inputs.
          std::set_intersection(want.begin(), want.end(), rest.begin(), rest.end(),
                                std::inserter(kept, kept.end()));
          want = kept;
        } else {
          args.push_back(w);
          if (std::string(m.mode) == "|") {
            want.insert(found.at(w).begin(), found.at(w).end());
          } else {
            for (const std::string& v : found.at(w)) want.erase(v);
          }
        }
        saves[p].push_back(args);
      }
    }
    // Group 0 holds neither kept word, so it has its full 3 saves; groups 6 and 7 lose one each
    // and have 2.
    ASSERT_EQ(static_cast<int>(saves[0].size()), perProcess);
    EXPECT_TRUE(SaveFromSeveralProcesses(dir, saves)) << "a save reported a failure";
    const CliRun show = dir.Cli({"topics", "show", "--refs", name});
    ASSERT_EQ(show.status, 0) << show.err;
    const Verses got = RefLines(show.out);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
  }
  const std::vector<std::string> faults = FolderFaults(dir.Data());
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// One worker's script: rounds of save (own topic), merge (shared topic), rename
// (own topic) and, every other round, delete; each result written to its log.
void RunWorker(const TopicsDataDir& dir, int worker, int rounds, const std::string& log) {
  std::ofstream out(log);
  auto run = [&](const std::string& what, const std::vector<std::string>& args) {
    // The status is logged and not checked here, because a test failure recorded in a forked child
    // would not reach the parent's results.
    const CliRun r = CliProcess(dir.Path(), args, dir.Scratch()).Wait();
    out << what << '\t' << r.status << '\n';
    // Flushed after each command, so the results so far are in the file even if the worker is
    // killed.
    out.flush();
  };
  for (int r = 0; r < rounds; ++r) {
    const std::string id = std::to_string(worker) + "." + std::to_string(r);
    // The test below repeats these two formulas to know what each topic should hold, so both
    // places must change together. Worker 2 in round 3 takes word 19 for its own topic and word
    // (19 + 7) % 24 = 2 for the shared one.
    const std::string own = kWords[(worker * rounds + r) % kWords.size()];
    const std::string shared = kWords[(worker * rounds + r + 7) % kWords.size()];
    run("merge " + id, {"topics", "save", "Shared", shared, "--mode", "|"});
    run("save " + id, {"topics", "save", "Own " + id, own});
    run("rename " + id, {"topics", "rename", "Own " + id, "Renamed " + id});
    if (r % 2 == 1) run("delete " + id, {"topics", "delete", "Renamed " + id});
  }
}

TEST(TopicsConcurrency, SavingMergingRenamingAndDeletingAtOnceLosesNothingReportedDone) {
  ZELMAR_REQUIRE_DATABASE();
  TopicsDataDir dir;
  const std::map<std::string, Verses> found = FoundByWord(dir);
  constexpr int kWorkers = 8;
  constexpr int kRounds = 8;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWorkers; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      RunWorker(dir, w, kRounds, dir.Scratch() + "/log" + std::to_string(w));
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    bool hung = false;
    testing::WaitBounded(pid, std::chrono::seconds(240), &hung);
    ASSERT_FALSE(hung) << "a worker did not end";
  }

  // What each worker was told.
  std::map<std::string, int> told;
  for (int w = 0; w < kWorkers; ++w) {
    std::ifstream in(dir.Scratch() + "/log" + std::to_string(w));
    for (std::string line; std::getline(in, line);) {
      // A line "merge 2.3", tab, "0" becomes told["merge 2.3"] = 0.
      told[line.substr(0, line.find('\t'))] = std::stoi(line.substr(line.find('\t') + 1));
    }
  }
  // 8 * 8 * 3 + 8 * 8 / 2 = 224 results. This check must come before the lookups below: told[]
  // would add a missing key with the value 0, which reads as a command that succeeded.
  ASSERT_EQ(told.size(), static_cast<size_t>(kWorkers * kRounds * 3 + kWorkers * kRounds / 2));
  std::map<std::string, Verses> want;
  int done = 0;
  for (int w = 0; w < kWorkers; ++w) {
    for (int r = 0; r < kRounds; ++r) {
      const std::string id = std::to_string(w) + "." + std::to_string(r);
      const std::string own = kWords[(w * kRounds + r) % kWords.size()];
      const std::string shared = kWords[(w * kRounds + r + 7) % kWords.size()];
      if (told["merge " + id] == 0) {
        want["Shared"].insert(found.at(shared).begin(), found.at(shared).end());
        ++done;
      }
      // Without the save there is no topic to rename or delete, so the round adds nothing more to
      // want.
      if (told["save " + id] != 0) continue;
      ++done;
      const bool renamed = told["rename " + id] == 0;
      done += renamed;
      // The round is tested first, so told[] is not asked for a delete that even rounds never run,
      // and told keeps its size for the count below.
      if (r % 2 == 1 && told["delete " + id] == 0) {
        ++done;
        continue;
      }
      // A topic whose rename failed is expected under its old name, with its verses unchanged.
      want[(renamed ? "Renamed " : "Own ") + id] = found.at(own);
    }
  }
  // Nothing here should have failed: no lock was held for long, no file was damaged.
  EXPECT_EQ(done, static_cast<int>(told.size()));

  const CliRun list = dir.Cli({"topics", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  std::map<std::string, Verses> got;
  std::istringstream names(list.out);
  for (std::string line; std::getline(names, line);) {
    const std::string name = line.substr(0, line.find('\t'));
    const CliRun show = dir.Cli({"topics", "show", "--refs", name});
    EXPECT_EQ(show.status, 0) << name << ": " << show.err;
    got[name] = RefLines(show.out);
  }
  // The sizes show a topic too many, such as a deleted one still listed; the loop below finds the
  // missing ones.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, verses] : want) {
    // Stops before got[name], which would insert an empty set for a lost topic.
    ASSERT_TRUE(got.count(name)) << name << " is lost";
    EXPECT_TRUE(got[name] == verses) << name << ": " << got[name].size() << " verses, " << verses.size()
                                     << " expected";
  }
  const std::vector<std::string> faults = FolderFaults(dir.Data());
  // front() is evaluated only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
}  // namespace zelmar
