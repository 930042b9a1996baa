/*
 * Checks the packed number writer against fixed bytes, then the reader against the writer. The
 * first test pins the exact encoding, which a round trip alone would not: a matching mistake in
 * both directions would cancel out. The second walks the values around each change of size.
 */
#include "engine/base/packed_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zelmar {
namespace {

TEST(PackedNumber, ShortestFormAndKnownBytes) {
  struct Case {
    uint32_t value;
    std::vector<uint8_t> bytes;
  };
  // Pairs such as 0x7F and 0x80 sit on either side of a size change. 300 is 0x12C, giving 0x80 |
  // 0x01 and 0x2C; 0x12345678 gives 0xE0 | 0x12, then 0x34, then its low word 0x5678 as 0x78,
  // 0x56.
  const Case cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x80, 0x80}},
      {300, {0x81, 0x2C}},  // the first position 300 of a list
      {0x3FFF, {0xBF, 0xFF}},
      {0x4000, {0xC0, 0x00, 0x40}},
      {0x1FFFFF, {0xDF, 0xFF, 0xFF}},
      {0x200000, {0xE0, 0x20, 0x00, 0x00}},
      {0x12345678, {0xF2, 0x34, 0x78, 0x56}},
      {kPackedNumberMax, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t out[4] = {};
    const int size = WritePackedNumber(c.value, out);
    ASSERT_EQ(size, static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(size, PackedNumberSize(c.value));
    EXPECT_EQ(std::vector<uint8_t>(out, out + size), c.bytes) << c.value;
    uint32_t back = 0;
    EXPECT_EQ(ReadPackedNumber(out, size, &back), size);
    EXPECT_EQ(back, c.value);
    // One byte short is a truncated number.
    EXPECT_EQ(ReadPackedNumber(out, size - 1, &back), 0) << c.value;
  }
}

TEST(PackedNumber, RoundTripsEveryBoundaryNeighbourhood) {
  for (uint32_t base : {0u, 0x80u, 0x4000u, 0x200000u, kPackedNumberMax - 3}) {
    // The start is held at 0 because base - 3 would wrap for an unsigned 0.
    for (uint32_t v = base >= 3 ? base - 3 : 0; v <= base + 3 && v <= kPackedNumberMax; ++v) {
      uint8_t out[4];
      const int size = WritePackedNumber(v, out);
      uint32_t back = 0;
      ASSERT_EQ(ReadPackedNumber(out, 4, &back), size);
      EXPECT_EQ(back, v);
    }
  }
}

}  // namespace
}  // namespace zelmar
