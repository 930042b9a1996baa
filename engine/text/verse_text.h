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

namespace zelmar {

inline constexpr char kVerseMark = '#';
inline constexpr char kHiddenMark = '$';
inline constexpr char kWordMark = '%';
inline constexpr int kMaxLineLength = 80;
// A chapter's text is decoded from at most this many coded bytes.
inline constexpr int kMaxChapterCodedBytes = 15000;
// Lines of a chapter are decoded with room for this many characters.
inline constexpr int kMaxChapterLineLength = 1000;

// The raw text of the chapter decoded last (TChapter::Text): its lines joined with
// single blanks, markup in place. It grows to whatever the chapter holds, so a
// caller that edits it in place (chapter preparation) may also grow it.
extern std::string chapterBuffer;
// The text of the verse asked for last (TVerse::Text).
extern std::string verseBuffer;

// The open text files (OpenDatabase opens them, CloseDatabase closes them).
extern CodedFile* textFile;          // text.d2
extern std::FILE* verseOffsetFile;   // text.d1, or null: verse texts are then found
                                     // by counting verse lines from the chapter start
bool OpenTextFile(const char* path);
void CloseTextFile();
bool OpenVerseOffsetFile(const char* path);
// True when the open text.d1 holds one record per verse of the chapter table, the
// verses of each chapter one after another within it. OpenDatabase checks this
// once the chapter table is loaded and reads verse texts from the chapter start
// when it fails, as when text.d1 is missing.
bool VerseOffsetsMatchChapters();
void CloseVerseOffsetFile();

}  // namespace zelmar
