/*
 * Decides whether a folder may become the database folder, by comparing device and inode numbers
 * rather than path text. CheckOutputFolder resolves the target, compares it and the folders above
 * it with each input, and only then asks IsReplaceable about what the target holds. Nothing on
 * disk is changed, so the answer holds only for the moment of the call.
 */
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

// Follows symbolic links, so a link and its target give the same identity. False on any stat
// failure, not only for an absent path.
bool IdentityOf(const fs::path& path, Identity* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

// The folder itself and every folder above it that exists.
std::vector<Identity> SelfAndAncestors(const fs::path& path) {
  std::vector<Identity> found;
  // Climbs by cutting the path text, so links must be resolved beforehand, or the folders really
  // above a link's target are missed. For /a/new/db with only /a present, the result is /a and the
  // root.
  for (fs::path p = path;; p = p.parent_path()) {
    Identity id{};
    if (IdentityOf(p, &id)) found.push_back(id);
    // The root's parent_path is the root itself, so the loop has to end here.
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

// Uses lstat, so a symbolic link with a database file's name does not count.
bool RegularFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool HoldsDatabase(const std::string& folder) {
  const fs::path p(folder);
  return RegularFile(p / kManifestName) || (RegularFile(p / "text.d0") && RegularFile(p / "text.d2"));
}

Status IsReplaceable(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return Status::OK();
    return Status::IoError(folder + ": " + std::error_code(errno, std::generic_category()).message());
  }
  if (S_ISLNK(st.st_mode)) return Status::InvalidArgument(folder + ": a symbolic link to nothing; it is not replaced");
  if (!S_ISDIR(st.st_mode)) return Status::InvalidArgument(folder + ": exists and is not a folder");
  const fs::path p(folder);
  if (HoldsDatabase(folder)) return Status::OK();
  // Empty, or holding only the program's font files: the data folder of an
  // installation made without its database, which the fonts are kept in.
  std::error_code ec;
  fs::directory_iterator it(p, ec), end;
  bool onlyFonts = true;
  for (; !ec && onlyFonts && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    onlyFonts = name == "zmfont.ttf" || name == "zmfontb.ttf";
  }
  // A failed listing also ends the loop with onlyFonts still true, so the error must be tested
  // before that flag.
  if (ec) return Status::IoError(folder + ": " + ec.message());
  if (onlyFonts) return Status::OK();
  return Status::InvalidArgument(folder +
                                 ": not a Zelmar database and not empty; it is not replaced (give a new or empty "
                                 "folder, or a database folder)");
}

Status CheckOutputFolder(const std::string& target, const std::vector<NamedInput>& inputs, std::string* resolved,
                         OutputVerdict* verdict) {
  *verdict = OutputVerdict::kRefused;
  std::error_code ec;
  fs::path out = fs::absolute(fs::path(target), ec);
  if (!ec) out = fs::weakly_canonical(out, ec);
  if (ec) return Status::IoError(target + ": " + ec.message());
  // Turns /p/db/ into /p/db, so that the path's last component is the folder's name.
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();  // a trailing separator
  if (out == out.root_path()) {
    *verdict = OutputVerdict::kBadCommandLine;
    return Status::InvalidArgument("--out " + target + ": the root folder cannot be the database folder");
  }
  const std::vector<Identity> outAndAbove = SelfAndAncestors(out);
  Identity outId{};
  const bool outExists = IdentityOf(out, &outId);
  for (const NamedInput& input : inputs) {
    Identity inputId{};
    if (!IdentityOf(input.second, &inputId)) continue;  // a missing input is the stages' to report
    std::string relation;
    // Tested before the next case because outAndAbove includes the output itself.
    if (outExists && outId == inputId) {
      relation = "is the " + input.first + " folder";
    } else if (Contains(outAndAbove, inputId)) {
      // This works for an output not made yet: for /in/x/new, the existing /in is among the
      // identities.
      relation = "lies inside the " + input.first + " folder " + input.second;
    } else if (outExists) {
      // The reverse direction climbs from the input, and only an existing output can hold one.
      const fs::path inputPath = fs::weakly_canonical(fs::absolute(input.second, ec), ec);
      if (!ec && Contains(SelfAndAncestors(inputPath), outId)) {
        relation = "holds the " + input.first + " folder " + input.second;
      }
    }
    if (!relation.empty()) {
      *verdict = OutputVerdict::kBadCommandLine;
      return Status::InvalidArgument("--out " + target + " " + relation + "; choose another folder for the database");
    }
  }
  *resolved = out.string();
  // The verdict is still kRefused from the top, which is what a failure here returns.
  if (Status s = IsReplaceable(out.string()); !s.ok()) return s;
  *verdict = OutputVerdict::kFine;
  return Status::OK();
}

}  // namespace zelmar::builder
