#pragma once
// Walks the raw text of a chapter (its lines joined by blanks, markup in place) with
// the lexer and tells what each token is: markup, a verse label, or a word with its
// number in the verse. The chapter preparation and the builder's word numbering both
// walk chapters with it, so a word position means the same thing to both.
//
// Markup of the raw text:
//   '#' + label   a verse begins; the label is its number in the chapter (digits) or,
//                 for a lettered verse, one verse letter
//   '$' + number  a hidden mark: neither the '$' nor the number are shown
//   '%' + word    a marked word
// Words are counted from 1 in each verse; a letter label counts as word 1, so the
// first real word of a lettered verse is word 2. Only Cyrillic words count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/search/lexer.h"

namespace zelmar {

// True for the 30 letters that label lettered verses, in code page 866
// (а..п without й, р..ю; no ё and no я).
inline bool IsVerseLetterDos(uint8_t c) {
  return (c >= 0xA0 && c <= 0xAF && c != 0xA9) || (c >= 0xE0 && c <= 0xEE);
}

enum class ChapterTokenKind {
  kVerseMark,     // the '#' before a label
  kVerseLabel,    // a verse's number or letter right after '#': a verse begins
  kHiddenMark,    // '$'
  kHiddenNumber,  // the number right after '$'
  kWordMark,      // '%'
  kWord,          // a Cyrillic word of the text
  kOther,         // white space, other punctuation, Latin, other numbers
};

struct ChapterToken {
  ChapterTokenKind kind = ChapterTokenKind::kOther;
  size_t start = 0;   // offset in the raw text
  size_t length = 0;
  // Index in the chapter of the verse this token belongs to (0 for the first verse);
  // -1 before the first verse label.
  int verse = -1;
  // For kWord and kVerseLabel of a lettered verse: the word's number in its verse,
  // counted from 1, not limited to 63.
  int word = 0;
  // For kWord: the token before it was the '%' mark.
  bool marked = false;
};

class ChapterScanner {
 public:
  // The text must outlive the scanner.
  explicit ChapterScanner(std::string_view text);
  explicit ChapterScanner(std::string&&) = delete;

  // The next token, false at the end of the text. Inline, as the lexer's reading
  // of a token: the callers walk whole chapters a token at a time.
  bool Next(ChapterToken* token);

  // The lexer's view of the current token (the word in lower case, its capitals).
  const Lexer& lexer() const { return lexer_; }

 private:
  Lexer lexer_;
  int previousState_ = kTokenStart;
  int previousCharacter_ = 0;
  int verses_ = 0;  // verses begun so far
  int words_ = 0;   // words counted in the current verse
};

[[gnu::always_inline]] inline bool ChapterScanner::Next(ChapterToken* t) {
  const int state = lexer_.NextToken();
  if (state == kTokenEnd) return false;
  const bool afterMark = previousState_ == kTokenVerseMark;
  const bool afterPunctuation = previousState_ == kTokenPunctuation;
  t->kind = ChapterTokenKind::kOther;
  t->start = lexer_.token_start();
  t->length = lexer_.token_length();
  t->word = 0;
  t->marked = false;

  switch (state) {
    case kTokenVerseMark:
      t->kind = ChapterTokenKind::kVerseMark;
      break;
    case kTokenNumber:
      if (afterPunctuation && previousCharacter_ == '$') {
        t->kind = ChapterTokenKind::kHiddenNumber;
      } else if (afterMark) {
        t->kind = ChapterTokenKind::kVerseLabel;
        ++verses_;
        words_ = 0;
      }
      break;
    case kTokenWord:
      ++words_;
      if (afterMark && lexer_.word_length() == 1 &&
          IsVerseLetterDos(static_cast<uint8_t>(lexer_.word()[0]))) {
        t->kind = ChapterTokenKind::kVerseLabel;
        ++verses_;
        words_ = 1;
      } else {
        t->kind = ChapterTokenKind::kWord;
        t->marked = afterPunctuation && previousCharacter_ == '%';
      }
      t->word = words_;
      break;
    case kTokenPunctuation:
      if (lexer_.character() == '$') t->kind = ChapterTokenKind::kHiddenMark;
      if (lexer_.character() == '%') t->kind = ChapterTokenKind::kWordMark;
      break;
    default:
      break;
  }
  t->verse = verses_ - 1;
  previousState_ = state;
  previousCharacter_ = state == kTokenPunctuation ? lexer_.character() : 0;
  return true;
}

}  // namespace zelmar
