/*
 * Packs verse offsets into fixed-size records and reads a single one back by computing its place
 * from the verse number.
 */
#include "engine/text/verse_offsets_format.h"

#include "engine/base/coding.h"
#include "engine/base/database_file.h"

namespace zelmar {

std::string EncodeVerseOffsets(const std::vector<VerseOffset>& verses) {
  std::string bytes(verses.size() * kVerseRecordSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (const VerseOffset& v : verses) {
    PutU32(out, v.verseOffset);
    PutU16(out + 4, v.verseLength);
    out += kVerseRecordSize;
  }
  return bytes;
}

bool ReadVerseOffset(std::FILE* file, std::int32_t n, VerseOffset* out) {
  if (file == nullptr || n < 0) return false;
  // One call by offset: the stream's position is not used.
  unsigned char record[kVerseRecordSize];
  // Widened before multiplying, as 6 times a large n passes 32 bits. A record past the end reads
  // short and gives false, leaving *out unchanged.
  if (ReadAt(::fileno(file), record, sizeof record, std::int64_t{n} * kVerseRecordSize) != sizeof record) return false;
  out->verseOffset = GetU32(record);
  out->verseLength = GetU16(record + 4);
  return true;
}

}  // namespace zelmar
