#pragma once
// The topic catalogue: named verse sets kept in the folder DATA of the data
// directory.
//
// Files of the folder:
//   BIBL_nnn.LST  the verses of topic number nnn (001 .. 999, three digits) as a
//                 verse-set file (bit_vector.h); an empty file is an empty topic.
//                 The name is not in it. Either case is read (bibl_002.lst, as a
//                 copy from a FAT stick leaves it).
//   DESCRIPT.ION  the names (description_file.h).
//   DESCRIPT.LCK  empty; a writer holds an exclusive lock on it (file_lock.h)
//                 for the whole of a change.
//   *.tmp         new contents of a file before they replace it.
//   BIBL_nnn.LST.aside
//                 the verses of topic nnn while a change moves them: a topic
//                 whose DESCRIPT.ION line names nnn and whose own file is missing
//                 reads them; with no such line they belong to no topic.
//
// Names are the Windows-1251 bytes of DESCRIPT.ION, in memory too: the program
// and the CLI convert at their edges. They are compared byte by byte as unsigned
// values; no two topics have the same name. A name with a control character
// (below 0x20, or 0x7F) would break the one-line-per-topic form and is refused.
//
// Reading never writes and never waits: the folder is read as it is (every file
// is replaced by a rename, so each read sees one whole version of it). A folder
// that disagrees with DESCRIPT.ION loses no name: a line whose file is missing
// stays listed (loading it says so), a file without a line is listed under a
// default name. Problems() tells what disagrees; the next change writes
// DESCRIPT.ION to match the list.
//
// Several processes (the program, zelmar-cli) may share the folder. Every change
// takes the lock, reads the folder again, first finishes or undoes what a change
// stopped half-way left behind (temporary and set-aside files), then applies
// itself in steps ordered so that stopping after any of them leaves the old or
// the new catalogue complete: new verses are written and set aside before the
// DESCRIPT.ION line that names them, files that go are set aside before the line
// goes, and the rename of DESCRIPT.ION is the commit.
#include <bitset>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/status.h"
#include "engine/search/topic.h"

namespace zelmar {

struct TopicsCatalogOptions {
  // How long a change waits for another process's lock before it fails, and how
  // often it tries in that time (a change holds it for milliseconds: trying
  // once a second would make a few writers at once wait seconds each).
  std::chrono::milliseconds lockTimeout{10000};
  std::chrono::milliseconds lockRetry{20};
};

class TopicsCatalog {
 public:
  static constexpr int kMaxNumber = 999;
  static constexpr size_t kMaxNameBytes = 4000;  // so that DESCRIPT.ION stays readable

  // Reads the list from the folder (nothing is written; a missing folder is an
  // empty catalogue). Reports nothing; see FolderError() and Problems().
  explicit TopicsCatalog(std::string directory, TopicsCatalogOptions options = {});

  int TopicCount() const { return static_cast<int>(entries_.size()); }
  // Name of topic i (0-based, in name order), or null outside 0 .. count-1;
  // valid until the list next changes.
  const char* TopicName(int i) const;
  // Number of topic i's file, or -1.
  int TopicNumber(int i) const;

  // The failures of the operations below name the file and the fault, coded:
  //   kInvalidArgument  the name is refused (used already, a control character,
  //                     too long)
  //   kBusy             another process held the lock past the timeout
  //   kNotFound         the topic file is missing, or the topic is gone (deleted
  //                     or renumbered by another process since the list was read,
  //                     or i outside the list)
  //   kCorruption       the topic file is not a verse set of this text
  //   kIoError          a read, write, rename, removal or lock refused by the
  //                     system, the folder not usable as a catalogue, all topic
  //                     numbers in use
  // A failed change leaves the catalogue as it was. Where an operation gives an
  // index, index may be null; it is set only on success.

  // Fills topic with the verses and name of topic i and empties its
  // occurrences.
  Status LoadTopic(int i, Topic& topic) const;
  // Adds topic (its name and verses) under the lowest free number; *index is
  // its index.
  Status CreateTopic(const Topic& topic, int* index = nullptr);
  // Stores topic as topic i: under the same name its verses replace the old ones
  // and *index is i's index; under a new name the topic moves to the new name
  // and *index is its new index (the number stays when the verses are those on
  // disk).
  Status SaveTopic(int i, const Topic& topic, int* index = nullptr);
  // Gives topic i a new name; its verses stay untouched. *index is its new index.
  Status RenameTopic(int i, const std::string& newName, int* index = nullptr);
  // Deletes topic i's file and entry (a topic already gone is no failure).
  Status DeleteTopic(int i);

