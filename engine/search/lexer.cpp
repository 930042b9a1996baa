#include "engine/search/lexer.h"

#include <array>
#include <cstring>

namespace zelmar {
namespace {

constexpr std::array<int8_t, 256> MakeLowerCaseShift() {
  std::array<int8_t, 256> t{};
  for (int c = 0x80; c <= 0x8F; ++c) t[c] = 32;    // А-П -> а-п
  for (int c = 0x90; c <= 0x9F; ++c) t[c] = 80;    // Р-Я -> р-я
  for (int c = 0xA0; c <= 0xAF; ++c) t[c] = -32;   // а-п
  for (int c = 0xE0; c <= 0xEF; ++c) t[c] = -80;   // р-я
  return t;
}
constexpr std::array<int8_t, 256> kShift = MakeLowerCaseShift();

bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLatin(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsPunctuation(int c) { return c > ' ' && c < 0x7F && !IsDigit(c) && !IsLatin(c); }
bool IsLetter(int c) { return c >= 0 && kShift[c] != 0; }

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

bool IsAbbreviation(std::string_view w) {
  for (std::string_view a : kAbbreviations) {
    if (a == w) return true;
  }
  return false;
}

}  // namespace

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
  const size_t nul = text.find('\0');
  text_ = nul == std::string_view::npos ? text : text.substr(0, nul);
  offset_ = 0;
  lineStart_ = 0;
  lines_ = 0;
  current_ = -1;
  state_ = kTokenStart;
  tokenStart_ = tokenEnd_ = 0;
  word_[0] = 0;
  wordLength_ = capitals_ = hyphenPosition_ = 0;
  wordTooLong_ = false;
  character_ = 0;
  numberWide_ = 0;
  number_ = 0;
}

void Lexer::Advance() {
  if (current_ < 0 && offset_ >= text_.size()) return;  // the end is read once
  if (current_ == '\n') {
    lineStart_ = offset_ + 1;
    ++lines_;
  }
  ++offset_;
  current_ = offset_ < text_.size() ? static_cast<uint8_t>(text_[offset_]) : -1;
}

int Lexer::SkipSpace() {
  const int linesBefore = lines_;
  while (IsSpace(current_)) Advance();
  return lines_ - linesBefore;
}

void Lexer::AppendToWord(uint8_t c) {
  if (wordLength_ < kMaxWordLength) {
    word_[wordLength_++] = static_cast<char>(c);
  } else {
    wordTooLong_ = true;
  }
}

void Lexer::ReadWord() {
  wordLength_ = capitals_ = hyphenPosition_ = 0;
  wordTooLong_ = false;
  for (;;) {
    while (IsLetter(current_)) {
      const int shift = kShift[current_];
      if (shift > 0) ++capitals_;
      AppendToWord(static_cast<uint8_t>(shift > 0 ? current_ + shift : current_));
      Advance();
      tokenEnd_ = offset_;
    }
    if (current_ != '-') break;
    Advance();  // the hyphen is consumed in every case
    if (IsLetter(current_)) {
      hyphenPosition_ = wordLength_;
      AppendToWord('-');
      continue;
    }
    if (IsSpace(current_)) {
      const int crossed = SkipSpace();
      if (crossed == 1 && IsLetter(current_)) {
        hyphenPosition_ = wordLength_;
        continue;
      }
    }
    break;
  }
  word_[wordLength_] = 0;
}

int Lexer::NextToken() {
  if (state_ == kTokenStart) {
    offset_ = 0;
    lineStart_ = 0;
    current_ = text_.empty() ? -1 : static_cast<uint8_t>(text_[0]);
  }
  wordTooLong_ = false;
  for (;;) {
    tokenStart_ = offset_;
    tokenEnd_ = offset_;
    const int c = current_;
    if (verseMarker_ != 0 && c == verseMarker_) {
      Advance();
      tokenEnd_ = offset_;
      return state_ = kTokenVerseMark;
    }
    if (IsLetter(c)) {
      ReadWord();
      if (current_ == '.' && IsAbbreviation(word_view())) continue;  // the '.' comes next
      return state_ = kTokenWord;
    }
    if (IsSpace(c)) {
      SkipSpace();
      tokenEnd_ = offset_;
      return state_ = kTokenSpace;
    }
    if (IsLatin(c)) {
      wordLength_ = 0;
      while (IsLatin(current_)) {
        if (wordLength_ < kMaxWordLength) word_[wordLength_++] = static_cast<char>(current_);
        Advance();
      }
      word_[wordLength_] = 0;
      tokenEnd_ = offset_;
      return state_ = kTokenLatin;
    }
    if (IsPunctuation(c)) {
      character_ = c;
      Advance();
      tokenEnd_ = offset_;
      return state_ = kTokenPunctuation;
    }
    if (IsDigit(c)) {
      numberWide_ = 0;
      uint32_t wrapped = 0;
      while (IsDigit(current_)) {
        wrapped = wrapped * 10u + static_cast<uint32_t>(current_ - '0');
        numberWide_ = numberWide_ * 10 + (current_ - '0');
        if (numberWide_ > kNumberSaturation) numberWide_ = kNumberSaturation;
        Advance();
      }
      number_ = static_cast<int32_t>(wrapped);
      tokenEnd_ = offset_;
      return state_ = kTokenNumber;
    }
    if (c < 0) {
      return state_ = kTokenEnd;
    }
    Advance();  // a byte of no class: skipped
  }
}

}  // namespace zelmar
