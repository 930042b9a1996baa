#pragma once
// Writes the text store: text.d2 (the coded lines), text.d0 (the chapter records)
// and text.d1 (the verse offsets), from chapters already laid out in lines. The
// builder lays out the real text; tests lay out small fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/status.h"

namespace zelmar {

struct StoredVerse {
  std::vector<std::string> lines;  // code page 866; the first is "#" + label + text
};

struct StoredChapter {
  std::string name;   // for messages ("Быт 1, 01-genesis.usfm:8"); may be empty
  int bookIndex = 0;  // 0 .. 76
  int firstVerse = 1;
  int lastVerse = 0;
  int letteredAfter = 0;
  int letteredCount = 0;
  std::vector<std::string> leadLines;  // the lines before the first verse ("$" + number)
  std::vector<StoredVerse> verses;     // in reading order
};

struct TextStoreImage {
  std::string chapterTable;  // text.d0
  std::string verseOffsets;  // text.d1
  std::string codedText;     // text.d2
  std::uint64_t textBytes = 0;        // characters of all lines, terminators left out
  std::uint32_t longestChapter = 0;   // coded bytes of the longest chapter
  std::uint32_t longestVerse = 0;     // coded bytes of the longest verse
};

// Codes the chapters. Refuses them (an invalid argument, with the reason) when the
// readers could not read them back whole: a line of more than 80 characters, a chapter of more than
// 15000 coded bytes, a verse of more than 65535, a verse number above 255, a verse
// count that the chapter's numbers do not give, a text of 4 GiB or more.
Status EncodeTextStore(const std::vector<StoredChapter>& chapters, TextStoreImage* image);

// Writes the three files into directory (which must exist); the status of the
// first write that failed (ReplaceFile's, naming the file).
Status WriteTextStore(const std::string& directory, const TextStoreImage& image);

}  // namespace zelmar
