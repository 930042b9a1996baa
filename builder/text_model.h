#pragma once
// The built text in memory, as the text stage lays it out before it codes it into
// text.d0 .. text.d2: books, chapters and verses with their labels, plain texts and
// the very lines that text.d2 stores. Code page 866. The later stages do not read
// it: the morphology stage reads the words back from the files written
// (text_words.h), as the engine will.
#include <cstdint>
#include <string>
#include <vector>

namespace zelmar::builder {

struct BuiltVerse {
  int number = 0;             // the verse number shown (a lettered verse: the number it follows)
  unsigned char letter = 0;   // 0, or the verse letter in code page 866
  std::string label;          // digits, or the letter
  std::string text;           // one line of words, with the '%' marks, no label
  std::vector<std::string> lines;  // "#label ..." and its continuation lines, each <= 80
  std::string source;         // "file:line" of the verse in the USFM text
};

struct BuiltChapter {
  int bookIndex = 0;  // 0 .. 76
  int number = 0;     // as shown (0 for Sirach's prologue)
  int firstVerse = 1;
  int lastVerse = 0;
  int letteredAfter = 0;
  int letteredCount = 0;
  std::vector<std::string> leadLines;  // "$" + number
  std::vector<BuiltVerse> verses;
};

struct BuiltText {
  std::vector<BuiltChapter> chapters;  // in the order of the chapter table
  int books = 0;
};

}  // namespace zelmar::builder
