#include "builder/output_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/text/manifest_format.h"

namespace zelmar::builder {
namespace fs = std::filesystem;

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

bool IdentityOf(const fs::path& path, Identity* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

// The folder itself and every folder above it that exists.
std::vector<Identity> SelfAndAncestors(const fs::path& path) {
  std::vector<Identity> found;
  for (fs::path p = path;; p = p.parent_path()) {
    Identity id{};
    if (IdentityOf(p, &id)) found.push_back(id);
    if (p == p.root_path() || !p.has_relative_path()) break;
  }
  return found;
}

bool Contains(const std::vector<Identity>& ids, const Identity& id) {
  for (const Identity& i : ids) {
    if (i == id) return true;
  }
  return false;
}

bool RegularFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool HoldsDatabase(const std::string& folder) {
  const fs::path p(folder);
  return RegularFile(p / kManifestName) || (RegularFile(p / "text.d0") && RegularFile(p / "text.d2"));
}

bool IsReplaceable(const std::string& folder, std::string* error) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = folder + ": " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    *error = folder + ": a symbolic link to nothing; it is not replaced";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = folder + ": exists and is not a folder";
    return false;
  }
  const fs::path p(folder);
  if (HoldsDatabase(folder)) return true;
  // Empty, or holding only the program's font files: the data folder of an
  // installation made without its database, which the fonts are kept in.
  std::error_code ec;
  fs::directory_iterator it(p, ec), end;
  bool onlyFonts = true;
  for (; !ec && onlyFonts && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    onlyFonts = name == "zmfont.ttf" || name == "zmfontb.ttf";
  }
  if (ec) {
    *error = folder + ": " + ec.message();
    return false;
  }
  if (onlyFonts) return true;
  *error = folder + ": not a Zelmar database and not empty; it is not replaced (give a new or empty folder, "
                    "or a database folder)";
  return false;
}

OutputVerdict CheckOutputFolder(const std::string& target, const std::vector<NamedInput>& inputs,
                                std::string* resolved, std::string* error) {
  std::error_code ec;
  fs::path out = fs::absolute(fs::path(target), ec);
  if (!ec) out = fs::weakly_canonical(out, ec);
  if (ec) {
    *error = target + ": " + ec.message();
    return OutputVerdict::kRefused;
  }
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();  // a trailing separator
  if (out == out.root_path()) {
    *error = "--out " + target + ": the root folder cannot be the database folder";
    return OutputVerdict::kBadCommandLine;
  }
  const std::vector<Identity> outAndAbove = SelfAndAncestors(out);
  Identity outId{};
  const bool outExists = IdentityOf(out, &outId);
  for (const NamedInput& input : inputs) {
    Identity inputId{};
    if (!IdentityOf(input.second, &inputId)) continue;  // a missing input is the stages' to report
    std::string relation;
    if (outExists && outId == inputId) {
      relation = "is the " + input.first + " folder";
    } else if (Contains(outAndAbove, inputId)) {
      relation = "lies inside the " + input.first + " folder " + input.second;
    } else if (outExists) {
      const fs::path inputPath = fs::weakly_canonical(fs::absolute(input.second, ec), ec);
      if (!ec && Contains(SelfAndAncestors(inputPath), outId)) {
        relation = "holds the " + input.first + " folder " + input.second;
      }
    }
    if (!relation.empty()) {
      *error = "--out " + target + " " + relation + "; choose another folder for the database";
      return OutputVerdict::kBadCommandLine;
    }
  }
  *resolved = out.string();
  if (!IsReplaceable(out.string(), error)) return OutputVerdict::kRefused;
  return OutputVerdict::kFine;
}

}  // namespace zelmar::builder
