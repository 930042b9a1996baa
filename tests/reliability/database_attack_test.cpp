// Hostile files in place of each of the 14 database files, run through the real
// zelmar-cli: cut short, zeroed, junk after the end, bits flipped, a directory, a
// FIFO, /dev/zero, a symlink loop, a huge sparse file. Every command either works
// as over the sound database (same exit status, same output) or exits 1 with a
// message that names the damaged file. A child that does not end is killed by a
// watchdog and counts as a hang; a sanitizer report in its output is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0",
                              "mcillroy.yx", "text.d0", "text.d2",      "word.d1",     "word.d3",
                              "DATA",        "nfnd.d2", "word.d4",      "word.d2"};

// The commands tried over every damaged database: a chapter with lettered
// verses, verse texts of a search, the three ways a word is looked up (exact
// form, morphology, unanalysed stem), the dictionary, one word's entries.
const std::vector<std::vector<std::string>> kCommands = {
    {"read", "2 Пар 36"},
    {"search", "--color", "never", "свет", "тьма"},
    {"search", "--refs", "СВЕТ | иоав | шел"},
    {"words", "--count", "5", "земл"},
    {"lookup", "земля"},
};

// A child that takes longer is taken to hang (a sanitizer build starts slowly).
constexpr auto kWatchdog = std::chrono::seconds(20);

struct Outcome {
  int status = -1;  // exit status; -1 killed by the watchdog, -2 by a signal
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs zelmar-cli --data dir with the arguments, stdout and stderr into files of
// scratch (stdout into stdoutPath instead, when given).
Outcome RunCli(const std::string& dir, const std::vector<std::string>& args, const std::string& scratch,
               const std::string& stdoutPath = "") {
  std::vector<std::string> argv = {ZELMAR_CLI_PROGRAM, "--data", dir};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const std::string outPath = stdoutPath.empty() ? scratch + "/out" : stdoutPath;
  const std::string errPath = scratch + "/err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | (stdoutPath.empty() ? O_TRUNC : 0), 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(125);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(cargv[0], cargv.data());
    ::_exit(126);
  }
  Outcome o;
  if (pid < 0) return o;
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  int wstatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      o.status = -1;
      o.out = ReadFile(outPath);
      o.err = ReadFile(errPath);
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -2;
  if (stdoutPath.empty()) o.out = ReadFile(outPath);
  o.err = ReadFile(errPath);
  return o;
}

bool SanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

// True when the message names the file: its name right before a colon, so that
// paradigm.yx is not taken for paradigm.yx1.
bool Names(const std::string& err, const std::string& file) {
  return err.find(file + ":") != std::string::npos;
}

struct Damage {
  std::string what;
  // Puts the damaged file at path; sound is the file's sound bytes.
  void (*make)(const std::string& path, const std::string& sound, std::size_t arg);
  std::size_t arg = 0;
};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// arg: the cut as a fraction of 1000 of the length; 1000 is one byte short.
void Cut(const std::string& path, const std::string& sound, std::size_t perMille) {
  const std::size_t n = sound.size();
  std::size_t keep = perMille >= 1000 ? n - 1 : perMille == 1 ? 1 : n * perMille / 1000;
  Write(path, sound.substr(0, std::min(keep, n)));
}
void Zeroed(const std::string& path, const std::string& sound, std::size_t) {
  Write(path, std::string(sound.size(), '\0'));
}
void JunkAppended(const std::string& path, const std::string& sound, std::size_t) {
  std::string junk = sound;
  unsigned x = 12345;
  for (int i = 0; i < 517; ++i) {
    x = x * 1103515245u + 12345u;
    junk += static_cast<char>(x >> 16);
  }
  Write(path, junk);
}
// arg: where, as a fraction of 1000 of the length; one bit of that byte flipped.
void BitFlipped(const std::string& path, const std::string& sound, std::size_t perMille) {
  std::string flipped = sound;
  const std::size_t at = perMille == 0 ? std::min<std::size_t>(5, sound.size() - 1)
                                       : std::min(sound.size() - 1, sound.size() * perMille / 1000);
  flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
  Write(path, flipped);
}
void Directory(const std::string& path, const std::string&, std::size_t) { fs::create_directory(path); }
void Fifo(const std::string& path, const std::string&, std::size_t) { ::mkfifo(path.c_str(), 0600); }
void DevZero(const std::string& path, const std::string&, std::size_t) { fs::create_symlink("/dev/zero", path); }
void SymlinkLoop(const std::string& path, const std::string&, std::size_t) {
  fs::create_symlink(path + ".loop", path);
  fs::create_symlink(path, path + ".loop");
}
// The sound bytes, then a hole up to 6 GB (costs no disk).
void HugeSparse(const std::string& path, const std::string& sound, std::size_t) {
  Write(path, sound);
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd >= 0) {
    (void)::ftruncate(fd, off_t{6} << 30);
    ::close(fd);
  }
}

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> kDamages = {
      {"empty", Cut, 0},
      {"cut to 1 byte", Cut, 1},
      {"cut at a third", Cut, 333},
      {"cut at a half", Cut, 500},
      {"one byte short", Cut, 1000},
      {"zeroed", Zeroed, 0},
      {"junk appended", JunkAppended, 0},
      {"a bit flipped near the start", BitFlipped, 0},
      {"a bit flipped in the middle", BitFlipped, 500},
      {"a bit flipped near the end", BitFlipped, 999},
      {"a directory", Directory, 0},
      {"a FIFO", Fifo, 0},
      {"/dev/zero", DevZero, 0},
      {"a symlink loop", SymlinkLoop, 0},
      {"a 6 GB sparse file", HugeSparse, 0},
  };
  return kDamages;
}

