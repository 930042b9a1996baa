#include "engine/text/book_names.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/text/yo_folding.h"

namespace zelmar {
namespace {

constexpr unsigned char kLowerYo = 0xB8;  // ё

bool IsNameLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == kLowerYo || std::isalpha(c); }
bool Counts(unsigned char c) { return IsNameLetter(c) || std::isdigit(c); }

// Lower case, ё as е.
char Folded(unsigned char c) { return static_cast<char>(Lower1251(FoldYo1251(c))); }

// The letters and digits of a name, folded: the key names match under.
std::string Key(std::string_view text1251) {
  std::string key;
  for (unsigned char c : text1251) {
    if (Counts(c)) key += Folded(c);
  }
  return key;
}

// Per book, the keys of its full and its short name.
const std::array<std::array<std::string, 2>, kBookCount>& NameKeys() {
  static const auto keys = [] {
    std::array<std::array<std::string, 2>, kBookCount> k;
    for (int b = 0; b < kBookCount; ++b) k[static_cast<std::size_t>(b)] = {Key(bookFullNames[b]), Key(bookShortNames[b])};
    return k;
  }();
  return keys;
}

}  // namespace

int MatchBookName1251(std::string_view text, std::size_t* end) {
  int best = -1;
  std::size_t bestLength = 0;
  std::size_t bestEnd = 0;
  for (int b = 0; b < kBookCount; ++b) {
    for (const std::string& key : NameKeys()[static_cast<std::size_t>(b)]) {
      // Walk the text, passing over what keys leave out, while it matches key.
      std::size_t i = 0;
      std::size_t k = 0;
      while (i < text.size() && k < key.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!Counts(c)) {
          ++i;
          continue;
        }
        if (Folded(c) != key[k]) break;
        ++i;
        ++k;
      }
      if (k != key.size()) continue;
      // The name must end the word: a letter right after it makes another name.
      if (i < text.size() && IsNameLetter(static_cast<unsigned char>(text[i]))) continue;
      if (key.size() > bestLength) {
        best = b;
        bestLength = key.size();
        bestEnd = i;
      }
    }
  }
  *end = bestEnd;
  return best;
}

int FindBookName1251(std::string_view text) {
  std::size_t end = 0;
  const int book = MatchBookName1251(text, &end);
  if (book < 0) return -1;
  // After the name, as after the book of a reference, only blanks and dots.
  for (std::size_t i = end; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '.') return -1;
  }
  return book;
}

}  // namespace zelmar
