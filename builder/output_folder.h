#pragma once
// Where the database goes, and how it replaces what was there.
//
// The output folder OUT is checked before any work (output_check.h), then locked
// for the whole build, and the database is built in a fresh folder beside it.
// Names beside OUT (in OUT's parent), for OUT = /p/db:
//   /p/.db.lock              the build lock (build_lock.h), removed at the end
//   /p/.db.building-XXXXXX   the folder being built; after the swap, the old
//                            database on its way out
//   /p/.db.previous          the old database between the two renames of the
//                            fallback commit (file systems without an atomic
//                            exchange of two folders)
// Commit (exchange):  link the entries of OUT that the builder does not write
// (DATA, the user's topics, and anything else) into the new folder, then swap the
// two folders in one step, then remove the old one. At every moment OUT holds
// either the old database or the new one, each with DATA and its topics.
// Commit (fallback):  link as above, rename OUT to .db.previous, rename the new
// folder to OUT, remove .db.previous. A stop between the renames leaves no OUT;
// the next build (under the lock) puts .db.previous back first.
// The topic catalogue's lock (DATA/DESCRIPT.LCK) is held from the linking to the
// swap, so that no topic change falls between the copy and the swap; the lock
// file itself is linked, so a writer waiting on it meets the same lock in the new
// folder.
#include <ostream>
#include <string>
#include <vector>

#include "builder/build_lock.h"
#include "engine/base/status.h"

namespace zelmar::builder {

// The steps of the commit, in order; a test stops the builder after each.
enum class CommitStep {
  kKeptLinked,    // OUT's own entries linked into the new folder
  kSwapped,       // the new folder is OUT (exchange, or OUT was absent)
  kMovedAside,    // fallback: OUT renamed to .NAME.previous
  kPlaced,        // fallback: the new folder renamed to OUT
  kOldRemoved,    // the old database removed
};

// For tests: a function called after every step, and the fallback forced.
struct CommitHooks {
  void (*afterStep)(CommitStep step) = nullptr;
  bool withoutExchange = false;
};
CommitHooks& TestCommitHooks();

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder();  // removes an uncommitted build folder and the parents made for it; releases the lock
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // target: OUT already checked and made absolute (output_check.h). Creates OUT's
  // parent when missing, takes the build lock, puts right what a build that died
  // left behind (reported to log), checks again that OUT may be replaced and
  // creates the build folder. Busy when another build holds the lock, an invalid
  // argument when OUT may not be replaced, else an I/O error naming the path.
  Status Prepare(const std::string& target, std::ostream& log);
  const std::string& path() const { return building_; }

  // Where the fallback commit moves the old database aside: .NAME.previous.
  static std::string MovedAsidePath(const std::string& target);

  // Puts the built folder in OUT's place (see above). Busy when the topics stay
  // locked past the timeout, else an I/O error naming the path.
  Status Commit();

 private:
  Status Recover(std::ostream& log);
  Status LinkKeptEntries();
  Status Swap(std::string* old);

  std::string target_;    // OUT
  std::string parent_;    // OUT's parent
  std::string name_;      // OUT's last component
  std::string building_;  // the build folder
  std::vector<std::string> madeParents_;  // OUT's parents that Prepare made, outermost first
  BuildLock lock_;
  bool committed_ = false;
};

}  // namespace zelmar::builder
