#pragma once
// text.d1, the verse offsets: one 6-byte record per verse, record n (at byte 6 * n)
// for verse number n. Little-endian.
//
//   offset  width  field
//   0       u32    verseOffset   offset in text.d2 of the line that begins the verse
//   4       u16    verseLength   coded bytes of the verse's lines
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zelmar {

inline constexpr int kVerseRecordSize = 6;

struct VerseOffset {
  std::uint32_t verseOffset = 0;
  std::uint16_t verseLength = 0;
};

// The bytes of a whole text.d1.
std::string EncodeVerseOffsets(const std::vector<VerseOffset>& verses);
// Reads record n of an open text.d1; false on a failed or short read.
bool ReadVerseOffset(std::FILE* file, std::int32_t n, VerseOffset* out);

}  // namespace zelmar
