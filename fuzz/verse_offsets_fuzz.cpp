// The verse offsets (text.d1): the text of every verse of a small text, read
// through fuzzed offset records instead of the sound ones.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/text/bible.h"
#include "engine/text/verse_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string store = zelmar::fuzz::ScratchDir() + "/store";
  std::filesystem::create_directories(store);
  if (!zelmar::fuzz::WriteSmallTextStore(store) || !zelmar::LoadChapterTable((store + "/text.d0").c_str()) ||
      !zelmar::OpenTextFile((store + "/text.d2").c_str())) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zelmar::fuzz::WriteScratchFile("text.d1", data, size);
  if (!zelmar::OpenVerseOffsetFile(path.c_str())) return 0;
  for (std::int32_t n = 0; n < zelmar::TotalVerses(); ++n) {
    zelmar::TVerse verse;
    ZELMAR_FUZZ_CHECK(verse.Set(n));
    (void)std::strlen(verse.Text());
  }
  zelmar::CloseVerseOffsetFile();
  return 0;
}