  // A read-modify-write of the topic named topic.Name(), all under the lock:
  // when it exists and readOldVerses is set, topic gets its verses as they are
  // now (else topic is emptied); then change(topic, existed) runs, and unless it
  // fails (its status is the result, nothing is written) topic is stored as that
  // topic, or created.
  using TopicChange = std::function<Status(Topic& topic, bool existed)>;
  Status UpdateTopic(Topic& topic, bool readOldVerses, const TopicChange& change, int* index = nullptr);

  // Reads the folder again, taking in what other processes have changed.
  void Reload();

  const std::string& Directory() const { return directory_; }
  // Why the folder could not be read as a catalogue (not a folder; DESCRIPT.ION
  // there but unreadable), naming it; empty when it could. Changes are refused
  // then: they would lose the names.
  const std::string& FolderError() const { return folderError_; }
  // Where DESCRIPT.ION and the files disagree, one message each, naming the file.
  const std::vector<std::string>& Problems() const { return problems_; }

  // True for a name that can be an entry: no control characters, at most
  // kMaxNameBytes long.
  static bool IsAcceptableName(std::string_view name);
  // "Тема без названия %d" in Windows-1251.
  static std::string DefaultName(int number);

 private:
  struct Entry {
    std::string name;
    int number = 0;
  };
  // What is in the folder under each topic number. The topic files are few: a
  // name slot for every number would be 32 KiB of fresh memory at each reading.
  struct FolderFiles {
    // The topic file's name as it is on disk, ascending by number.
    std::vector<std::pair<int, std::string>> files;
    std::bitset<kMaxNumber + 1> regular;  // ... and it is a regular file
    std::bitset<kMaxNumber + 1> aside;    // BIBL_nnn.LST.aside is there
    std::vector<std::string> leftovers;   // temporary files of a stopped change

    // The name of number's file, or empty.
    const std::string& File(int number) const;
    // Gives number's file a name (replacing one it had).
    void SetFile(int number, std::string name);
    void Clear();
  };

  std::string DescriptionPath() const;
  std::string LockPath() const;
  std::string TopicPath(int number) const;  // the file as it is named on disk, or the usual name
  std::string AsidePath(int number) const;

  // Rebuilds the list and the problems from DESCRIPT.ION and the folder.
  void ReadFolder();
  void ReadFolderOnce();
  std::string DescriptionText() const;
  Status WriteDescription();
  Status WriteVerses(const std::string& path, const BitVector& verses);
  Status LoadVerses(int number, BitVector& verses) const;
  // True when DESCRIPT.ION still gives number the name it had when it was read.
  bool StillNamed(int number, const std::string& name) const;

  // Takes the lock, makes the folder when missing, reads it and mends what a
  // stopped change left; fails when no change can be made.
  Status BeginChange(class FileLock& lock);
  Status Recover();
  Status Renamed(const std::string& from, const std::string& to);
  Status Removed(const std::string& path);

  // Inserts an entry in name order and marks its number used: its index, or -1
  // for a name already in the list.
  int AddEntry(std::string name, int number);
  void RemoveEntry(int index);
  int FirstFreeNumber() const;  // or -1
  int FindName(std::string_view name) const;
  int FindEntry(int number, std::string_view name) const;
  int IndexOfNumber(int number) const;
  Status CheckName(std::string_view name) const;
  Status NoFreeNumber() const;

  Status CreateLocked(const Topic& topic, int* index);
  Status SaveInPlaceLocked(int index, const BitVector& verses, int* newIndex);
  Status RenameLocked(int index, const std::string& newName, int* newIndex);
  Status MoveLocked(int index, const Topic& topic, int* newIndex);
  // Reads the folder after a change to number; *index is number's index.
  Status Finish(int number, int* index);

  std::string directory_;
  TopicsCatalogOptions options_;
  std::vector<Entry> entries_;
  std::bitset<kMaxNumber + 1> used_;      // named by an entry
  FolderFiles files_;
  std::string descriptionText_;           // DESCRIPT.ION as read
  bool descriptionExists_ = false;
  std::string folderError_;
  std::vector<std::string> problems_;
};

// The catalogue over path (DATA of a data directory), or over the user's folder
// when the database is installed and not the user's to write; reports nothing.
std::unique_ptr<TopicsCatalog> MakeTopicsCatalog(const char* path);

// The catalogue of the open database (the default one), or null.
TopicsCatalog* Topics();
// Makes the default catalogue the one source returns when asked (none when
// source is null); the database module calls it, with a source that makes the
// catalogue at its first use: a process that never asks does not read the folder.
void SetDefaultTopicsSource(TopicsCatalog* (*source)());

}  // namespace zelmar
