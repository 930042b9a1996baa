#include "engine/search/chapter_scanner.h"

namespace zelmar {

bool IsVerseLetterDos(uint8_t c) {
  return (c >= 0xA0 && c <= 0xAF && c != 0xA9) || (c >= 0xE0 && c <= 0xEE);
}

// Chapter text marks its verses with '#'.
ChapterScanner::ChapterScanner(std::string_view text) : lexer_(text, kVerseMarker) {}

bool ChapterScanner::Next(ChapterToken* t) {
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
