/*
 * Counts masked bits eight bytes at a time and the remaining bytes singly, through one of two
 * loops with equal results, chosen on each call.
 */
#include "engine/base/bit_count.h"

#include "engine/base/coding.h"
#include "engine/base/processor.h"

namespace zelmar {
namespace {

inline uint64_t Spread(uint8_t mask) { return uint64_t{mask} * 0x0101010101010101u; }

// Sums bits in pairs, then in fours, then in bytes; the multiplication adds the eight byte sums
// into the top byte, where at most 64 fits. A byte 0xFF goes through 0xAA and 0x44 to 8.
inline size_t PopCountByHalves(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

size_t CountSetBitsBaseline(const uint8_t* p, size_t n, uint8_t mask) {
  const uint64_t wide = Spread(mask);
  size_t sum = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) sum += PopCountByHalves(GetU64(p + i) & wide);
  for (; i < n; ++i) sum += PopCountByHalves(p[i] & mask);
  return sum;
}

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_BIT_COUNT_POPCNT 1
__attribute__((target("popcnt"))) size_t CountSetBitsPopcnt(const uint8_t* p, size_t n, uint8_t mask) {
  const uint64_t wide = Spread(mask);
  size_t sum = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) sum += static_cast<size_t>(__builtin_popcountll(GetU64(p + i) & wide));
  for (; i < n; ++i) sum += static_cast<size_t>(__builtin_popcount(p[i] & mask));
  return sum;
}
#endif

}  // namespace

size_t CountSetBits(const uint8_t* p, size_t n, uint8_t mask) {
#if defined(ZELMAR_BIT_COUNT_POPCNT)
  // POPCNT must not run where the processor lacks it, hence the test before the call.
  if (UseAvx2Loops()) return CountSetBitsPopcnt(p, n, mask);
#endif
  return CountSetBitsBaseline(p, n, mask);
}

}  // namespace zelmar
