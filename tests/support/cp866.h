#pragma once
// Test helper: writes fixtures as readable UTF-8 and hands the engine code page 866,
// through the engine's own code page tables. A character code page 866 lacks, or a
// malformed sequence, becomes '?'.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text/utf8_codepages.h"

namespace zelmar::testing {

inline std::string Cp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t codePoint = 0;
    if (!NextUtf8(utf8, &pos, &codePoint)) {
      out += '?';
      ++pos;
      while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
      continue;
    }
    const int byte = UnicodeToCp866(codePoint);
    out += byte >= 0 ? static_cast<char>(byte) : '?';
  }
  return out;
}

inline std::string Utf8From866(std::string_view dos) { return Cp866ToUtf8(dos); }

}  // namespace zelmar::testing
