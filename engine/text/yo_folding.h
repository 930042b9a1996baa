#pragma once
// The text has no ё (the builder writes е): wherever a reader's or the source's
// text comes in, ё and Ё are read as е and Е. This is the one rule for that, at
// each level text arrives in: Unicode code points, UTF-8, code page 1251 bytes.
#include <string>
#include <string_view>

namespace zelmar {

inline char32_t FoldYo(char32_t c) {
  if (c == 0x0451) return 0x0435;  // ё -> е
  if (c == 0x0401) return 0x0415;  // Ё -> Е
  return c;
}

// Code page 1251: ё B8 -> е E5, Ё A8 -> Е C5.
inline unsigned char FoldYo1251(unsigned char c) {
  if (c == 0xB8) return 0xE5;
  if (c == 0xA8) return 0xC5;
  return c;
}

// Over UTF-8 text; other bytes, malformed ones too, stay as they are. Both letters
// and their replacements are two bytes, so byte offsets stay those of the input.
std::string FoldYoUtf8(std::string_view utf8);

}  // namespace zelmar
