#pragma once
// What the builder's reliability tests share: a run of the builder in this
// process or in a child that a hook can stop, and a picture of a folder tree to
// compare before and after.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/build.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar::testing {

struct BuilderRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline BuilderRun RunBuild(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  BuilderRun run;
  run.status = builder::RunBuilder(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline std::vector<std::string> BuildArgs(const std::string& usfm, const std::string& out,
                                          const std::string& morphology = MorphologyDir()) {
  return {"--usfm", usfm, "--morphology", morphology, "--out", out};
}

// Runs body in a child process and returns its exit status (-1: it did not exit
// on its own, e.g. a signal). The child never returns into the test.
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every entry below folder, by relative path: a folder as "<dir>", a link as
// "-> target", a file as its bytes. Empty when folder does not exist.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return found;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), folder, ec).string();
    if (it->is_symlink(ec)) {
      found[rel] = "-> " + fs::read_symlink(it->path(), ec).string();
    } else if (it->is_directory(ec)) {
      found[rel] = "<dir>";
    } else {
      found[rel] = ReadBytes(it->path().string());
    }
  }
  return found;
}

inline std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zelmar::testing
