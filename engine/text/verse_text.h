#pragma once
// Chapter and verse texts from the coded text (text.d2), by the chapter records of
// text.d0 and the verse offsets of text.d1. Everything is code page 866.
//
// Markup of the text's lines (each at most 80 characters):
//   '#'  first character of the line that begins a verse, followed at once by the
//        verse's label: its number (digits) or, in a lettered run, its letter
//   '$'  first character of a line, followed by a number: a hidden mark (the
//        chapter's first line is "$" and the chapter number)
//   '%'  right before a word: a marked word (words added by the translators)
// The first verse line of a chapter is never its first line.
#include <cstdio>
#include <string>

#include "engine/text/coded_file.h"
#include "engine/text/text_store.h"

namespace zelmar {

inline constexpr char kVerseMark = '#';
inline constexpr char kHiddenMark = '$';
inline constexpr char kWordMark = '%';
inline constexpr int kMaxLineLength = 80;
// A chapter's text is decoded from at most this many coded bytes.
inline constexpr int kMaxChapterCodedBytes = 15000;
// Lines of a chapter are decoded with room for this many characters.
inline constexpr int kMaxChapterLineLength = 1000;

// The default store's buffers (TextStore::chapter_buffer, verse_buffer): the raw
// text of the chapter decoded last, which chapter preparation replaces by the text
// it prepared, and the text of the verse asked for last.
std::string& ChapterBuffer();
std::string& VerseBuffer();

// The default store's files and their loaders (text_store.h). OpenDatabase checks
// FitOfVerseOffsets() once the chapter table is loaded and reads verse texts from
// the chapter start when text.d1 is unusable, as when it is missing.
bool OpenTextFile(const char* path);
void CloseTextFile();
bool OpenVerseOffsetFile(const char* path);
VerseOffsetsFit FitOfVerseOffsets();
void CloseVerseOffsetFile();

// The default store's text fault (TextStore::text_fault) and its clearing.
const char* TextFault();
void ClearTextFault();

}  // namespace zelmar
