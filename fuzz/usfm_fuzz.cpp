// The builder's USFM reader, and the normalisation and line layout of every verse
// it reads, as the text stage runs them over a book file.
#include <string>
#include <vector>

#include "builder/text_layout.h"
#include "builder/text_normaliser.h"
#include "builder/usfm_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelmar::builder;
  const std::string text(reinterpret_cast<const char*>(data), size);
  UsfmBook book;
  if (const zelmar::Status parsed = ParseUsfm(text, "fuzz.usfm", &book); !parsed.ok()) {
    ZELMAR_FUZZ_CHECK(parsed.IsInvalidArgument() && !parsed.message().empty());
    return 0;
  }
  for (const UsfmChapter& chapter : book.chapters) {
    for (const UsfmVerse& verse : chapter.verses) {
      std::string line;
      if (!NormaliseSpans(verse.spans, book.file, &line).ok()) continue;
      std::vector<std::string> lines;
      std::string tooLong;
      if (!LayOutVerse("#" + std::to_string(verse.number), line, &lines, &tooLong)) continue;
      for (const std::string& l : lines) ZELMAR_FUZZ_CHECK(l.size() <= 80);
    }
  }
  for (const UsfmParagraph& paragraph : book.introduction) {
    std::string line;
    (void)NormaliseSpans(paragraph.spans, book.file, &line);
  }
  return 0;
}
