#pragma once
// The topic catalogue: named verse sets kept in the folder DATA of the data
// directory.
//
// Files of the folder:
//   BIBL_nnn.LST  the verses of topic number nnn (001 .. 999, three digits) as a
//                 verse-set file (bit_vector.h); an empty file is an empty topic.
//                 The name is not in it.
//   DESCRIPT.ION  one line per topic, in the order of the list (ascending by
//                 name): "BIBL_%3.3d.LST %s\r\n" with the number and the name.
//                 A line is an entry when characters 1-5 are "BIBL_" and 9-12
//                 ".LST" (either case) and 6-8 are three digits other than 000;
//                 the name is the rest of the line from character 14 on, without
//                 the line end. Other lines are ignored.
//   DESCRIPT.LCK  empty; a writer holds an exclusive lock on it (file_lock.h)
//                 while it reads the folder and rewrites what changes.
//   *.tmp         the new contents of a file before they replace it.
//
// Names are the Windows-1251 bytes of DESCRIPT.ION, in memory too: the program
// and the CLI convert at their edges. They are compared byte by byte as unsigned
// values; no two topics have the same name. A name with a control character
// (below 0x20, or 0x7F) would break the one-line-per-topic form and is refused.
//
// Several processes (the program, zelmar-cli) may share the folder: every change
// takes the lock, reads the folder again, applies itself to what it finds and
// rewrites the files through a temporary file, so that changes never interleave
// and a crash or a full disk leaves the previous files whole.
#include <bitset>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/topic.h"

namespace zelmar {

struct TopicsCatalogOptions {
  // How long a change waits for another process's lock before it fails, and how
  // often it tries in that time.
  std::chrono::milliseconds lockTimeout{10000};
  std::chrono::milliseconds lockRetry{1000};
};

class TopicsCatalog {
 public:
  static constexpr int kFileError = -1;     // a topic file could not be read or written
  static constexpr int kEntryRefused = -3;  // no entry could be made
  static constexpr int kMaxNumber = 999;

  // Builds the list from the folder (created when missing): the entries of
  // DESCRIPT.ION whose files exist, and an entry "Тема без названия N" for every
  // topic file without one; DESCRIPT.ION is rewritten when it does not say
  // exactly that. Reports nothing; see LastError().
  explicit TopicsCatalog(std::string directory, TopicsCatalogOptions options = {});

  int TopicCount() const { return static_cast<int>(entries_.size()); }
  // Name of topic i (0-based, in name order), or null outside 0 .. count-1;
  // valid until the list next changes.
  const char* TopicName(int i) const;
  // Number of topic i's file, or -1.
  int TopicNumber(int i) const;

  // Fills topic with the verses and name of topic i and empties its
  // occurrences. 0, or kFileError when the file cannot be opened or read.
  int LoadTopic(int i, Topic& topic) const;
  // Adds topic (its name and verses) under the lowest free number. Its index;
  // kEntryRefused when no entry could be made (name already used or not
  // acceptable, all numbers used, the files could not be written or locked);
  // kFileError when the verses could not be written (the entry stays, empty).
  int CreateTopic(const Topic& topic);
  // Stores topic as topic i: under the same name its verses replace the old ones
  // and the result is i's index; under a new name the topic moves to the new
  // name (taking the lowest free number) and the result is its new index.
  // kFileError or kEntryRefused on failure, with the old topic left as it was.
  int SaveTopic(int i, const Topic& topic);
  // Deletes topic i's file and entry. 0, or kFileError when deleting the file was
  // refused or DESCRIPT.ION could not be rewritten.
  int DeleteTopic(int i);

  // Reads the folder again, taking in what other processes have changed.
  void Reload();

  const std::string& Directory() const { return directory_; }
  // What the last failure was, naming the file.
  const std::string& LastError() const { return lastError_; }

  // True for a name that can be an entry: no control characters.
  static bool IsAcceptableName(std::string_view name);
  // "Тема без названия %d" in Windows-1251.
  static std::string DefaultName(int number);

 private:
  struct Entry {
    std::string name;
    int number = 0;
  };

  std::string DescriptionPath() const;
  std::string LockPath() const;
  std::string TopicPath(int number) const;

  // Rebuilds the list from DESCRIPT.ION and the topic files; true when
  // DESCRIPT.ION must be rewritten to match it.
  bool ReadFolder();
  std::string DescriptionText() const;
  bool WriteDescription();
  bool WriteVerses(int number, const BitVector& verses);
  bool TakeLock(class FileLock& lock);

  // Inserts an entry in name order and marks its number used: its index, or
  // kEntryRefused for a name already in the list.
  int AddEntry(std::string name, int number);
  void RemoveEntry(int index);
  int FirstFreeNumber() const;
  int FindName(std::string_view name) const;
  int FindEntry(int number, std::string_view name) const;
  int IndexOfNumber(int number) const;

  int CreateLocked(const Topic& topic);

  std::string directory_;
  TopicsCatalogOptions options_;
  std::vector<Entry> entries_;
  std::bitset<kMaxNumber + 1> used_;
  std::string lastError_;
  bool descriptionUnreadable_ = false;  // DESCRIPT.ION exists but could not be read
};

// The program's one catalogue, made when the database is opened.
TopicsCatalog* Topics();
// Makes the catalogue over path (DATA of the data directory); reports nothing.
bool OpenTopicsCatalog(const char* path);
void CloseTopicsCatalog();

}  // namespace zelmar
