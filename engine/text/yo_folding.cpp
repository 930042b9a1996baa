#include "engine/text/yo_folding.h"

namespace zelmar {

std::string FoldYoUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // ё is D1 91, Ё is D0 81; е is D0 B5, Е is D0 95.
    if (i + 1 < utf8.size() && utf8[i] == '\xD1' && utf8[i + 1] == '\x91') {
      out += "\xD0\xB5";
      ++i;
    } else if (i + 1 < utf8.size() && utf8[i] == '\xD0' && utf8[i + 1] == '\x81') {
      out += "\xD0\x95";
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

}  // namespace zelmar
