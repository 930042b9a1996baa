// The coded string file (text.d2): the header and tree check of OpenCodedFile,
// then DecodeString over every string of the file, from its start and from
// offsets that land anywhere, as the verse offsets of a damaged text.d1 would.
#include <cstring>

#include "engine/text/coded_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMaxStrings = 4096;

void DecodeFrom(zelmar::CodedFile* file, int maxLength, int strings) {
  char buffer[1001];
  for (int i = 0; i < strings; ++i) {
    const long before = zelmar::CodedFileOffset(file);
    if (zelmar::DecodeString(buffer, maxLength, file) == nullptr) break;
    ZELMAR_FUZZ_CHECK(std::strlen(buffer) <= static_cast<std::size_t>(maxLength));
    // A string uses at least one byte, or a decode that reads nothing loops forever.
    ZELMAR_FUZZ_CHECK(zelmar::CodedFileOffset(file) > before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zelmar::fuzz::WriteScratchFile("text.d2", data, size);
  zelmar::CodedFile* file = zelmar::OpenCodedFile(path.c_str());
  if (file == nullptr) return 0;
  DecodeFrom(file, 80, kMaxStrings);
  for (std::uint32_t offset : {0u, 3u, static_cast<std::uint32_t>(size / 2), static_cast<std::uint32_t>(size),
                               0xFFFFFFF0u}) {
    if (zelmar::SeekCodedFile(file, offset)) DecodeFrom(file, offset % 2 == 0 ? 1000 : 5, 16);
  }
  zelmar::CloseCodedFile(file);
  return 0;
}
