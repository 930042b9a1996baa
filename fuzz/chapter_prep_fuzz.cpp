// Chapter preparation over any raw chapter text (what text.d2 decodes to) and
// any found positions: the prepared text, the verse ranges and the highlights
// must all lie inside the text they describe.
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/hits.h"
#include "engine/search/chapter_prep.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte: how many found positions follow (two bytes each), then the text.
  if (size < 1) return 0;
  const std::size_t positions = std::min<std::size_t>(data[0], (size - 1) / 2);
  zelmar::Hits hits;
  std::uint32_t p = 0;
  for (std::size_t i = 0; i < positions; ++i) {
    p += 1 + (data[1 + 2 * i] | data[2 + 2 * i] << 8) % 300;
    hits.Append(p);
  }
  const std::size_t start = 1 + 2 * positions;
  const std::string_view raw(reinterpret_cast<const char*>(data) + start, size - start);
  std::vector<zelmar::Highlight> highlights;
  std::vector<zelmar::TextRange> ranges;
  const std::string text = zelmar::PrepareChapterText(raw, 0, positions > 0 ? &hits : nullptr, highlights, ranges);
  for (const zelmar::TextRange& r : ranges) ZELMAR_FUZZ_CHECK(r.start <= r.end && r.end <= text.size());
  for (const zelmar::Highlight& h : highlights) ZELMAR_FUZZ_CHECK(h.start <= h.end && h.end <= text.size());
  return 0;
}
