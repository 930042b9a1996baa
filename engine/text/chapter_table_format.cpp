#include "engine/text/chapter_table_format.h"

#include "engine/base/coding.h"

namespace zelmar {

void EncodeChapterRecord(const BibleChapter& chapter, unsigned char* out) {
  PutU32(out, chapter.textOffset);
  PutU16(out + 4, chapter.textLength);
  out[6] = chapter.bookNumber;
  out[7] = chapter.firstVerse;
  out[8] = chapter.lastVerse;
  out[9] = chapter.letteredAfter;
  out[10] = chapter.letteredCount;
}

BibleChapter DecodeChapterRecord(const unsigned char* in) {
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

std::string EncodeChapterTable(const std::vector<BibleChapter>& chapters) {
  std::string bytes(chapters.size() * kChapterRecordSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (const BibleChapter& chapter : chapters) {
    EncodeChapterRecord(chapter, out);
    out += kChapterRecordSize;
  }
  return bytes;
}

}  // namespace zelmar
