#pragma once
// WordEntry: one record of word.d1, 16 bytes, four signed 32-bit little-endian
// fields. The file is sorted ascending by key (signed comparison); each record
// locates one occurrence list in word.d3.
#include <cstddef>
#include <cstdint>

#include "engine/base/coding.h"

namespace zelmar {

struct WordEntry {
  int32_t key = 0;         // entry key
  int32_t listOffset = 0;  // byte offset of the occurrence list in word.d3
  int32_t reserved = 0;    // not read by the program
  int32_t listLength = 0;  // byte length of that list, at least 1
};

inline constexpr size_t kWordEntrySize = 16;

inline WordEntry DecodeWordEntry(const uint8_t* p) {
  return WordEntry{GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12)};
}

inline void EncodeWordEntry(const WordEntry& e, uint8_t* p) {
  PutI32(p, e.key);
  PutI32(p + 4, e.listOffset);
  PutI32(p + 8, e.reserved);
  PutI32(p + 12, e.listLength);
}

}  // namespace zelmar
