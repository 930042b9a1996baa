#include "engine/text/verse_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/text/bible.h"
#include "engine/text/verse_offsets_format.h"
#include "engine/text/wait_cursor.h"

namespace zelmar {

std::string chapterBuffer;
std::string verseBuffer;
CodedFile* textFile = nullptr;
std::FILE* verseOffsetFile = nullptr;

bool OpenTextFile(const char* path) {
  CloseTextFile();
  // The chapter table comes first: a text.d2 that ends before the lines of some
  // chapter was cut short, and is refused rather than read as a shorter chapter.
  std::uint64_t textEnd = 0;
  for (const BibleChapter& c : chapterTable) {
    textEnd = std::max<std::uint64_t>(textEnd, std::uint64_t{c.textOffset} + c.textLength);
  }
  if (textEnd > 0) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    const bool whole = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) >= static_cast<long>(textEnd);
    std::fclose(file);
    if (!whole) {
      errno = 0;
      return false;
    }
  }
  textFile = OpenCodedFile(path);
  return textFile != nullptr;
}

void CloseTextFile() {
  CloseCodedFile(textFile);
  textFile = nullptr;
}

bool OpenVerseOffsetFile(const char* path) {
  CloseVerseOffsetFile();
  verseOffsetFile = std::fopen(path, "rb");
  return verseOffsetFile != nullptr;
}

void CloseVerseOffsetFile() {
  if (verseOffsetFile != nullptr) std::fclose(verseOffsetFile);
  verseOffsetFile = nullptr;
}

const char* TChapter::Text() const {
  chapterBuffer.clear();
  if (!IsValid() || textFile == nullptr) return chapterBuffer.c_str();
  WaitCursor wait;
  const BibleChapter& record = chapterTable[chapterIndex];
  if (!SeekCodedFile(textFile, record.textOffset)) return chapterBuffer.c_str();
  const long start = record.textOffset;
  const long limit = std::min<long>(record.textLength, kMaxChapterCodedBytes);
  char line[kMaxChapterLineLength + 1];
  for (;;) {
    const long offset = CodedFileOffset(textFile);
    if (offset < 0) break;
    if (offset - start >= limit) break;
    if (DecodeString(line, kMaxChapterLineLength, textFile) == nullptr) {
      chapterBuffer.clear();
      break;
    }
    chapterBuffer += line;
    if (chapterBuffer.empty() || chapterBuffer.back() != ' ') chapterBuffer += ' ';
  }
  return chapterBuffer.c_str();
}

const char* TVerse::Text() const {
  verseBuffer.clear();
  if (!IsValid() || textFile == nullptr || !chapter.IsValid()) return verseBuffer.c_str();
  WaitCursor wait;
  const BibleChapter& record = chapterTable[chapter.chapterIndex];
  const std::uint64_t chapterEnd = static_cast<std::uint64_t>(record.textOffset) + record.textLength;
  std::uint64_t start = record.textOffset;
  std::uint64_t length = record.textLength;
  int counter = 0;
  if (verseOffsetFile != nullptr) {
    VerseOffset entry;
    if (!ReadVerseOffset(verseOffsetFile, verseNumber, &entry)) return verseBuffer.c_str();
    start = entry.verseOffset;
    length = entry.verseLength;
    length = start >= chapterEnd ? 0 : std::min(length, chapterEnd - start);
    counter = numberInChapter - 1;
  }
  if (!SeekCodedFile(textFile, static_cast<std::uint32_t>(start))) return verseBuffer.c_str();

  char line[kMaxLineLength + 1];
  for (;;) {
    const long offset = CodedFileOffset(textFile);
    if (offset < 0 || static_cast<std::uint64_t>(offset) - start >= length) break;
    if (DecodeString(line, kMaxLineLength, textFile) == nullptr) {
      verseBuffer.clear();
      return verseBuffer.c_str();
    }
    const char* text = line;
    if (*text == kVerseMark) {
      ++counter;
      ++text;
    } else if (*text == kHiddenMark) {
      ++text;
    }
    if (counter < numberInChapter) continue;
    if (counter > numberInChapter) break;
    for (; *text != '\0'; ++text) {
      if (*text != kWordMark) verseBuffer += *text;
    }
    verseBuffer += ' ';
  }
  // Drop the label: the text then begins with the blank after it.
  verseBuffer.erase(0, std::min(verseBuffer.find(' '), verseBuffer.size()));
  return verseBuffer.c_str();
}

}  // namespace zelmar
