#include "builder/output_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "builder/output_check.h"
#include "engine/text/manifest_format.h"
#include "engine/base/file_lock.h"

namespace zelmar::builder {
namespace fs = std::filesystem;

namespace {

// The topic catalogue's lock file in DATA (engine/topics/topics_catalog.h).
constexpr char kTopicsLockName[] = "DESCRIPT.LCK";
constexpr std::chrono::milliseconds kTopicsLockTimeout{10000};
constexpr std::chrono::milliseconds kTopicsLockRetry{100};

bool Fail(std::string* error, const std::string& what, int e) {
  *error = what + ": " + std::strerror(e);
  return false;
}

void Step(CommitStep step) {
  if (TestCommitHooks().afterStep != nullptr) TestCommitHooks().afterStep(step);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The names the builder writes; everything else in the output folder is kept.
bool WrittenByBuilder(const std::string& name) {
  if (name == kManifestName) return true;
  for (const char* file : kDatabaseFiles) {
    if (name == file) return true;
  }
  return false;
}

// Makes to a copy of the tree from made of hard links: folders are made anew with
// their rights, everything else (a symbolic link too, not followed) is linked. A
// file that cannot be linked (a file system without hard links, a file the user
// may not link) is copied; nothing is followed out of the tree.
bool LinkTree(const fs::path& from, const fs::path& to, std::string* error) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return Fail(error, from.string(), errno);
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) return Fail(error, to.string(), errno);
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!LinkTree(it->path(), to / it->path().filename(), error)) return false;
    }
    if (ec) return Fail(error, from.string(), ec.value());
    return true;
  }
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) return true;
  const int e = errno;
  if (e == EXDEV) {
    *error = from.string() + ": on another file system than the database (a mount point); it cannot be kept";
    return false;
  }
  std::error_code ec;
  if (S_ISREG(st.st_mode)) {
    fs::copy_file(from, to, ec);
  } else if (S_ISLNK(st.st_mode)) {
    fs::copy_symlink(from, to, ec);
  } else {
    return Fail(error, from.string(), e);
  }
  if (ec) return Fail(error, from.string(), ec.value());
  return true;
}

bool SyncPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The database files and the folder reach the disk before the folder takes the
// output's place, so that a power cut after the swap finds them complete.
bool SyncBuiltFolder(const std::string& folder, std::string* error) {
  std::vector<std::string> names(std::begin(kDatabaseFiles), std::end(kDatabaseFiles));
  names.push_back(kManifestName);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (Exists(path) && !SyncPath(path)) return Fail(error, path, errno);
  }
  if (!SyncPath(folder)) return Fail(error, folder, errno);
  return true;
}

bool ExchangeUnsupported(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

}  // namespace

CommitHooks& TestCommitHooks() {
  static CommitHooks hooks;
  return hooks;
}

OutputFolder::~OutputFolder() {
  if (committed_) return;
  if (!building_.empty()) {
    std::error_code ignored;
    fs::remove_all(building_, ignored);
  }
  lock_.Release();
  // Only while empty: another program may have put something there meanwhile.
  for (auto it = madeParents_.rbegin(); it != madeParents_.rend(); ++it) ::rmdir(it->c_str());
}

bool OutputFolder::Prepare(const std::string& target, std::ostream& log, std::string* error) {
  const fs::path t(target);
  target_ = t.string();
  parent_ = t.parent_path().string();
  name_ = t.filename().string();
  for (fs::path p = parent_; !p.empty() && !Exists(p.string()); p = p.parent_path()) {
    madeParents_.insert(madeParents_.begin(), p.string());
  }
  for (const std::string& folder : madeParents_) {
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return Fail(error, folder, errno);
  }
  if (!lock_.Acquire(parent_ + "/." + name_ + ".lock", target_, error)) return false;
  if (!Recover(log, error)) return false;
  // Checked again under the lock: another build or a recovery may have changed it.
  if (!IsReplaceable(target_, error)) return false;
  std::string pattern = parent_ + "/." + name_ + ".building-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return Fail(error, parent_, errno);
  // mkdtemp makes the folder private; the database gets the usual rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  building_ = pattern;
  return true;
}

std::string OutputFolder::MovedAsidePath(const std::string& target) {
  const fs::path t(target);
  return (t.parent_path() / ("." + t.filename().string() + ".previous")).string();
}

