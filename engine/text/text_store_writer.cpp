/*
 * Turns laid-out chapters into the bytes of the three text files and writes them to a directory.
 * EncodeTextStore codes the lines of all chapters as one sequence, then walks the chapters again
 * in the same order, with a running line number that finds each verse and chapter in the coded
 * bytes. It checks the limits on the way, so that only an image within them reaches the caller.
 * WriteTextStore then puts the finished image on disk without looking into it.
 */
#include "engine/text/text_store_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/base/atomic_file.h"
#include "engine/text/chapter_table_format.h"
#include "engine/text/coded_file_writer.h"
#include "engine/text/verse_offsets_format.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

// A chapter the files cannot hold is a fault of the text given.
Status Fail(std::string text) { return Status::InvalidArgument(std::move(text)); }

bool FitsByte(int v) { return v >= 0 && v <= 255; }


}  // namespace

Status EncodeTextStore(const std::vector<StoredChapter>& chapters, TextStoreImage* image) {
  // Lead lines, then the verses' lines: the second walk below counts lines in this same order, so
  // a change to one must be made to both.
  std::vector<std::string> lines;
  for (const StoredChapter& chapter : chapters) {
    for (const std::string& line : chapter.leadLines) lines.push_back(line);
    for (const StoredVerse& verse : chapter.verses) {
      for (const std::string& line : verse.lines) lines.push_back(line);
    }
  }
  for (const std::string& line : lines) {
    // Readers take a decoded line as a C string, which a 0 byte would end early.
    if (line.find('\0') != std::string::npos) return Fail("a line holds a 0 byte");
    if (line.size() > kMaxLineLength) {
      return Fail("a line of more than " + std::to_string(kMaxLineLength) + " characters: " + line);
    }
  }
  CodedFileImage coded = EncodeCodedFile(lines);
  if (coded.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return Fail("the coded text is 4 GiB or more");
  }
  const auto endOfLine = [&](std::size_t i) -> std::uint32_t {
    return i + 1 < coded.offsets.size() ? coded.offsets[i + 1] : static_cast<std::uint32_t>(coded.bytes.size());
  };

  // Built apart and moved out at the end, so a refusal leaves *image as it was.
  TextStoreImage result;
  std::vector<BibleChapter> records;
  std::vector<VerseOffset> verses;
  std::size_t line = 0;
  for (const StoredChapter& chapter : chapters) {
    // A nameless chapter is told by its position from 0, one record being added per chapter
    // passed.
    const std::string name = chapter.name.empty() ? "chapter " + std::to_string(records.size()) : chapter.name;
    if (chapter.bookIndex < 0 || chapter.bookIndex > 76) return Fail(name + ": a book index outside 0 .. 76");
    // Checked before the casts below, which would turn 256 into 0.
    if (!FitsByte(chapter.firstVerse) || !FitsByte(chapter.lastVerse) || !FitsByte(chapter.letteredAfter) ||
        !FitsByte(chapter.letteredCount)) {
      return Fail(name + ": a verse number above 255");
    }
    BibleChapter record;
    record.bookNumber = static_cast<std::uint8_t>(chapter.bookIndex + 1);
    record.firstVerse = static_cast<std::uint8_t>(chapter.firstVerse);
    record.lastVerse = static_cast<std::uint8_t>(chapter.lastVerse);
    record.letteredAfter = static_cast<std::uint8_t>(chapter.letteredAfter);
    record.letteredCount = static_cast<std::uint8_t>(chapter.letteredCount);
    if (ChapterVerseCount(record) != static_cast<int>(chapter.verses.size())) {
      return Fail(name + ": a verse count that its numbers do not give");
    }
    const std::size_t firstLine = line;
    line += chapter.leadLines.size();
    for (const StoredVerse& verse : chapter.verses) {
      // Without a line of its own the verse would have no last line to measure to, and readers
      // refuse a length of 0.
      if (verse.lines.empty()) return Fail(name + ": a verse without lines");
      const std::uint32_t start = line < coded.offsets.size() ? coded.offsets[line] : 0;
      line += verse.lines.size();
      const std::uint32_t length = endOfLine(line - 1) - start;
      if (length > std::numeric_limits<std::uint16_t>::max()) {
        return Fail(name + ": a verse of more than 65535 coded bytes");
      }
      verses.push_back({start, static_cast<std::uint16_t>(length)});
      if (length > result.longestVerse) result.longestVerse = length;
    }
    // Needed before the next line, which looks up the offset of the chapter's first line.
    if (line == firstLine) return Fail(name + ": a chapter without lines");
    record.textOffset = coded.offsets[firstLine];
    const std::uint32_t length = endOfLine(line - 1) - record.textOffset;
    if (length > kMaxChapterCodedBytes) {
      return Fail(name + ": the chapter takes " + std::to_string(length) +
                             " coded bytes, more than the " + std::to_string(kMaxChapterCodedBytes) +
                             " that a reader decodes");
    }
    record.textLength = static_cast<std::uint16_t>(length);
    if (length > result.longestChapter) result.longestChapter = length;
    records.push_back(record);
  }
  for (const std::string& l : lines) result.textBytes += l.size();
  result.chapterTable = EncodeChapterTable(records);
  result.verseOffsets = EncodeVerseOffsets(verses);
  result.codedText = std::move(coded.bytes);
  *image = std::move(result);
  return Status::OK();
}

// An empty directory gives plain file names, relative to the working directory. The first failure
// stops the rest; files replaced before it stay replaced.
Status WriteTextStore(const std::string& directory, const TextStoreImage& image) {
  std::string base = directory;
  if (!base.empty() && base.back() != '/') base += '/';
  if (Status s = ReplaceFile(base + "text.d2", image.codedText); !s.ok()) return s;
  if (Status s = ReplaceFile(base + "text.d0", image.chapterTable); !s.ok()) return s;
  return ReplaceFile(base + "text.d1", image.verseOffsets);
}

}  // namespace zelmar
