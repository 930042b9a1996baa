#include "engine/text/verse_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/text/bible.h"
#include "engine/text/database_file.h"
#include "engine/text/little_endian.h"
#include "engine/text/verse_offsets_format.h"
#include "engine/text/wait_cursor.h"

namespace zelmar {

std::string chapterBuffer;
std::string verseBuffer;
CodedFile* textFile = nullptr;
std::FILE* verseOffsetFile = nullptr;

namespace {

// True when the line at offset begins a chapter ("$" and its number).
bool ChapterStartsAt(CodedFile* file, std::uint64_t offset) {
  char line[kMaxChapterLineLength + 1];
  if (offset > UINT32_MAX || !SeekCodedFile(file, static_cast<std::uint32_t>(offset)) ||
      DecodeString(line, kMaxChapterLineLength, file) == nullptr) {
    return false;
  }
  return line[0] == kHiddenMark && line[1] >= '0' && line[1] <= '9';
}

// The chapter table (text.d0, opened first) lays the chapters out one after
// another from the end of the code tree; text.d2 must hold exactly them. When
// they disagree, the file at fault is named: text.d0 when its chapters do not
// follow one another or the bytes after its last chapter begin another one,
// else text.d2 (cut short, bytes after the last chapter, or a tree of another size).
bool MatchesChapterTable(CodedFile* file, std::int64_t length) {
  if (chapterTable.empty()) return true;
  for (std::size_t i = 1; i < chapterTable.size(); ++i) {
    const BibleChapter& before = chapterTable[i - 1];
    if (before.textLength == 0 ||
        chapterTable[i].textOffset != std::uint64_t{before.textOffset} + before.textLength) {
      BlameDatabaseFile("text.d0");
      return false;
    }
  }
  const std::uint64_t start = chapterTable.front().textOffset;
  const std::uint64_t end = std::uint64_t{chapterTable.back().textOffset} + chapterTable.back().textLength;
  if (start != static_cast<std::uint64_t>(CodedFileOffset(file)) || end > static_cast<std::uint64_t>(length)) {
    return false;
  }
  if (end < static_cast<std::uint64_t>(length) && ChapterStartsAt(file, end)) BlameDatabaseFile("text.d0");
  return end == static_cast<std::uint64_t>(length);
}

}  // namespace

bool OpenTextFile(const char* path) {
  CloseTextFile();
  CodedFile* file = OpenCodedFile(path);
  if (file == nullptr) return false;
  if (!MatchesChapterTable(file, CodedFileLength(file))) {
    CloseCodedFile(file);
    errno = 0;
    return false;
  }
  textFile = file;
  return true;
}

void CloseTextFile() {
  CloseCodedFile(textFile);
  textFile = nullptr;
}

bool OpenVerseOffsetFile(const char* path) {
  CloseVerseOffsetFile();
  // A verse number times 64 is a 32-bit word position: fewer than 2^26 verses.
  verseOffsetFile = OpenDatabaseFile(path, std::uint64_t{kVerseRecordSize} << 26);
  return verseOffsetFile != nullptr;
}

bool VerseOffsetsMatchChapters() {
  if (verseOffsetFile == nullptr) return false;
  const std::size_t size = static_cast<std::size_t>(totalVerses) * kVerseRecordSize;
  std::string bytes(size + 1, '\0');
  if (std::fseek(verseOffsetFile, 0, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), verseOffsetFile) != size) {
    return false;  // short, or longer than one record per verse
  }
  // A chapter's verses follow one another: each begins where the one before it
  // ends, and the last ends with the chapter.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t c = 0; c < chapterTable.size(); ++c) {
    const BibleChapter& chapter = chapterTable[c];
    const std::uint64_t chapterEnd = std::uint64_t{chapter.textOffset} + chapter.textLength;
    const int verses = ChapterVerseCount(chapter);
    std::uint64_t at = 0;
    for (int k = 0; k < verses; ++k) {
      const std::size_t n = static_cast<std::size_t>(chapterStart[c]) + static_cast<std::size_t>(k);
      const std::uint64_t offset = GetU32(p + n * kVerseRecordSize);
      const std::uint64_t length = GetU16(p + n * kVerseRecordSize + 4);
      if (k == 0 ? offset <= chapter.textOffset : offset != at) return false;
      at = offset + length;
      if (length == 0 || at > chapterEnd) return false;
    }
    if (at != chapterEnd) return false;
  }
  return true;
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
  // Without text.d1 the verse is the k-th verse line of its chapter (k its position
  // from 1), which holds for lettered verses and any numbering of the chapter.
  int counter = 0;
  int wanted = IndexInParent() + 1;
  if (verseOffsetFile != nullptr) {
    VerseOffset entry;
    if (!ReadVerseOffset(verseOffsetFile, verseNumber, &entry)) return verseBuffer.c_str();
    start = entry.verseOffset;
    length = entry.verseLength;
    length = start >= chapterEnd ? 0 : std::min(length, chapterEnd - start);
    counter = numberInChapter - 1;
    wanted = numberInChapter;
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
    if (counter < wanted) continue;
    if (counter > wanted) break;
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
