/*
 * Supplies the parts of the lexer that the inline NextToken calls out to: case tables, the
 * abbreviation test, the restart on a new text, hyphen joins and the rarer tokens. NextToken reads
 * a word's first letters itself, then hands a following hyphen to ReadJoins, which returns where
 * it stopped and leaves offset_ to its caller. ReadRareToken moves offset_ itself. Both work on
 * the same word buffer and line counters.
 */
#include "engine/search/lexer.h"

#include <array>
#include <cstring>

namespace zelmar {
namespace {

// Small letters lie in two separate blocks, so the capitals need two shifts: 0x80 + 32 = 0xA0, but
// 0x90 + 80 = 0xE0. Bytes left at 0 count as no letters.
constexpr std::array<int8_t, 256> MakeLowerCaseShift() {
  std::array<int8_t, 256> t{};
  for (int c = 0x80; c <= 0x8F; ++c) t[c] = 32;    // А-П -> а-п
  for (int c = 0x90; c <= 0x9F; ++c) t[c] = 80;    // Р-Я -> р-я
  for (int c = 0xA0; c <= 0xAF; ++c) t[c] = -32;   // а-п
  for (int c = 0xE0; c <= 0xEF; ++c) t[c] = -80;   // р-я
  return t;
}
constexpr std::array<int8_t, 256> kShift = MakeLowerCaseShift();

using namespace lexer_detail;

constexpr bool IsLetter(int c) { return kByteClasses[c] == kLetterByte; }

// The tables of the reading agree with the shifts.
static_assert([] {
  // Stops the build when the tables drift apart. For 0x80 the shift 32 demands the entry 0x1A0:
  // capital bit 0x100 and lower case 0xA0.
  for (int c = 0; c < 256; ++c) {
    const bool letter = kShift[c] != 0;
    if (IsLetter(c) != letter || (kLetters[c] != 0) != letter) return false;
    if (letter && kLetters[c] != ((kShift[c] > 0 ? 0x100 : 0) | static_cast<uint8_t>(c + (kShift[c] > 0 ? kShift[c] : 0)))) {
      return false;
    }
  }
  return true;
}());

// Abbreviations that end in '.', lower case, code page 866. A word that equals one
// of them and is followed by '.' is not a word of the text.
constexpr std::string_view kAbbreviations[] = {
    "\xA3",                  // г
    "\xA3\xA3",              // гг
    "\xA3\xAB",              // гл
    "\xA3\xAE\xE0",          // гор
    "\xA3\xE0",              // гр
    "\xA4\xE0",              // др
    "\xA5\xA4",              // ед
    "\xAA",                  // к
    "\xAA\xAE\xAF",          // коп
    "\xAC\xA8\xAD",          // мин
    "\xAC\xAB\xAD",          // млн
    "\xAC\xAB\xE0\xA4",      // млрд
    "\xE0",                  // р
    "\xE0\xA8\xE1",          // рис
    "\xE0\xE3\xA1",          // руб
    "\xE1\xA5\xAA",          // сек
    "\xE1\xAC",              // см
    "\xE2",                  // т
    "\xE2\xAE\xA2",          // тов
    "\xE2\xE0\xA8\xAB",      // трил
    "\xE2\xEB\xE1",          // тыс
};

}  // namespace

bool Lexer::IsAbbreviation(std::string_view w) {
  // A longer entry in the list needs this bound raised, or it would never match.
  if (w.size() > 4) return false;  // the longest of them
  for (std::string_view a : kAbbreviations) {
    if (a == w) return true;
  }
  return false;
}

const int8_t kLowerCaseShift[256] = {
#define ZELMAR_ROW(r)                                                                      \
  kShift[r + 0], kShift[r + 1], kShift[r + 2], kShift[r + 3], kShift[r + 4], kShift[r + 5], \
      kShift[r + 6], kShift[r + 7], kShift[r + 8], kShift[r + 9], kShift[r + 10],          \
      kShift[r + 11], kShift[r + 12], kShift[r + 13], kShift[r + 14], kShift[r + 15]
    ZELMAR_ROW(0x00), ZELMAR_ROW(0x10), ZELMAR_ROW(0x20), ZELMAR_ROW(0x30),
    ZELMAR_ROW(0x40), ZELMAR_ROW(0x50), ZELMAR_ROW(0x60), ZELMAR_ROW(0x70),
    ZELMAR_ROW(0x80), ZELMAR_ROW(0x90), ZELMAR_ROW(0xA0), ZELMAR_ROW(0xB0),
    ZELMAR_ROW(0xC0), ZELMAR_ROW(0xD0), ZELMAR_ROW(0xE0), ZELMAR_ROW(0xF0),
#undef ZELMAR_ROW
};


Lexer::Lexer() = default;

Lexer::Lexer(std::string_view text, int verseMarker) : verseMarker_(verseMarker) { Start(text); }

void Lexer::Start(std::string_view text) {
  // Cutting at the first NUL also lets verse marker 0 stand for none, since no byte left in the
  // text can equal it.
  const size_t nul = text.find('\0');
  text_ = nul == std::string_view::npos ? text : text.substr(0, nul);
  offset_ = 0;
  lineStart_ = 0;
  lines_ = 0;
  state_ = kTokenStart;
  tokenStart_ = tokenEnd_ = 0;
  word_[0] = 0;
  wordLength_ = capitals_ = hyphenPosition_ = 0;
  wordTooLong_ = false;
  character_ = 0;
  numberWide_ = 0;
  number_ = 0;
}

void Lexer::AppendToWord(uint8_t c) {
  if (wordLength_ < kMaxWordLength) {
    word_[wordLength_++] = static_cast<char>(c);
  } else {
    wordTooLong_ = true;
  }
}

// Called with at on the hyphen after a word's letters; each turn joins one more part. "кто-то"
// keeps its hyphen and gets hyphen position 3, while "сло-", a line feed and "во" become "слово",
// also with 3. After several joins the last position stands. tokenEnd_ moves only after a join, so
// a trailing hyphen is consumed but lies outside the token.
size_t Lexer::ReadJoins(size_t at) {
  const auto* const data = reinterpret_cast<const uint8_t*>(text_.data());
  const size_t size = text_.size();
  while (at < size && data[at] == '-') {
    ++at;  // the hyphen is consumed in every case
    if (at < size && IsLetter(data[at])) {
      hyphenPosition_ = wordLength_;
      AppendToWord('-');
    } else if (at < size && IsSpaceByte(data[at])) {
      const int linesBefore = lines_;
      at = SkipSpace(at);
      // White space skipped before a failed join stays consumed: after "сло- во" on one line the
      // word is "сло" and the next token starts at "во", with no space token between.
      if (lines_ - linesBefore != 1 || at == size || !IsLetter(data[at])) break;
      hyphenPosition_ = wordLength_;
    } else {
      break;
    }
    at = ReadLetters(at);
    tokenEnd_ = at;
  }
  return at;
}

int Lexer::ReadRareToken(size_t at) {
  const auto* const data = reinterpret_cast<const uint8_t*>(text_.data());
  const size_t size = text_.size();
  const uint8_t c = data[at];
  if (c == verseMarker_) {
    // A line feed used as marker does not pass through SkipSpace here, so its line is counted at
    // this point.
    if (c == '\n') {
      lineStart_ = at + 1;
      ++lines_;
    }
    offset_ = tokenEnd_ = at + 1;
    return kTokenVerseMark;
  }
  if (IsLatinByte(c)) {
    int length = 0;
    for (; at < size && IsLatinByte(data[at]); ++at) {
      if (length < kMaxWordLength) word_[length++] = static_cast<char>(data[at]);
    }
    wordLength_ = length;
    word_[length] = 0;
    offset_ = tokenEnd_ = at;
    return kTokenLatin;
  }
  if (IsDigitByte(c)) {
    numberWide_ = 0;
    uint32_t wrapped = 0;
    for (; at < size && IsDigitByte(data[at]); ++at) {
      const int digit = data[at] - '0';
      // Unsigned arithmetic may wrap, where signed overflow would be undefined: 4294967297 gives
      // number_ 1, while numberWide_ keeps the full value.
      wrapped = wrapped * 10u + static_cast<uint32_t>(digit);
      numberWide_ = numberWide_ * 10 + digit;
      // Capping after each digit keeps the next multiplication by 10 within 64 bits.
      if (numberWide_ > kNumberSaturation) numberWide_ = kNumberSaturation;
    }
    number_ = static_cast<int32_t>(wrapped);
    offset_ = tokenEnd_ = at;
    return kTokenNumber;
  }
  offset_ = at + 1;  // a byte of no class (no line feed): skipped
  // Tells NextToken to go on with the next byte. It must not be stored in state_, where it would
  // send the following call back to offset 0.
  return kTokenStart;
}

}  // namespace zelmar
