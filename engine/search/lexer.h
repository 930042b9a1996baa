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
  void Advance();
  // Skips white space; returns the number of line feeds crossed.
  int SkipSpace();
  void ReadWord();
  void AppendToWord(uint8_t c);

  std::string_view text_;
  size_t offset_ = 0;     // offset of the current character
  size_t lineStart_ = 0;  // offset of the first character of the current line
  int current_ = -1;      // current character, -1 at the end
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

}  // namespace zelmar
