#pragma once
// The text as books, chapters and verses. The chapter table text.d0 is loaded once
// by OpenDatabase; from it come the process-wide tables below (read-only
// afterwards) and the numbering of every verse of the text.
//
//   book index    0 .. 76, the position in the fixed list of 77 books
//   chapter index 0-based position of a chapter in the chapter table
//   verse number  0-based ordinal of a verse in the whole text, -1 for none
//
// Book names, verse letters and the names that the classes compose are code page
// 1251 texts; chapter and verse texts are code page 866.
#include <cstdint>
#include <vector>

#include "engine/text/chapter_table_format.h"

namespace zelmar {

inline constexpr int kBookCount = 77;
// The book whose chapters are numbered from 0 (Иисус, сын Сирахов).
inline constexpr int kBookNumberedFromZero = 26;

// By book index; code page 1251.
extern const char* const bookFullNames[kBookCount];
extern const char* const bookShortNames[kBookCount];

struct BookEntry {
  std::int16_t firstChapter = 0;   // chapter index of the book's first chapter
  std::int16_t chapters = 0;       // 0: the book is not in the database
  std::uint8_t numberingBase = 0;  // number of the book's first chapter (1, or 0)
};

// Tables built by LoadChapterTable.
extern std::vector<BibleChapter> chapterTable;
extern std::int16_t chapterCount;
extern std::vector<std::int32_t> chapterStart;  // verse number of each chapter's first verse
extern std::int32_t totalVerses;
extern BookEntry bookTable[kBookCount];

// Loads text.d0 and builds the tables above; replaces what an earlier call loaded.
// False (tables unchanged) when the file cannot be read, is empty, holds more
// chapters than a chapter index can count, ends inside a record (cut short), or
// names a book outside 1 .. 77.
bool LoadChapterTable(const char* path);
// Empties the tables (no book, no chapter, no verse).
void UnloadChapterTable();

class TBibleNode {
 public:
  virtual ~TBibleNode() = default;
  virtual bool Set(std::int32_t value) = 0;
  virtual bool IsValid() const = 0;
  virtual std::int32_t Get() const = 0;
  virtual const char* FullName() const = 0;
  virtual const char* ShortName() const = 0;
  virtual const char* Text() const = 0;
  virtual int IndexInParent() const = 0;
  virtual int ChildCount() const = 0;
  // out must be of the child class (parent class for Parent); false otherwise.
  virtual bool Child(TBibleNode& out, int k) const = 0;
  virtual bool Parent(TBibleNode& out) const = 0;
};

class TBook : public TBibleNode {
 public:
  std::int16_t bookIndex = -1;

  bool Set(std::int32_t index) override;  // any of 0 .. 76, present or not
  bool IsValid() const override;          // 0 .. 76 and the book has chapters
  std::int32_t Get() const override { return bookIndex; }
  const char* FullName() const override;   // points into bookFullNames
  const char* ShortName() const override;  // points into bookShortNames
  const char* Text() const override { return nullptr; }
  int IndexInParent() const override;
  int ChildCount() const override;  // number of chapters
  bool Child(TBibleNode& out, int k) const override;  // out: TChapter
  bool Parent(TBibleNode& out) const override;        // always false
};

class TChapter : public TBibleNode {
 public:
  TBook book;
  std::int16_t chapterIndex = -1;
  std::int16_t chapterNumber = 0;  // as shown to the user

  bool Set(std::int32_t index) override;
  bool IsValid() const override;
  std::int32_t Get() const override { return chapterIndex; }
  // "Book N", or the book's name alone for chapter 0; static buffer per operation.
  const char* FullName() const override;
  const char* ShortName() const override;
  // The raw chapter text, code page 866 (verse_text.cpp).
  const char* Text() const override;
  int IndexInParent() const override;
  int ChildCount() const override;  // number of verses
  bool Child(TBibleNode& out, int k) const override;  // out: TVerse
  bool Parent(TBibleNode& out) const override;        // out: TBook

  // The position k (Child(out, k)) of the verse shown as number with letter
  // (1251, 0 for none), or -1 when the chapter has no such verse.
  int VersePosition(int number, unsigned char letter) const;
};

class TVerse : public TBibleNode {
 public:
  TChapter chapter;
  std::int32_t verseNumber = -1;
  std::int16_t numberInChapter = 0;  // as shown to the user
  unsigned char letter = 0;          // 0 or one of verseLetters (1251)

  bool Set(std::int32_t number) override;
  bool IsValid() const override;
  std::int32_t Get() const override { return verseNumber; }
  // The chapter's name, a blank, the number and letter ("%s %d%c"); static buffer
  // per operation.
  const char* FullName() const override;
  const char* ShortName() const override;
  // The verse's plain text, code page 866, framed by blanks (verse_text.cpp).
  const char* Text() const override;
  int IndexInParent() const override;
  int ChildCount() const override { return 0; }
  bool Child(TBibleNode& out, int k) const override;  // always false
  bool Parent(TBibleNode& out) const override;        // out: TChapter
};

}  // namespace zelmar
