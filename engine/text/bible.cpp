#include "engine/text/bible.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/text/charset.h"
#include "engine/base/database_file.h"

namespace zelmar {

#include "engine/text/book_names.inc"

std::vector<BibleChapter> chapterTable;
std::int16_t chapterCount = 0;
std::vector<std::int32_t> chapterStart;
std::int32_t totalVerses = 0;
BookEntry bookTable[kBookCount];

namespace {

constexpr int kMaxChapters = 32767;  // a chapter index is 16 bits, signed

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Number and letter of the k-th verse of a chapter record.
void VerseAt(const BibleChapter& c, int k, std::int16_t* number, unsigned char* letter) {
  const int n = c.firstVerse + k;
  const int after = c.letteredAfter;
  const int count = c.letteredCount;
  if (count == 0 || n <= after) {
    *number = static_cast<std::int16_t>(n);
    *letter = 0;
  } else if (n <= after + count) {
    *number = static_cast<std::int16_t>(after);
    const int i = n - after - 1;
    *letter = i < kVerseLetterCount ? verseLetters[i] : 0;
  } else {
    *number = static_cast<std::int16_t>(n - count);
    *letter = 0;
  }
}

// The inverse: position of the verse shown as number with letter.
int PositionOf(const BibleChapter& c, int number, unsigned char letter) {
  int k = number - c.firstVerse;
  if (c.letteredCount != 0) {
    if (number > c.letteredAfter) {
      k += c.letteredCount;
    } else if (letter != 0 && number == c.letteredAfter) {
      k += VerseLetterIndex(letter) + 1;
    }
  }
  return k;
}

const char* EmptyText() { return ""; }

}  // namespace

bool LoadChapterTable(const char* path) {
  std::int64_t length = 0;
  std::unique_ptr<std::FILE, FileCloser> file(
      OpenDatabaseFile(path, std::uint64_t{kMaxChapters} * kChapterRecordSize, &length));
  if (!file) return false;
  errno = 0;  // from here on, only the contents can fail
  // A partial record means the file was cut short: refuse it rather than lose a chapter.
  if (length <= 0 || length % kChapterRecordSize != 0) return false;
  const long count = length / kChapterRecordSize;
  if (count == 0 || count > kMaxChapters) return false;

  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * kChapterRecordSize);
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;

  std::vector<BibleChapter> chapters(static_cast<std::size_t>(count));
  std::vector<std::int32_t> starts(chapters.size());
  BookEntry books[kBookCount] = {};
  std::int32_t total = 0;
  int previousBook = -1;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const BibleChapter c = DecodeChapterRecord(bytes.data() + i * kChapterRecordSize);
    if (c.bookNumber < 1 || c.bookNumber > kBookCount) return false;
    // The table as it is written: books in order, each book's chapters together,
    // every chapter with verses, a lettered run within the plain verses. A record
    // that breaks this is damage, which would otherwise show as a chapter that is
    // not there. (Where the chapters lie in text.d2 is checked when it is opened.)
    if (c.bookNumber < previousBook || ChapterVerseCount(c) == 0) return false;
    if (c.firstVerse > c.lastVerse + 1 ||
        (c.letteredCount != 0 && (c.letteredAfter < c.firstVerse || c.letteredAfter > c.lastVerse))) {
      return false;
    }
    chapters[i] = c;
    starts[i] = total;
    total += ChapterVerseCount(c);
    if (c.bookNumber != previousBook) {
      BookEntry& entry = books[c.bookNumber - 1];
      entry.firstChapter = static_cast<std::int16_t>(i);
      entry.chapters = 0;
      entry.numberingBase = c.bookNumber - 1 == kBookNumberedFromZero ? 0 : 1;
      previousBook = c.bookNumber;
    }
    ++books[c.bookNumber - 1].chapters;
  }

  chapterTable = std::move(chapters);
  chapterStart = std::move(starts);
  chapterCount = static_cast<std::int16_t>(count);
  totalVerses = total;
  std::copy(std::begin(books), std::end(books), std::begin(bookTable));
  return true;
}

void UnloadChapterTable() {
  chapterTable.clear();
  chapterStart.clear();
  chapterCount = 0;
  totalVerses = 0;
  std::fill(std::begin(bookTable), std::end(bookTable), BookEntry{});
}

// --- TBook -------------------------------------------------------------------

bool TBook::Set(std::int32_t index) {
  if (index < 0 || index >= kBookCount) return false;
  bookIndex = static_cast<std::int16_t>(index);
  return true;
}

bool TBook::IsValid() const {
  return bookIndex >= 0 && bookIndex < kBookCount && bookTable[bookIndex].chapters > 0;
}

const char* TBook::FullName() const { return IsValid() ? bookFullNames[bookIndex] : EmptyText(); }
const char* TBook::ShortName() const { return IsValid() ? bookShortNames[bookIndex] : EmptyText(); }
int TBook::IndexInParent() const { return IsValid() ? bookIndex : -1; }
int TBook::ChildCount() const { return IsValid() ? bookTable[bookIndex].chapters : 0; }

bool TBook::Child(TBibleNode& out, int k) const {
  auto* chapter = dynamic_cast<TChapter*>(&out);
  if (chapter == nullptr || !IsValid() || k < 0 || k >= bookTable[bookIndex].chapters) return false;
  const BookEntry& entry = bookTable[bookIndex];
  chapter->book = *this;
  chapter->chapterIndex = static_cast<std::int16_t>(entry.firstChapter + k);
  chapter->chapterNumber = static_cast<std::int16_t>(entry.numberingBase + k);
  return true;
}

