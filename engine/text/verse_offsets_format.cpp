#include "engine/text/verse_offsets_format.h"

#include "engine/base/coding.h"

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
  if (std::fseek(file, static_cast<long>(n) * kVerseRecordSize, SEEK_SET) != 0) return false;
  unsigned char record[kVerseRecordSize];
  if (std::fread(record, 1, sizeof record, file) != sizeof record) return false;
  out->verseOffset = GetU32(record);
  out->verseLength = GetU16(record + 4);
  return true;
}

}  // namespace zelmar
