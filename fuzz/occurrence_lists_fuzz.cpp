// Occurrence lists as word.d3 holds them: two lists read through ReadWordList at
// offsets and lengths taken from the input (as a damaged word.d1 would give
// them), then every merge over them and the verse set of the result.
#include <cstdio>
#include <cstring>

#include "engine/search/bit_vector.h"
#include "engine/search/list_merge.h"
#include "fuzz/fuzz_support.h"

namespace {

std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two entries (offset, length) and a range (lo, hi), then the lists file.
  constexpr std::size_t kHeader = 20;
  if (size < kHeader) return 0;
  zelmar::WordEntry a{1, static_cast<std::int32_t>(Get32(data)), 0, static_cast<std::int32_t>(Get32(data + 4))};
  zelmar::WordEntry b{2, static_cast<std::int32_t>(Get32(data + 8)), 0, static_cast<std::int32_t>(Get32(data + 12))};
  const std::int32_t lo = static_cast<std::int8_t>(data[16]) * (data[18] % 4 + 1);
  const std::int32_t hi = static_cast<std::int8_t>(data[17]) * (data[19] % 4 + 1);
  const std::string path = zelmar::fuzz::WriteScratchFile("word.d3", data + kHeader, size - kHeader);
  std::FILE* lists = std::fopen(path.c_str(), "rb");
  if (lists == nullptr) return 0;
  zelmar::ListResult left = zelmar::ReadWordList(lists, a);
  zelmar::ListResult right = zelmar::ReadWordList(lists, b);
  std::fclose(lists);
  if (left.error != 0 || right.error != 0 || !left.list || !right.list) return 0;

  zelmar::BitVector verses(40000);
  for (int op = 0; op < 3; ++op) {
    zelmar::Hits out;
    if (op == 0) zelmar::MergeUnion(*left.list, *right.list, out);
    if (op == 1) zelmar::MergeNear(lo, hi, *left.list, *right.list, out);
    if (op == 2) zelmar::MergeNotNear(lo, hi, *left.list, *right.list, out);
    zelmar::ToVerseSet(out, verses);
    ZELMAR_FUZZ_CHECK(verses.Count() == verses.Recount());
  }
  zelmar::ListResult near = zelmar::NearLists(lo, hi, std::make_unique<zelmar::Hits>(*left.list),
                                              std::make_unique<zelmar::Hits>(*right.list));
  zelmar::ListResult both = zelmar::UnionLists(0, 0, std::move(near.list), std::move(left.list));
  (void)zelmar::NotNearLists(lo, hi, std::move(both.list), std::move(right.list));
  return 0;
}
