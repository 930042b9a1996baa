#pragma once
// WordEntry: one record of word.d1, 16 bytes, four signed 32-bit little-endian
// fields. The file is sorted ascending by key (signed comparison); each record
// locates one occurrence list in word.d3.
#include <cstddef>
#include <cstdint>

namespace zelmar {

struct WordEntry {
  int32_t key = 0;         // entry key
  int32_t listOffset = 0;  // byte offset of the occurrence list in word.d3
  int32_t reserved = 0;    // not read by the program
  int32_t listLength = 0;  // byte length of that list, at least 1
};

inline constexpr size_t kWordEntrySize = 16;

inline int32_t ReadInt32Le(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline void WriteInt32Le(int32_t v, uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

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
