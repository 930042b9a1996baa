#pragma once
// What the topic attack tests share: a data directory of their own (the
// database files of the test fixture linked in, a DATA folder of its own),
// zelmar-cli run as a separate process with a bound on its time, and a look at
// the catalogue folder as a whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/topics/description_file.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar::testing {

namespace topics_fs = std::filesystem;

struct CliRun {
  int status = -1;    // the exit code; -1 when it was killed
  bool hung = false;  // killed at the deadline
  std::string out;
  std::string err;
};

// Waits for a child, killing it at the deadline: a hang is reported, never waited out.
inline int WaitBounded(pid_t pid, std::chrono::seconds deadline, bool* hung) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      *hung = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A started zelmar-cli; Wait() collects it.
class CliProcess {
 public:
  CliProcess(const std::string& dataDir, const std::vector<std::string>& args, const std::string& scratch,
             const std::vector<std::pair<std::string, std::string>>& env = {}) {
    static int serial = 0;
    const std::string tag = scratch + "/run" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
    outPath_ = tag + ".out";
    errPath_ = tag + ".err";
    // ZELMAR_TEST_CLI runs another build of the program (to see a test fail on it).
    const char* cli = std::getenv("ZELMAR_TEST_CLI");
    std::vector<std::string> all = {cli != nullptr ? cli : ZELMAR_CLI_PROGRAM, "--data", dataDir};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  CliRun Wait(std::chrono::seconds deadline = std::chrono::seconds(60)) {
    CliRun run;
    run.status = WaitBounded(pid_, deadline, &run.hung);
    run.out = ReadBytes(outPath_);
    run.err = ReadBytes(errPath_);
    // Under the sanitizers a fault of the program is a report on its stderr.
    for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer"}) {
      EXPECT_EQ(run.err.find(report), std::string::npos) << run.err;
    }
    topics_fs::remove(outPath_);
    topics_fs::remove(errPath_);
    return run;
  }

 private:
  pid_t pid_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// A data directory: the database files linked from the fixture's, DATA its own.
class TopicsDataDir {
 public:
  TopicsDataDir() {
    for (const auto& e : topics_fs::directory_iterator(DatabaseDir())) {
      if (e.path().filename() == "DATA") continue;
      topics_fs::create_symlink(e.path(), dir_.File(e.path().filename().string()));
    }
    topics_fs::create_directories(Scratch());
  }
  const std::string& Path() const { return dir_.path(); }
  std::string Data() const { return dir_.File("DATA"); }
  std::string DataFile(const std::string& name) const { return Data() + "/" + name; }
  std::string Scratch() const { return dir_.File(".scratch"); }

  CliRun Cli(const std::vector<std::string>& args, std::chrono::seconds deadline = std::chrono::seconds(60),
             const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    return CliProcess(Path(), args, Scratch(), env).Wait(deadline);
  }

  // The files of DATA by name with their contents (folders and FIFOs as a mark).
  std::map<std::string, std::string> DataFiles() const {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& e : topics_fs::directory_iterator(Data(), error)) {
      const std::string name = e.path().filename().string();
      files[name] = e.is_regular_file() ? ReadBytes(e.path().string()) : std::string("<not a file>");
    }
    return files;
  }

 private:
  TempDir dir_;
};

// The verses of a search or a topic as printed by --refs, one per line.
inline std::set<std::string> RefLines(const std::string& out) {
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

// What is wrong with a catalogue folder after its changes are done: temporary
// or set-aside files left, topic files without a line, lines without a file.
inline std::vector<std::string> FolderFaults(const std::string& data) {
  std::vector<std::string> faults;
  std::set<int> files;
  for (const auto& e : topics_fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name == "DESCRIPT.ION" || name == "DESCRIPT.LCK") continue;
    const int number = TopicFileNumber(name);
    if (number == 0 || name.size() != 12) {
      faults.push_back("left in the folder: " + name);
    } else {
      files.insert(number);
    }
  }
  std::set<int> lines;
  for (const DescriptionLine& line : ParseDescription(ReadBytes(data + "/DESCRIPT.ION"))) {
    if (!lines.insert(line.number).second) faults.push_back("two lines for " + TopicFileName(line.number));
  }
  for (int n : files) {
    if (!lines.count(n)) faults.push_back("no line for " + TopicFileName(n));
  }
  for (int n : lines) {
    if (!files.count(n)) faults.push_back("no file for " + TopicFileName(n));
  }
  return faults;
}

}  // namespace zelmar::testing
