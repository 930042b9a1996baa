#pragma once
// Test helper: writes fixtures as readable UTF-8 and hands the engine code page 866.
// Cyrillic А-я, Ё/ё and ASCII only; anything else becomes '?'.
#include <cstdint>
#include <string>
#include <string_view>

namespace zelmar::testing {

inline std::string Cp866(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const uint32_t cp = (b & 0x1Fu) << 6 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
      i += 2;
      if (cp >= 0x410 && cp <= 0x43F) {
        out += static_cast<char>(0x80 + (cp - 0x410));
      } else if (cp >= 0x440 && cp <= 0x44F) {
        out += static_cast<char>(0xE0 + (cp - 0x440));
      } else if (cp == 0x401) {
        out += static_cast<char>(0xF0);
      } else if (cp == 0x451) {
        out += static_cast<char>(0xF1);
      } else {
        out += '?';
      }
      continue;
    }
    out += '?';
    ++i;
    while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

inline std::string Utf8From866(std::string_view dos) {
  std::string out;
  for (unsigned char c : dos) {
    uint32_t cp = c;
    if (c >= 0x80 && c <= 0xAF) cp = 0x410 + (c - 0x80);
    else if (c >= 0xE0 && c <= 0xEF) cp = 0x440 + (c - 0xE0);
    else if (c == 0xF0) cp = 0x401;
    else if (c == 0xF1) cp = 0x451;
    else if (c >= 0x80) cp = '?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace zelmar::testing