void RemoveEntry(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  fs::remove(path + ".loop", ignored);
}

// A folder beside the sound database (so that hard links work) that holds it
// linked, file by file; the one file under attack is replaced, never written
// through its link.
class AttackFolder {
 public:
  explicit AttackFolder(const std::string& sound) : sound_(sound) {
    std::string pattern = (fs::path(sound).parent_path() / "attack-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    scratch_ = path_ + "/.scratch";
    fs::create_directory(scratch_);
    for (const char* f : kFiles) {
      if (std::string(f) != "DATA") Link(f);
    }
    fs::create_directory(path_ + "/DATA");
  }
  ~AttackFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  void Link(const std::string& name) {
    const std::string to = path_ + "/" + name;
    RemoveEntry(to);
    if (::link((sound_ + "/" + name).c_str(), to.c_str()) != 0) fs::copy_file(sound_ + "/" + name, to);
  }
  const std::string& path() const { return path_; }
  const std::string& scratch() const { return scratch_; }

 private:
  std::string sound_;
  std::string path_;
  std::string scratch_;
};

// The outcome of every command over the sound database, run once.
const std::vector<Outcome>& SoundOutcomes(const AttackFolder& folder) {
  static std::vector<Outcome> outcomes;
  if (outcomes.empty()) {
    for (const auto& command : kCommands) outcomes.push_back(RunCli(folder.path(), command, folder.scratch()));
  }
  return outcomes;
}

class DatabaseAttack : public ::testing::TestWithParam<const char*> {};

TEST_P(DatabaseAttack, EveryCommandWorksOrNamesTheFile) {
  ZELMAR_REQUIRE_DATABASE();
  const std::string name = GetParam();
  AttackFolder folder(testing::DatabaseDir());
  ASSERT_FALSE(folder.path().empty());
  const std::vector<Outcome>& sound = SoundOutcomes(folder);
  for (std::size_t k = 0; k < kCommands.size(); ++k) {
    ASSERT_TRUE(sound[k].status == 0) << kCommands[k][0] << " fails over the sound database: " << sound[k].err;
    ASSERT_FALSE(sound[k].out.empty()) << kCommands[k][0];
  }
  const std::string target = folder.path() + "/" + name;
  const bool isFolder = name == "DATA";
  const std::string soundBytes = isFolder ? std::string() : ReadFile(testing::DatabaseDir() + "/" + name);
  int cases = 0;
  int handled = 0;
  for (const Damage& damage : Damages()) {
    // DATA is a folder of its own: only the kinds of file that can stand in its place.
    if (isFolder && damage.make != Fifo && damage.make != DevZero && damage.make != SymlinkLoop &&
        damage.make != Zeroed) {
      continue;
    }
    RemoveEntry(target);
    damage.make(target, isFolder ? std::string("junk") : soundBytes, damage.arg);
    ++cases;
    bool sound_case = true;
    for (std::size_t k = 0; k < kCommands.size(); ++k) {
      const Outcome o = RunCli(folder.path(), kCommands[k], folder.scratch());
      const bool same = o.status == sound[k].status && o.out == sound[k].out;
      const bool refused = o.status == 1 && Names(o.err, name);
      const bool clean = !SanitizerReport(o.err);
      if ((same || refused) && clean) continue;
      sound_case = false;
      std::string head = o.err.substr(0, 300);
      ADD_FAILURE() << name << ", " << damage.what << ": " << kCommands[k][0] << " "
                    << (o.status == -1 ? std::string("hung (killed by the watchdog)")
                                       : "exit " + std::to_string(o.status))
                    << (clean ? "" : ", sanitizer report") << (same || o.status != sound[k].status ? "" : ", other output")
                    << "\n  stderr: " << head;
    }
    if (sound_case) ++handled;
  }
  RemoveEntry(target);
  if (isFolder) {
    fs::create_directory(target);
  } else {
    folder.Link(name);
  }
  std::cout << "[ attack   ] " << name << ": " << handled << " of " << cases << " damaged databases handled soundly\n";
  EXPECT_EQ(handled, cases);
}

// Output that cannot be written (a full disk) is a failure of every command, told
// on stderr, not a success.
TEST(DatabaseOutput, EveryCommandFailsWhenItsOutputCannotBeWritten) {
  ZELMAR_REQUIRE_DATABASE();
  AttackFolder folder(testing::DatabaseDir());
  for (const auto& command : kCommands) {
    const Outcome o = RunCli(folder.path(), command, folder.scratch(), "/dev/full");
    EXPECT_EQ(o.status, 1) << command[0] << ": " << o.err;
    EXPECT_NE(o.err.find("cannot write the output"), std::string::npos) << command[0] << ": " << o.err;
  }
}

INSTANTIATE_TEST_SUITE_P(EachFile, DatabaseAttack, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

}  // namespace
}  // namespace zelmar
