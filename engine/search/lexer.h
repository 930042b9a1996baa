#pragma once
// The lexer shared by the query parser, the chapter preparation and the builder's
// word numbering: all three must cut and count words identically, so they all run
// this one tokenizer over code page 866 bytes.
//
// Tokens, in the order in which the lexer tests the current character:
//   verse marker   (the marker byte the lexer is given: '#' for chapter text, none
//                  for a query)
//   Cyrillic word  (А-Я, а-я of code page 866; ё/Ё and Latin letters are not letters)
//   white space    (space, \t, \n, \v, \f, \r; a whole run is one token)
//   Latin run      (A-Z, a-z)
//   punctuation    (one printable ASCII character that is neither letter nor digit)
//   number         (a run of digits)
//   end of text
// Every other byte (control characters, non-letters above 127) is skipped.
//
// A word is kept in lower case, at most kMaxWordLength characters; the number of
// capitals typed in it is counted. A hyphen between two letters joins a compound
// into one word; a hyphen followed by white space that crosses exactly one line
// feed before a letter joins a word broken at a line end (without the hyphen).
// A word from the abbreviation list followed by '.' is dropped, so that the '.'
// becomes the next token.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text/yo_folding.h"

namespace zelmar {

// Lexer states; the values are those the token kinds have always had.
enum LexerToken : int {
  kTokenEnd = 0,
  kTokenVerseMark = 1,
  kTokenLatin = 2,
  kTokenWord = 3,
  kTokenNumber = 4,
  kTokenPunctuation = 5,
  kTokenSpace = 6,
  kTokenStart = 8,  // before the first token
};

inline constexpr int kMaxWordLength = 49;
inline constexpr int kVerseMarker = '#';  // of chapter text
inline constexpr int kNoVerseMarker = 0;

// Per byte of code page 866: the value that makes a letter lower case. Positive
// for capitals (+32 for А-П, +80 for Р-Я), negative for small letters (-32 for
// а-п, -80 for р-я), 0 for everything that is not a Cyrillic letter.
extern const int8_t kLowerCaseShift[256];

inline bool IsCyrillicLetter(uint8_t c) { return kLowerCaseShift[c] != 0; }
inline bool IsCyrillicCapital(uint8_t c) { return kLowerCaseShift[c] > 0; }
inline uint8_t ToLowerCyrillic(uint8_t c) {
  return kLowerCaseShift[c] > 0 ? static_cast<uint8_t>(c + kLowerCaseShift[c]) : c;
}

namespace lexer_detail {

// What a byte begins (the classes do not overlap), and for a letter its lower case
// (bits 0-7) and whether it is a capital (bit 8), 0 for every other byte.
enum ByteClass : uint8_t { kOtherByte, kLetterByte, kSpaceByte, kLatinByte, kPunctuationByte, kDigitByte };

constexpr bool IsCapitalByte(int c) { return c >= 0x80 && c <= 0x9F; }  // А-П, Р-Я
constexpr bool IsSmallLetterByte(int c) { return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }
constexpr bool IsSpaceByte(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigitByte(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsLatinByte(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = IsCapitalByte(c) || IsSmallLetterByte(c)                ? kLetterByte
           : IsSpaceByte(c)                                        ? kSpaceByte
           : IsLatinByte(c)                                        ? kLatinByte
           : c > ' ' && c < 0x7F && !IsDigitByte(c)                ? kPunctuationByte
           : IsDigitByte(c)                                        ? kDigitByte
                                                                   : kOtherByte;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

constexpr std::array<uint16_t, 256> MakeLetters() {
  std::array<uint16_t, 256> t{};
  for (int c = 0x80; c <= 0x8F; ++c) t[c] = static_cast<uint16_t>(0x100 | (c + 32));  // А-П -> а-п
  for (int c = 0x90; c <= 0x9F; ++c) t[c] = static_cast<uint16_t>(0x100 | (c + 80));  // Р-Я -> р-я
  for (int c = 0; c < 256; ++c) {
    if (IsSmallLetterByte(c)) t[c] = static_cast<uint16_t>(c);
  }
  return t;
}
inline constexpr std::array<uint16_t, 256> kLetters = MakeLetters();

}  // namespace lexer_detail


// One lexer state over one text. The text is read up to its end or to the first
// NUL byte, whichever comes first. Offsets are byte offsets into that text.
class Lexer {
 public:
  // No text, no verse marker.
  Lexer();
  // The lexer keeps a view of text: the text must outlive its use. verseMarker: 0
  // (kNoVerseMarker) for none, else the byte read as the verse marker.
  Lexer(std::string_view text, int verseMarker);
  Lexer(std::string&&, int) = delete;

  // Starts over on text (state kTokenStart, counters reset).
  void Start(std::string_view text);
  void Start(std::string&&) = delete;
  // 0 for none, else the byte that is read as the verse marker.
  void SetVerseMarker(int marker) { verseMarker_ = marker; }
  int verse_marker() const { return verseMarker_; }

  // Reads the next token and returns its state.
  int NextToken();

  int state() const { return state_; }
  // Start offset and length of the current token in the text. A word spans its
  // first to its last letter (a hyphen and white space it crossed are inside it);
  // a dropped abbreviation is not part of the '.' token that follows it.
  size_t token_start() const { return tokenStart_; }
  size_t token_length() const { return tokenEnd_ - tokenStart_; }
  size_t token_end() const { return tokenEnd_; }

  // Word or Latin run: NUL-terminated, lower case (words), at most kMaxWordLength.
  const char* word() const { return word_; }
  std::string_view word_view() const { return {word_, static_cast<size_t>(wordLength_)}; }
  int word_length() const { return wordLength_; }
  // Capitals typed in the current word.
  int capitals() const { return capitals_; }
  // Index in word() of the compound's hyphen, or of the join of a word broken at a
  // line end; 0 when there is none.
  int hyphen_position() const { return hyphenPosition_; }
  // True when the current word had more than kMaxWordLength characters (the parser
  // reports it as error 3); the word buffer keeps the first kMaxWordLength.
  bool word_too_long() const { return wordTooLong_; }
  // Punctuation: the character.
  int character() const { return character_; }
  // Number: the digit run's value as a signed 32-bit number (it wraps like one).
  int32_t number() const { return number_; }
  // The same value without wrapping, saturated at kNumberSaturation.
  int64_t number_wide() const { return numberWide_; }
  static constexpr int64_t kNumberSaturation = int64_t{1} << 40;

  // Index within its line of the current (not yet tokenised) character, that is of
  // the character just after the current token; used as the error position.
  int position() const { return static_cast<int>(offset_ - lineStart_); }
  // Line feeds crossed so far.
  int lines() const { return lines_; }

 private:
  // From offset at: past the white space there (counting its line feeds), past
  // the letters there (into the word), past the hyphens that join more letters to
  // the word; each gives the offset where it stopped.
  size_t SkipSpace(size_t at);
  size_t ReadLetters(size_t at);
  size_t ReadJoins(size_t at);
  // The tokens NextToken leaves to it at offset at: the verse marker, Latin runs
  // and numbers; kTokenStart when the byte there is skipped.
  int ReadRareToken(size_t at);
  void AppendToWord(uint8_t c);
  // True for the words of the abbreviation list.
  static bool IsAbbreviation(std::string_view word);

  std::string_view text_;
  size_t offset_ = 0;     // offset of the current character
  size_t lineStart_ = 0;  // offset of the first character of the current line
  int lines_ = 0;
  int verseMarker_ = 0;

  int state_ = kTokenStart;
  size_t tokenStart_ = 0;
  size_t tokenEnd_ = 0;

  char word_[kMaxWordLength + 1] = {};
  int wordLength_ = 0;
  int capitals_ = 0;
  int hyphenPosition_ = 0;
  bool wordTooLong_ = false;
  int character_ = 0;
  int32_t number_ = 0;
  int64_t numberWide_ = 0;
};

// Inline, with the reading of letters and blanks: the chapter scanner and the
// builder take a token at a time from whole chapters.
inline size_t Lexer::SkipSpace(size_t at) {
  const auto* const data = reinterpret_cast<const uint8_t*>(text_.data());
  const size_t size = text_.size();
  for (; at < size && lexer_detail::kByteClasses[data[at]] == lexer_detail::kSpaceByte; ++at) {
    if (data[at] == '\n') {
      lineStart_ = at + 1;
      ++lines_;
    }
  }
  return at;
}

inline size_t Lexer::ReadLetters(size_t at) {
  const uint8_t* const p = reinterpret_cast<const uint8_t*>(text_.data()) + at;
  char* const out = word_ + wordLength_;
  const size_t left = text_.size() - at;
  const auto room = static_cast<size_t>(kMaxWordLength - wordLength_);
  const size_t most = left < room ? left : room;
  int capitals = capitals_;
  size_t k = 0;
  for (; k < most; ++k) {
    const unsigned letter = lexer_detail::kLetters[p[k]];
    if (letter == 0) break;
    capitals += static_cast<int>(letter >> 8);
    out[k] = static_cast<char>(letter);
  }
  wordLength_ += static_cast<int>(k);
  if (k == room) {
    for (; k < left && lexer_detail::kLetters[p[k]] != 0; ++k) {
      capitals += lexer_detail::kLetters[p[k]] >> 8;
      wordTooLong_ = true;
    }
  }
  capitals_ = capitals;
  return at + k;
}

[[gnu::always_inline]] inline int Lexer::NextToken() {
  using namespace lexer_detail;
  if (state_ == kTokenStart) {
    offset_ = 0;
    lineStart_ = 0;
  }
  wordTooLong_ = false;
  const auto* const data = reinterpret_cast<const uint8_t*>(text_.data());
  const size_t size = text_.size();
  for (;;) {
    size_t at = offset_;
    tokenStart_ = at;
    tokenEnd_ = at;
    if (at == size) return state_ = kTokenEnd;
    const uint8_t c = data[at];
    // The text has no 0 byte: without a marker, no byte is taken for one.
    if (c != verseMarker_) {
      const uint8_t kind = kByteClasses[c];
      if (kind == kLetterByte) {
        wordLength_ = capitals_ = hyphenPosition_ = 0;
        at = ReadLetters(at);
        tokenEnd_ = at;
        // Letters are no line feeds; a hyphen may join more of them.
        if (at < size && data[at] == '-') at = ReadJoins(at);
        offset_ = at;
        word_[wordLength_] = 0;
        if (at < size && data[at] == '.' && IsAbbreviation(word_view())) continue;  // the '.' comes next
        return state_ = kTokenWord;
      }
      if (kind == kSpaceByte) {
        offset_ = tokenEnd_ = SkipSpace(at);
        return state_ = kTokenSpace;
      }
      if (kind == kPunctuationByte) {
        character_ = c;
        offset_ = tokenEnd_ = at + 1;
        return state_ = kTokenPunctuation;
      }
    }
    const int state = ReadRareToken(at);
    if (state != kTokenStart) return state_ = state;
  }
}

}  // namespace zelmar
