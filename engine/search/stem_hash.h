#pragma once
// The stem hash: the key of the stem dictionary (mcillroy.yx). The builder hashes
// the stems it writes and the look-up hashes the stems it tries with this one
// function, so that both always agree.
//
// Over the first L characters c0 .. cL-1 (code page 866): h = 1, m = 1 (unsigned
// 32 bits); for each character h = h + m * T(c), then m = m * 33, both wrapping;
// finally h mod 400000000. T: '-' -> 1; а..п (0xA0..0xAF) -> 2..17; р..я
// (0xE0..0xEF) -> 18..33; every other byte -> 0.
#include <cstdint>
#include <string_view>

namespace zelmar {

inline constexpr uint32_t kStemHashModulus = 400000000;

constexpr uint32_t StemHashLetterValue(uint8_t c) {
  if (c == '-') return 1;
  if (c >= 0xA0 && c <= 0xAF) return 2u + (c - 0xA0u);
  if (c >= 0xE0 && c <= 0xEF) return 18u + (c - 0xE0u);
  return 0;
}

constexpr uint32_t StemHash(std::string_view stem) {
  uint32_t h = 1;
  uint32_t m = 1;
  for (char ch : stem) {
    h += m * StemHashLetterValue(static_cast<uint8_t>(ch));
    m *= 33;
  }
  return h % kStemHashModulus;
}

}  // namespace zelmar