bool OutputFolder::Recover(std::ostream& log, std::string* error) {
  const std::string previous = MovedAsidePath(target_);
  if (Exists(previous)) {
    if (Exists(target_) && HoldsDatabase(target_)) {
      // The new database was in place; the old one had not been removed yet.
      std::error_code ec;
      fs::remove_all(previous, ec);
      if (ec) return Fail(error, previous, ec.value());
      log << "removed the old database that an interrupted build left: " << previous << "\n";
    } else if (Exists(target_) && ::rmdir(target_.c_str()) != 0) {
      // Something else was put in OUT's place meanwhile: neither is the builder's to drop.
      *error = target_ + ": not a database, and " + previous +
               " holds the database that an interrupted build moved aside; move one of them away";
      return false;
    } else {
      // Stopped between the two renames: the old database goes back.
      if (std::rename(previous.c_str(), target_.c_str()) != 0) return Fail(error, previous, errno);
      log << "put back the database that an interrupted build had moved aside: " << target_ << "\n";
    }
  }
  const std::string prefix = "." + name_ + ".building-";
  std::error_code ec;
  fs::directory_iterator it(parent_, ec), end;
  std::vector<std::string> stale;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
  }
  if (ec) return Fail(error, parent_, ec.value());
  for (const std::string& name : stale) {
    const std::string path = parent_ + "/" + name;
    fs::remove_all(path, ec);
    if (ec) return Fail(error, path, ec.value());
    log << "removed the folder of an interrupted build: " << path << "\n";
  }
  return true;
}

bool OutputFolder::LinkKeptEntries(std::string* error) {
  std::error_code ec;
  fs::directory_iterator it(target_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (WrittenByBuilder(name)) continue;
    const fs::path into = fs::path(building_) / name;
    std::error_code removed;
    fs::remove_all(into, removed);  // DATA of the new database, made empty
    if (removed) return Fail(error, into.string(), removed.value());
    if (!LinkTree(it->path(), into, error)) return false;
  }
  if (ec) return Fail(error, target_, ec.value());
  return true;
}

bool OutputFolder::Swap(std::string* old, std::string* error) {
  if (!Exists(target_)) {
    if (std::rename(building_.c_str(), target_.c_str()) != 0) return Fail(error, target_, errno);
    Step(CommitStep::kSwapped);
    return true;
  }
  if (!TestCommitHooks().withoutExchange) {
    if (::renameat2(AT_FDCWD, building_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      *old = building_;
      Step(CommitStep::kSwapped);
      return true;
    }
    if (!ExchangeUnsupported(errno)) return Fail(error, target_, errno);
  }
  // Two renames; Recover puts right a stop between them.
  const std::string previous = MovedAsidePath(target_);
  if (std::rename(target_.c_str(), previous.c_str()) != 0) return Fail(error, target_, errno);
  Step(CommitStep::kMovedAside);
  if (std::rename(building_.c_str(), target_.c_str()) != 0) {
    const int e = errno;
    std::rename(previous.c_str(), target_.c_str());
    return Fail(error, target_, e);
  }
  Step(CommitStep::kPlaced);
  *old = previous;
  return true;
}

bool OutputFolder::Commit(std::string* error) {
  FileLock topicsLock;
  struct stat st {};
  const std::string data = target_ + "/DATA";
  if (::lstat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    const Status locked = topicsLock.Acquire(data + "/" + kTopicsLockName, kTopicsLockTimeout, kTopicsLockRetry);
    if (!locked.ok()) {
      *error = locked.message() + " (the topics are being changed; the database is not replaced)";
      return false;
    }
  }
  if (Exists(target_) && !LinkKeptEntries(error)) return false;
  Step(CommitStep::kKeptLinked);
  if (!SyncBuiltFolder(building_, error)) return false;
  std::string old;
  if (!Swap(&old, error)) return false;
  committed_ = true;
  topicsLock.Release();
  SyncPath(parent_);
  if (!old.empty()) {
    std::error_code ignored;  // what is left is removed by the next build
    fs::remove_all(old, ignored);
  }
  Step(CommitStep::kOldRemoved);
  lock_.Release();
  return true;
}

}  // namespace zelmar::builder
