#pragma once
// word.d1: the table of word entries. WordEntry records (word_entry.h), 16 bytes
// each, sorted ascending by key (signed); record count = file length / 16. Each
// record locates one occurrence list in word.d3.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/file_bytes.h"

#include "engine/search/word_entry.h"

namespace zelmar {

// Sorts the entries by key and writes them. Fails on a negative or repeated key,
// a negative list offset or a list length below 1.
bool EncodeWordEntries(std::vector<WordEntry> entries, std::string* bytes, std::string* error);

// word.d1 holds one record per key of the word index: far fewer than this many.
inline constexpr uint64_t kMaxWordEntryFileBytes = uint64_t{kWordEntrySize} << 24;

// word.d1, read through once when opened (about a megabyte: keys ascending, every
// record a valid entry) and then searched block by block: a sparse index of the
// first key of every block of kWordEntryBlockRecords records stays in memory, and
// a block is read when a search first needs it and kept. A process that looks up
// a few words reads a few blocks; fresh memory for the whole file costs a page
// fault per 4 KiB, more than the search. A block is 1 KiB: a look-up wants one
// record of it, and a search that looks up many words touches a page for every
// four blocks, not for each. Not for use from two threads at once
// (the blocks are read on demand).
inline constexpr int32_t kWordEntryBlockRecords = 64;

// The loop an open checks the records with: the widest the processor runs (kBest),
// or one named, so that each can be run on the same files. False, with kBest
// chosen, for one this build or processor has not got.
enum class WordEntryScan { kBest, kScalar, kSse2, kAvx2 };
bool ChooseWordEntryScan(WordEntryScan scan);

class WordEntryFile {
 public:
  WordEntryFile() = default;
  ~WordEntryFile() { Close(); }
  WordEntryFile(const WordEntryFile&) = delete;
  WordEntryFile& operator=(const WordEntryFile&) = delete;

  // Opens the file and reads it through once: false (errno 0 for bad contents)
  // when its length is no multiple of 16, keys do not ascend, or a record is not
  // a valid entry; a file cut short therefore fails.
  bool Open(const char* path);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  int32_t record_count() const { return count_; }
  // The byte just past the furthest list any record locates: word.d3 must reach it.
  int64_t list_end() const { return listEnd_; }
  // The sum of the lengths of all lists: list_end() when the lists lie back to
  // back, as the writer puts them.
  int64_t list_bytes() const { return listBytes_; }
  // The keys below limit that no record has, as ranges [first, second), ascending,
  // up to the largest such key that has one: what the open saw below the limit it
  // was given (SetGapLimit before Open; none by default).
  void SetGapLimit(int32_t limit) { gapLimit_ = limit; }
  const std::vector<std::pair<int32_t, int32_t>>& gaps() const { return gaps_; }
  // The index of the first record whose key is not below key (record_count() if none).
  int32_t LowerBound(int32_t key) const;

  // The records with keys in [from, to): the first's index and the one past the
  // last, with their first and last keys (when there are any). Found from what the
  // open saw where from and to are among the bounds given to SetKeyBounds (before
  // Open), else by searching the blocks.
  struct KeyRange {
    int32_t first = 0;
    int32_t end = 0;
    int32_t firstKey = 0;
    int32_t lastKey = 0;
  };
  void SetKeyBounds(std::vector<int32_t> bounds);
  KeyRange RecordsBetween(int32_t from, int32_t to) const;

  // The record with the key; false when there is none or a read fails.
  bool Find(int32_t key, WordEntry* entry) const;
  // Record i (0 .. record_count()-1); false for any other i or when its block
  // cannot be read as it was when opened.
  bool Read(int32_t index, WordEntry* entry) const;

 private:
  // The bytes of block b, read on first use; null when the read fails or the
  // block is not as the open saw it.
  const uint8_t* Block(int32_t b) const;

  // Where the open saw a bound: the first record with a key not below it, and the
  // keys of that record and of the one before it.
  struct Bound {
    int32_t key = 0;
    int32_t index = 0;
    int32_t keyAt = 0;
    int32_t keyBefore = 0;
  };
  const Bound* FindBound(int32_t key) const;

  int fd_ = -1;
  int32_t count_ = 0;
  int64_t listEnd_ = 0;
  int64_t listBytes_ = 0;
  int32_t gapLimit_ = 0;
  std::vector<std::pair<int32_t, int32_t>> gaps_;
  std::vector<Bound> bounds_;
  std::vector<int32_t> blockFirstKeys_;
  // A block's bytes, once read: in the buffer the open read the file through (it
  // is in memory already) for the first blocks, then each in memory of its own.
  mutable std::vector<const uint8_t*> blocks_;
  mutable std::unique_ptr<uint8_t[]> openBuffer_;
  size_t openBufferSize_ = 0;
  mutable size_t openBufferUsed_ = 0;
  mutable std::vector<std::unique_ptr<uint8_t[]>> ownBlocks_;
};

}  // namespace zelmar
