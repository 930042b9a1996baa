#pragma once
// text.d0, the chapter table: nothing but 11-byte chapter records, one per chapter,
// in reading order (the chapters of one book consecutive). Little-endian.
//
//   offset  width  field
//   0       u32    textOffset     byte offset in text.d2 where the chapter's lines begin
//   4       u16    textLength     coded bytes of the chapter's lines in text.d2
//   6       u8     bookNumber     book index + 1 (1 .. 77)
//   7       u8     firstVerse     number of the chapter's first verse
//   8       u8     lastVerse      number of its last plain (unlettered) verse
//   9       u8     letteredAfter  the plain verse that lettered verses follow
//   10      u8     letteredCount  how many lettered verses follow it (0: none)
//
// A chapter has (lastVerse - firstVerse + letteredCount + 1) mod 256 verses.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/coding.h"

namespace zelmar {

inline constexpr int kChapterRecordSize = 11;

struct BibleChapter {
  std::uint32_t textOffset = 0;
  std::uint16_t textLength = 0;
  std::uint8_t bookNumber = 0;
  std::uint8_t firstVerse = 0;
  std::uint8_t lastVerse = 0;
  std::uint8_t letteredAfter = 0;
  std::uint8_t letteredCount = 0;
};

// Number of verses of a chapter record, in 8-bit arithmetic as the file defines it.
inline int ChapterVerseCount(const BibleChapter& c) {
  return static_cast<std::uint8_t>(c.lastVerse - c.firstVerse + c.letteredCount + 1);
}

void EncodeChapterRecord(const BibleChapter& chapter, unsigned char* out);
inline BibleChapter DecodeChapterRecord(const unsigned char* in) {
  BibleChapter chapter;
  chapter.textOffset = GetU32(in);
  chapter.textLength = GetU16(in + 4);
  chapter.bookNumber = in[6];
  chapter.firstVerse = in[7];
  chapter.lastVerse = in[8];
  chapter.letteredAfter = in[9];
  chapter.letteredCount = in[10];
  return chapter;
}

// The bytes of a whole text.d0.
std::string EncodeChapterTable(const std::vector<BibleChapter>& chapters);

}  // namespace zelmar
