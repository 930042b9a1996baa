#include "builder/output_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelmar::builder {
namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& what, const std::error_code& ec) {
  *error = what + ": " + ec.message();
  return false;
}

}  // namespace

StagingFolder::~StagingFolder() {
  if (!path_.empty() && !committed_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

bool StagingFolder::Create(const std::string& target, std::string* error) {
  fs::path t = fs::path(target).lexically_normal();
  if (!t.has_filename()) t = t.parent_path();  // a trailing separator
  if (t.empty() || t.filename() == "." || t.filename() == "..") {
    *error = target + ": not a folder name that can be replaced";
    return false;
  }
  std::error_code ec;
  if (fs::exists(t, ec) && !fs::is_directory(t, ec)) {
    *error = target + ": exists and is not a folder";
    return false;
  }
  const fs::path parent = t.has_parent_path() ? t.parent_path() : fs::path(".");
  fs::create_directories(parent, ec);
  if (ec) return Fail(error, parent.string(), ec);
  std::string pattern = (parent / ("." + t.filename().string() + ".building-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Fail(error, parent.string(), std::error_code(errno, std::generic_category()));
  }
  // mkdtemp makes the folder private; the database gets the usual rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  target_ = t.string();
  path_ = pattern;
  return true;
}

bool StagingFolder::Commit(std::string* error) {
  std::error_code ec;
  const fs::path target(target_);
  const fs::path staged(path_);
  const bool replacing = fs::exists(target, ec);
  const fs::path oldData = target / "DATA";
  const fs::path newData = staged / "DATA";
  bool movedData = false;
  if (replacing && fs::is_directory(oldData, ec)) {
    fs::remove_all(newData, ec);
    fs::rename(oldData, newData, ec);
    if (ec) return Fail(error, oldData.string(), ec);
    movedData = true;
  }
  const fs::path old = staged.string() + ".old";
  if (replacing) {
    fs::rename(target, old, ec);
    if (ec) {
      std::error_code ignored;
      if (movedData) fs::rename(newData, oldData, ignored);
      return Fail(error, target_, ec);
    }
  }
  fs::rename(staged, target, ec);
  if (ec) {
    std::error_code ignored;
    if (replacing) fs::rename(old, target, ignored);
    if (movedData) fs::rename(newData, oldData, ignored);
    return Fail(error, target_, ec);
  }
  committed_ = true;
  if (replacing) fs::remove_all(old, ec);
  return true;
}

}  // namespace zelmar::builder
