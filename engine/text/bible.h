#pragma once
// The text as books, chapters and verses, read from a text store (text_store.h):
// the one a node was made for, or the default store (the open database) for a
// node made without one.
//
// Book names, verse letters and the names that the classes compose are code page
// 1251 texts; chapter and verse texts are code page 866.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/text/chapter_table_format.h"
#include "engine/text/text_store.h"

namespace zelmar {

// By book index; code page 1251.
extern const char* const bookFullNames[kBookCount];
extern const char* const bookShortNames[kBookCount];

// The tables of the default store.
const std::vector<BibleChapter>& ChapterTable();
std::int16_t ChapterCount();
const std::vector<std::int32_t>& ChapterStart();  // verse number of each chapter's first verse
std::int32_t TotalVerses();
const std::array<BookEntry, kBookCount>& BookTable();

// Number and letter (1251, 0 for none) of the k-th verse (from 0) of a chapter
// record.
void VerseAt(const BibleChapter& c, int k, std::int16_t* number, unsigned char* letter);

// The default store's loader (TextStore::LoadChapterTable) and its undoing.
bool LoadChapterTable(const char* path);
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
  TBook() = default;
  explicit TBook(TextStore* s) : store(s) {}

  std::int16_t bookIndex = -1;
  TextStore* store = nullptr;  // null: the default store

  // The store the node reads.
  TextStore& Store() const { return store != nullptr ? *store : DefaultTextStore(); }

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
  TChapter() = default;
  explicit TChapter(TextStore* s) : book(s) {}

  TBook book;  // its store is the chapter's
  std::int16_t chapterIndex = -1;
  std::int16_t chapterNumber = 0;  // as shown to the user

  bool Set(std::int32_t index) override;
  bool IsValid() const override;
  std::int32_t Get() const override { return chapterIndex; }
  // "Book N", or the book's name alone for chapter 0; valid while the node lives,
  // until its next name.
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

 private:
  mutable char name_[64] = {};
};

class TVerse : public TBibleNode {
 public:
  TVerse() = default;
  explicit TVerse(TextStore* s) : chapter(s) {}

  TChapter chapter;  // its book's store is the verse's
  std::int32_t verseNumber = -1;
  std::int16_t numberInChapter = 0;  // as shown to the user
  unsigned char letter = 0;          // 0 or one of verseLetters (1251)

  bool Set(std::int32_t number) override;
  bool IsValid() const override;
  std::int32_t Get() const override { return verseNumber; }
  // The chapter's name, a blank, the number and letter ("%s %d%c"); valid while
  // the node lives, until its next name.
  const char* FullName() const override;
  const char* ShortName() const override;
  // The verse's plain text, code page 866, framed by blanks (verse_text.cpp).
  const char* Text() const override;
  int IndexInParent() const override;
  int ChildCount() const override { return 0; }
  bool Child(TBibleNode& out, int k) const override;  // always false
  bool Parent(TBibleNode& out) const override;        // out: TChapter

 private:
  mutable char name_[80] = {};
};

}  // namespace zelmar
