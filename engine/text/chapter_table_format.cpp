/*
 * Lays chapter records out as bytes: the whole table is sized first, then each record is written
 * into its place.
 */
#include "engine/text/chapter_table_format.h"

#include "engine/base/coding.h"

namespace zelmar {

// out needs room for 11 bytes; the offsets must match those DecodeChapterRecord reads.
void EncodeChapterRecord(const BibleChapter& chapter, unsigned char* out) {
  PutU32(out, chapter.textOffset);
  PutU16(out + 4, chapter.textLength);
  out[6] = chapter.bookNumber;
  out[7] = chapter.firstVerse;
  out[8] = chapter.lastVerse;
  out[9] = chapter.letteredAfter;
  out[10] = chapter.letteredCount;
}

std::string EncodeChapterTable(const std::vector<BibleChapter>& chapters) {
  std::string bytes(chapters.size() * kChapterRecordSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (const BibleChapter& chapter : chapters) {
    EncodeChapterRecord(chapter, out);
    // With three chapters, 33 bytes in all, the records start at 0, 11 and 22.
    out += kChapterRecordSize;
  }
  return bytes;
}

}  // namespace zelmar
