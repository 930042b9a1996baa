#pragma once
// word.d3: all occurrence lists back to back, with nothing between or after them.
// A list is the word positions (verse number * 64 + word number) in strictly
// ascending order, each stored as the difference from the previous one (the first
// from 0) as a packed number (engine/base/coding.h). A word.d1 record gives a list's
// offset and length.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/word_entry.h"

namespace zelmar {

// The positions of a coded list; false when it is empty, ends inside a number or
// does not strictly ascend.
bool DecodeOccurrenceList(std::string_view list, std::vector<uint32_t>* positions);

// True when a coded list is one word.d3's writer could have made: differences of
// at least 1 that end with the list, every position a word (1 .. 63) of a verse.
// Cheaper than decoding it.
bool IsSoundOccurrenceList(const uint8_t* list, size_t length);

// Codes ascending positions as a list (the builder's lists come from Hits; this is
// the same coding, for tools and tests). False when they do not strictly ascend
// or a difference passes 29 bits.
bool EncodeOccurrenceList(const std::vector<uint32_t>& positions, std::string* list);

// Lays lists out one after another in memory; the bytes become word.d3.
class OccurrenceFileBuilder {
 public:
  // Appends one coded list and sets entry->listOffset and entry->listLength.
  // Fails, appending nothing, when the list is not a valid list or word.d3 would
  // pass 2 GiB.
  bool Place(std::string_view list, WordEntry* entry, std::string* error);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Counts the times any OccurrenceFile was opened or closed: what a search keeps
// about the open lists (the long verses it has worked out) is stale once the count
// has moved, and this is cheaper to ask at every search than the file itself.
uint64_t OccurrenceFileChanges();

// word.d3 kept open; one list per read.
class OccurrenceFile {
 public:
  OccurrenceFile() = default;
  ~OccurrenceFile() { Close(); }
  OccurrenceFile(const OccurrenceFile&) = delete;
  OccurrenceFile& operator=(const OccurrenceFile&) = delete;

  // Opens the file; false when it cannot be opened.
  bool Open(const char* path);
  void Close();
  int64_t length() const { return length_; }
  std::FILE* handle() const { return file_; }
  // The bytes of the list an entry locates; false when the read fails.
  bool Read(const WordEntry& entry, std::string* list) const;

 private:
  std::FILE* file_ = nullptr;
  int64_t length_ = 0;
};

}  // namespace zelmar