bool TBook::Parent(TBibleNode&) const { return false; }

// --- TChapter ----------------------------------------------------------------

bool TChapter::Set(std::int32_t index) {
  if (index < 0 || index >= chapterCount) return false;
  if (!book.Set(chapterTable[index].bookNumber - 1)) return false;
  chapterIndex = static_cast<std::int16_t>(index);
  const BookEntry& entry = bookTable[book.bookIndex];
  chapterNumber = static_cast<std::int16_t>(index - entry.firstChapter + entry.numberingBase);
  return true;
}

bool TChapter::IsValid() const { return chapterIndex >= 0 && chapterIndex < chapterCount; }

namespace {

const char* ChapterName(const TChapter& chapter, const char* bookName, char* buffer, std::size_t size) {
  if (!chapter.IsValid()) return EmptyText();
  if (chapter.chapterNumber == 0) {
    std::snprintf(buffer, size, "%s", bookName);
  } else {
    std::snprintf(buffer, size, "%s %d", bookName, chapter.chapterNumber);
  }
  return buffer;
}

}  // namespace

const char* TChapter::FullName() const {
  static char buffer[64];
  return ChapterName(*this, book.FullName(), buffer, sizeof buffer);
}

const char* TChapter::ShortName() const {
  static char buffer[64];
  return ChapterName(*this, book.ShortName(), buffer, sizeof buffer);
}

int TChapter::IndexInParent() const {
  if (!IsValid() || book.bookIndex < 0 || book.bookIndex >= kBookCount) return -1;
  return chapterIndex - bookTable[book.bookIndex].firstChapter;
}

int TChapter::ChildCount() const { return IsValid() ? ChapterVerseCount(chapterTable[chapterIndex]) : 0; }

bool TChapter::Child(TBibleNode& out, int k) const {
  auto* verse = dynamic_cast<TVerse*>(&out);
  if (verse == nullptr || !IsValid() || k < 0 || k >= ChildCount()) return false;
  verse->chapter = *this;
  verse->verseNumber = chapterStart[chapterIndex] + k;
  VerseAt(chapterTable[chapterIndex], k, &verse->numberInChapter, &verse->letter);
  return true;
}

bool TChapter::Parent(TBibleNode& out) const {
  auto* parent = dynamic_cast<TBook*>(&out);
  if (parent == nullptr || !IsValid()) return false;
  parent->bookIndex = book.bookIndex;
  return true;
}

int TChapter::VersePosition(int number, unsigned char letter) const {
  if (!IsValid()) return -1;
  if (letter != 0 && VerseLetterIndex(letter) < 0) return -1;
  const BibleChapter& record = chapterTable[chapterIndex];
  const int k = PositionOf(record, number, letter);
  if (k < 0 || k >= ChildCount()) return -1;
  // The inverse rule maps some references that do not exist (a letter on a verse
  // without a run, a letter past the run) onto other verses: check the way back.
  std::int16_t n = 0;
  unsigned char l = 0;
  VerseAt(record, k, &n, &l);
  return n == number && l == letter ? k : -1;
}

// --- TVerse ------------------------------------------------------------------

bool TVerse::Set(std::int32_t number) {
  if (number < 0 || number >= totalVerses) return false;
  // The last chapter starting at or before the verse: a chapter without verses
  // shares its start with the next one and is passed over.
  const auto it = std::upper_bound(chapterStart.begin(), chapterStart.end(), number);
  const int c = static_cast<int>(it - chapterStart.begin()) - 1;
  TChapter target;
  if (!target.Set(c)) return false;
  chapter = target;
  verseNumber = number;
  VerseAt(chapterTable[c], number - chapterStart[c], &numberInChapter, &letter);
  return true;
}

bool TVerse::IsValid() const { return verseNumber >= 0 && verseNumber < totalVerses; }

namespace {

const char* VerseName(const TVerse& verse, const char* chapterName, char* buffer, std::size_t size) {
  if (!verse.IsValid()) return EmptyText();
  if (verse.numberInChapter == 0) {
    std::snprintf(buffer, size, "%s %c", chapterName, static_cast<char>(verse.letter));
  } else if (verse.letter == 0) {
    std::snprintf(buffer, size, "%s %d", chapterName, verse.numberInChapter);
  } else {
    std::snprintf(buffer, size, "%s %d%c", chapterName, verse.numberInChapter, static_cast<char>(verse.letter));
  }
  return buffer;
}

}  // namespace

const char* TVerse::FullName() const {
  static char buffer[80];
  return VerseName(*this, chapter.FullName(), buffer, sizeof buffer);
}

const char* TVerse::ShortName() const {
  static char buffer[80];
  return VerseName(*this, chapter.ShortName(), buffer, sizeof buffer);
}

int TVerse::IndexInParent() const {
  if (!IsValid() || !chapter.IsValid()) return -1;
  return PositionOf(chapterTable[chapter.chapterIndex], numberInChapter, letter);
}

bool TVerse::Child(TBibleNode&, int) const { return false; }

bool TVerse::Parent(TBibleNode& out) const {
  auto* parent = dynamic_cast<TChapter*>(&out);
  if (parent == nullptr || !IsValid()) return false;
  *parent = chapter;
  return true;
}

}  // namespace zelmar
