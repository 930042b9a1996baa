#pragma once
// The text of one database: the chapter table (text.d0) and the tables built from
// it, the coded text (text.d2) and the verse offsets (text.d1). A Database holds
// one; the book, chapter and verse classes of bible.h read the store they were made
// for, or the default store (the process's open database) when made without one.
//
//   book index    0 .. 76, the position in the fixed list of 77 books
//   chapter index 0-based position of a chapter in the chapter table
//   verse number  0-based ordinal of a verse in the whole text, -1 for none
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/database_file.h"
#include "engine/text/chapter_table_format.h"
#include "engine/text/coded_file.h"

namespace zelmar {

inline constexpr int kBookCount = 77;
// The book whose chapters are numbered from 0 (Иисус, сын Сирахов).
inline constexpr int kBookNumberedFromZero = 26;

struct BookEntry {
  std::int16_t firstChapter = 0;   // chapter index of the book's first chapter
  std::int16_t chapters = 0;       // 0: the book is not in the database
  std::uint8_t numberingBase = 0;  // number of the book's first chapter (1, or 0)
};

// How an open text.d1 fits the chapter table: kFits when it holds the verses of
// each chapter one after another within it, as many as the table gives;
// kChaptersDisagree when it is whole in itself but counts other verses than the
// table (then text.d0 is the damaged one); else kUnusable.
enum class VerseOffsetsFit { kFits, kUnusable, kChaptersDisagree };

class TextStore {
 public:
  TextStore() = default;
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Loads text.d0 and builds the tables; replaces what an earlier call loaded.
  // False (tables unchanged) when the file cannot be read, is empty, holds more
  // chapters than a chapter index can count, ends inside a record (cut short), or
  // names a book outside 1 .. 77. (bible.cpp)
  bool LoadChapterTable(const char* path);
  // Empties the tables (no book, no chapter, no verse).
  void UnloadChapterTable();

  // text.d2, checked against the chapter table loaded before it. (verse_text.cpp)
  bool OpenTextFile(const char* path);
  // Takes an open coded file as text.d2 without that check (for reading a text
  // that the check refuses, as tests of the damage do).
  void AdoptTextFileUnchecked(CodedFile* file) {
    CloseTextFile();
    textFile_ = file;
  }
  void CloseTextFile();
  // text.d1; whether it can be used is FitOfVerseOffsets(), once the chapter table
  // is loaded. Without it verse texts are found by counting verse lines from the
  // chapter start.
  bool OpenVerseOffsetFile(const char* path);
  VerseOffsetsFit FitOfVerseOffsets() const;
  void CloseVerseOffsetFile();
  // Everything above, closed and emptied.
  void Close();

  const std::vector<BibleChapter>& chapters() const { return chapters_; }
  std::int16_t chapter_count() const { return chapterCount_; }
  // Verse number of each chapter's first verse.
  const std::vector<std::int32_t>& chapter_starts() const { return chapterStarts_; }
  std::int32_t total_verses() const { return totalVerses_; }
  // By book index.
  const std::array<BookEntry, kBookCount>& books() const { return books_; }
  // For tests that take a book away.
  std::array<BookEntry, kBookCount>& books_for_testing() { return books_; }
  CodedFile* text_file() const { return textFile_; }
  std::FILE* verse_offset_file() const { return verseOffsetFile_; }

  // The raw text of the chapter decoded last (TChapter::Text): its lines joined
  // with single blanks, markup in place. It grows to whatever the chapter holds,
  // so a caller that edits it in place (chapter preparation) may also grow it.
  std::string& chapter_buffer() { return chapterBuffer_; }
  // The text of the verse asked for last (TVerse::Text).
  std::string& verse_buffer() { return verseBuffer_; }

  // The file whose damage a chapter or verse text met since the last
  // ClearTextFault() (a text that does not decode to what its records give: lines
  // that overrun its end, a missing first mark, fewer verse lines than verses, a
  // verse line with another label), or null. Such a text is given as the empty text.
  const char* text_fault() const { return textFault_; }
  void ClearTextFault() { textFault_ = nullptr; }
  // The partner that the last loader blamed for its file's failure (text.d2 blames
  // text.d0); the opening clears it before each file.
  const FileBlame& blame() const { return blame_; }
  void ClearBlame() { blame_.Clear(); }

  // Empties buffer and records the damage in text.d2 (verse_text.cpp).
  const char* Damaged(std::string& buffer);

 private:
  std::vector<BibleChapter> chapters_;
  std::int16_t chapterCount_ = 0;
  std::vector<std::int32_t> chapterStarts_;
  std::int32_t totalVerses_ = 0;
  std::array<BookEntry, kBookCount> books_{};
  CodedFile* textFile_ = nullptr;
  std::FILE* verseOffsetFile_ = nullptr;
  std::int64_t verseOffsetLength_ = 0;  // as the open measured it
  std::string chapterBuffer_;
  std::string verseBuffer_;
  const char* textFault_ = nullptr;
  FileBlame blame_;
};

// The store that books, chapters and verses made without one read, and that the
// free functions of bible.h and verse_text.h work on: the text of the database
// that OpenDatabase opened, else a store of its own (empty unless loaded through
// the free functions, as tools and tests do).
TextStore& DefaultTextStore();
// Makes store the default (null: the store of its own); the database module calls it.
void SetDefaultTextStore(TextStore* store);

}  // namespace zelmar
