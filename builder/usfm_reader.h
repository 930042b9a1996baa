#pragma once
// Reads one USFM book file into chapters and verses of text spans (UTF-8), keeping
// the source line of every piece for error messages.
//
// What it takes from the markup:
//   \id CODE ...           the book's code (GEN, EXO, ...; MAN for the Prayer of Manasseh)
//   \c N                   a chapter
//   \v N                   a verse; a \va N\va* right after it renumbers the verse,
//                          a \va N\va* elsewhere starts a verse of its own
//   \ip                    a paragraph of the introduction before the first chapter
//   \f ... \f*             a footnote: dropped whole
//   \add ... \add*         words added by the translators: spans marked as added
//                          (also nested, \+add)
//   \ide \rem \h \toc \mt \is \s ...  titles and notes: dropped with the rest of the line
//   any other marker       dropped; its text stays (\p, \m, \wj, \em, ...)
#include <string>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::builder {

struct UsfmSpan {
  std::string text;  // UTF-8, as in the file
  bool added = false;
  int line = 0;
};

struct UsfmVerse {
  int number = 0;
  int line = 0;
  std::vector<UsfmSpan> spans;
};

struct UsfmChapter {
  int number = 0;
  int line = 0;
  std::vector<UsfmSpan> heading;  // text before the first verse (a psalm's title)
  std::vector<UsfmVerse> verses;
};

struct UsfmParagraph {
  int line = 0;
  std::vector<UsfmSpan> spans;
};

struct UsfmBook {
  std::string file;  // the file's name, for messages
  std::string id;    // the code of the \id line
  std::vector<UsfmParagraph> introduction;
  std::vector<UsfmChapter> chapters;
};

// Parses USFM text; an invalid argument "file:line: reason" on markup it cannot
// place (a bad number, text before the first chapter outside \ip, a stray
// backslash, an open footnote).
Status ParseUsfm(const std::string& text, const std::string& fileName, UsfmBook* book);
// Reads and parses a file (ReadInputFile's status when it cannot be read).
Status ReadUsfmFile(const std::string& path, UsfmBook* book);

}  // namespace zelmar::builder
