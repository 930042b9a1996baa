/*
 * Respells words byte for byte through the engine's code page tables, so a word keeps its length.
 * Towards the text, ё is folded first and anything but small letters and '-' refuses the whole
 * word; the way back checks nothing and cannot restore ё.
 */
#include "builder/dictionary_spelling.h"

#include "engine/text/charset.h"
#include "engine/text/yo_folding.h"

namespace zelmar::builder {
namespace {

bool IsSmallLetter866(unsigned char c) { return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }

}  // namespace

std::optional<std::string> TextSpelling(std::string_view dictionaryWord) {
  std::string out(dictionaryWord.size(), '\0');
  for (size_t i = 0; i < dictionaryWord.size(); ++i) {
    // The text is written with е for ё.
    const unsigned char c = FoldYo1251(static_cast<unsigned char>(dictionaryWord[i]));
    unsigned char d;
    if (c == '-') {
      d = '-';
    } else if (c >= 0x80 && IsSmallLetter866(windowsToDos[c - 0x80])) {
      // The table covers only the bytes from 0x80 up, hence the offset.
      d = windowsToDos[c - 0x80];
    } else {
      return std::nullopt;
    }
    out[i] = static_cast<char>(d);
  }
  return out;
}

std::string DictionarySpelling(std::string_view textWord) {
  std::string out(textWord);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) c = static_cast<char>(dosToWindows[b - 0x80]);
  }
  return out;
}

}  // namespace zelmar::builder
