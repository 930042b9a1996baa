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

inline int32_t ReadInt32Le(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

inline void WriteInt32Le(int32_t v, uint8_t* p) { PutU32(p, static_cast<uint32_t>(v)); }

inline WordEntry DecodeWordEntry(const uint8_t* p) {
  return WordEntry{ReadInt32Le(p), ReadInt32Le(p + 4), ReadInt32Le(p + 8), ReadInt32Le(p + 12)};
}

inline void EncodeWordEntry(const WordEntry& e, uint8_t* p) {
  WriteInt32Le(e.key, p);
  WriteInt32Le(e.listOffset, p + 4);
  WriteInt32Le(e.reserved, p + 8);
  WriteInt32Le(e.listLength, p + 12);
}

}  // namespace zelmar
