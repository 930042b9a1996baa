// The verse-set file (topic files): BitVector::Load in both forms. The first two
// bytes give the size of the set (the verse count of a text), the rest is the
// file. A set that loads must keep its invariants and survive Save and Load.
#include <cstdio>

#include "engine/search/bit_vector.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t bits = data[0] | data[1] << 8;
  const std::string path = zelmar::fuzz::WriteScratchFile("BIBL_001.LST", data + 2, size - 2);
  zelmar::BitVector set(bits);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const int result = set.Load(file);
  std::fclose(file);

  const std::int32_t count = set.Count();
  ZELMAR_FUZZ_CHECK(count == set.Recount() && count >= 0 && count <= bits);
  if (set.ByteCount() > 0) ZELMAR_FUZZ_CHECK((set.Bytes()[set.ByteCount() - 1] & ~set.TailMask()) == 0);
  std::int32_t k = 0;
  for (std::int32_t v = set.FirstSet(); v >= 0; v = set.NextSet(v), ++k) {
    ZELMAR_FUZZ_CHECK(v < bits && set.Select(k) == v && set.Rank(v) == k);
  }
  ZELMAR_FUZZ_CHECK(k == count);
  if (result == zelmar::BitVector::kFailure) return 0;

  const std::string copy = zelmar::fuzz::ScratchDir() + "/BIBL_002.LST";
  std::FILE* out = std::fopen(copy.c_str(), "wb+");
  if (out == nullptr) return 0;
  ZELMAR_FUZZ_CHECK(set.Save(out) != zelmar::BitVector::kFailure);
  std::rewind(out);
  zelmar::BitVector again(bits);
  ZELMAR_FUZZ_CHECK(again.Load(out) != zelmar::BitVector::kFailure && again == set);
  std::fclose(out);
  return 0;
}
