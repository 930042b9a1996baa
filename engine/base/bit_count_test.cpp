#include "engine/base/bit_count.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/base/processor.h"

namespace zelmar {
namespace {

// Both versions against a bit-by-bit count, over lengths that end inside and on a
// word, with the masks the callers use.
TEST(CountSetBitsTest, BothVersionsCountEveryBitOfEveryLength) {
  std::mt19937 rng(2024);
  std::vector<uint8_t> bytes(80);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  for (const bool baseline : {true, false}) {
    SetBaselineLoops(baseline);
    for (const uint8_t mask : {uint8_t{0xFF}, uint8_t{0xAA}, uint8_t{0x01}, uint8_t{0}}) {
      for (size_t start = 0; start < 8; ++start) {
        for (size_t n = 0; start + n <= bytes.size(); ++n) {
          size_t expected = 0;
          for (size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 8; ++k) expected += (bytes[start + i] & mask) >> k & 1u;
          }
          ASSERT_EQ(CountSetBits(bytes.data() + start, n, mask), expected)
              << "baseline " << baseline << " mask " << int{mask} << " start " << start << " n " << n;
        }
      }
    }
  }
  SetBaselineLoops(false);
}

}  // namespace
}  // namespace zelmar
