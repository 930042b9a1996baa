/*
 * Gives the text as a tree of books, chapters and verses over the tables of a TextStore.
 * LoadChapterTable decodes the chapter records into those tables, and the nodes hold just indexes
 * and a store pointer, looking everything else up at each call. Verses are numbered through the
 * whole text, and VerseAt and PositionOf convert between a place in a chapter and the number and
 * letter shown. Nodes therefore depend on a loaded table, and they turn invalid when it is
 * unloaded.
 */
#include "engine/text/bible.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/text/charset.h"
#include "engine/base/database_file.h"

namespace zelmar {

#include "engine/text/book_names.inc"

namespace {

// Not owned; null selects the built-in store of DefaultTextStore.
TextStore* defaultStore = nullptr;

constexpr int kMaxChapters = 32767;  // a chapter index is 16 bits, signed

}  // namespace

// Lettered verses sit between the plain ones and shift those after them. With verses from 1 and a
// run of 3 after 35, k = 34 is plain 35, k = 35 to 37 are 35 with the first three letters, and k =
// 38 is n = 39, shown as 39 - 3 = 36.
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

namespace {

// The inverse: position of the verse shown as number with letter.
int PositionOf(const BibleChapter& c, int number, unsigned char letter) {
  // For the same chapter, number 36 gives 35 + 3 = 38, and 35 with the second letter gives 34 + 1
  // + 1 = 36. The result is not range checked, so a caller with an arbitrary reference has to
  // check it.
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

TextStore& DefaultTextStore() {
  // Never destroyed, so that it outlives every static that may use it at exit.
  static TextStore* const own = new TextStore;
  return defaultStore != nullptr ? *defaultStore : *own;
}

// The pointer is kept as it is, so the store must outlive its time as the default. Null goes back
// to the built-in store.
void SetDefaultTextStore(TextStore* store) { defaultStore = store; }

// These wrappers pick the store at each call, so a reference kept from one still belongs to the
// old store after SetDefaultTextStore.
const std::vector<BibleChapter>& ChapterTable() { return DefaultTextStore().chapters(); }
std::int16_t ChapterCount() { return DefaultTextStore().chapter_count(); }
const std::vector<std::int32_t>& ChapterStart() { return DefaultTextStore().chapter_starts(); }
std::int32_t TotalVerses() { return DefaultTextStore().total_verses(); }
const std::array<BookEntry, kBookCount>& BookTable() { return DefaultTextStore().books(); }
bool LoadChapterTable(const char* path) { return DefaultTextStore().LoadChapterTable(path); }
void UnloadChapterTable() { DefaultTextStore().UnloadChapterTable(); }

TextStore::~TextStore() { Close(); }

// Emptying the chapter table also makes nodes over this store fail IsValid, since the counts they
// test against drop to 0.
void TextStore::Close() {
  CloseVerseOffsetFile();
  CloseTextFile();
  UnloadChapterTable();
  chapterBuffer_.clear();
  verseBuffer_.clear();
  textFault_ = nullptr;
  blame_.Clear();
}

// Everything is built in locals and moved into the members at the end, so a failed load leaves the
// previous tables in use. Once the file is open, errno tells the failures apart: 0 means bad
// contents, and a failed read keeps its own error.
bool TextStore::LoadChapterTable(const char* path) {
  std::int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path, std::uint64_t{kMaxChapters} * kChapterRecordSize, &length);
  if (fd < 0) return false;
  // Closes the file on every return path. The saved errno is put back because close may change it
  // and the caller reads it as the reason for the failure.
  const struct Closer {
    int fd;
    ~Closer() {
      const int error = errno;
      ::close(fd);
      errno = error;
    }
  } closer{fd};
  errno = 0;  // from here on, only the contents can fail
  // A partial record means the file was cut short: refuse it rather than lose a chapter.
  if (length <= 0 || length % kChapterRecordSize != 0) return false;
  const long count = length / kChapterRecordSize;
  if (count == 0 || count > kMaxChapters) return false;

  std::vector<BibleChapter> chapters;
  std::vector<std::int32_t> starts;
  chapters.reserve(static_cast<std::size_t>(count));
  starts.reserve(static_cast<std::size_t>(count));
  // Zeroed, so a book without records keeps 0 chapters and counts as absent.
  BookEntry books[kBookCount] = {};
  std::int32_t total = 0;
  int previousBook = -1;
  // Read in pieces into room on the stack: the records are decoded as they come.
  constexpr std::size_t kPieceRecords = 1024;
  unsigned char piece[kPieceRecords * kChapterRecordSize];
  for (std::size_t done = 0; done < static_cast<std::size_t>(count);) {
    const std::size_t records = std::min(kPieceRecords, static_cast<std::size_t>(count) - done);
    const long long got = ReadAt(fd, piece, records * kChapterRecordSize,
                                 static_cast<std::int64_t>(done * kChapterRecordSize));
    // A negative result is a read error and keeps its errno; a short count means the file is no
    // longer as long as it was when opened.
    if (got != static_cast<long long>(records * kChapterRecordSize)) {
      if (got >= 0) errno = 0;  // it shrank
      return false;
    }
    for (std::size_t k = 0; k < records; ++k) {
      const std::size_t i = done + k;
      const BibleChapter c = DecodeChapterRecord(piece + k * kChapterRecordSize);
      if (c.bookNumber < 1 || c.bookNumber > kBookCount) return false;
      // The table as it is written: books in order, each book's chapters together,
      // every chapter with verses, a lettered run within the plain verses. A record
      // that breaks this is damage, which would otherwise show as a chapter that is
      // not there. (Where the chapters lie in text.d2 is checked when it is opened.)
      if (c.bookNumber < previousBook || ChapterVerseCount(c) == 0) return false;
      // The verse that carries a run must itself be a plain verse of the chapter: with verses 1 to
      // 40, a run after 35 passes and one after 41 is refused.
      if (c.firstVerse > c.lastVerse + 1 ||
          (c.letteredCount != 0 && (c.letteredAfter < c.firstVerse || c.letteredAfter > c.lastVerse))) {
        return false;
      }
      chapters.push_back(c);
      // Stored before the chapter's own verses are added: chapters of 31 and 25 verses start at 0
      // and 31, and the total becomes 56.
      starts.push_back(total);
      total += ChapterVerseCount(c);
      // The first record of a book fixes where it starts, and later ones just raise its count.
      // This relies on the order check above, which keeps a book's records together.
      if (c.bookNumber != previousBook) {
        BookEntry& entry = books[c.bookNumber - 1];
        entry.firstChapter = static_cast<std::int16_t>(i);
        entry.chapters = 0;
        entry.numberingBase = c.bookNumber - 1 == kBookNumberedFromZero ? 0 : 1;
        previousBook = c.bookNumber;
      }
      ++books[c.bookNumber - 1].chapters;
    }
    done += records;
  }

  // Nothing below can refuse the file, so the members change together.
  chapters_ = std::move(chapters);
  chapterStarts_ = std::move(starts);
  chapterCount_ = static_cast<std::int16_t>(count);
  totalVerses_ = total;
  std::copy(std::begin(books), std::end(books), books_.begin());
  return true;
}

void TextStore::UnloadChapterTable() {
  chapters_.clear();
  chapterStarts_.clear();
  chapterCount_ = 0;
  totalVerses_ = 0;
  books_.fill(BookEntry{});
}

// --- TBook -------------------------------------------------------------------

bool TBook::Set(std::int32_t index) {
  // A refused index leaves the node as it was.
  if (index < 0 || index >= kBookCount) return false;
  bookIndex = static_cast<std::int16_t>(index);
  return true;
}

bool TBook::IsValid() const {
  // The range test must come first, as it guards the array access after it.
  return bookIndex >= 0 && bookIndex < kBookCount && Store().books()[bookIndex].chapters > 0;
}

const char* TBook::FullName() const { return IsValid() ? bookFullNames[bookIndex] : EmptyText(); }
const char* TBook::ShortName() const { return IsValid() ? bookShortNames[bookIndex] : EmptyText(); }
int TBook::IndexInParent() const { return IsValid() ? bookIndex : -1; }
int TBook::ChildCount() const { return IsValid() ? Store().books()[bookIndex].chapters : 0; }

bool TBook::Child(TBibleNode& out, int k) const {
  // A node of another class gives null, and the call fails before out is touched.
  auto* chapter = dynamic_cast<TChapter*>(&out);
  if (chapter == nullptr || !IsValid() || k < 0 || k >= Store().books()[bookIndex].chapters) return false;
  const BookEntry& entry = Store().books()[bookIndex];
  // Copying the whole book also hands its store on to the chapter.
  chapter->book = *this;
  chapter->chapterIndex = static_cast<std::int16_t>(entry.firstChapter + k);
  chapter->chapterNumber = static_cast<std::int16_t>(entry.numberingBase + k);
  return true;
}

bool TBook::Parent(TBibleNode&) const { return false; }

// --- TChapter ----------------------------------------------------------------

bool TChapter::Set(std::int32_t index) {
  const TextStore& store = book.Store();
  if (index < 0 || index >= store.chapter_count()) return false;
  if (!book.Set(store.chapters()[index].bookNumber - 1)) return false;
  chapterIndex = static_cast<std::int16_t>(index);
  const BookEntry& entry = store.books()[book.bookIndex];
  // The place within the book plus its base: index 4 in a book that starts at 3 and counts from 0
  // is chapter 1.
  chapterNumber = static_cast<std::int16_t>(index - entry.firstChapter + entry.numberingBase);
  return true;
}

bool TChapter::IsValid() const { return chapterIndex >= 0 && chapterIndex < book.Store().chapter_count(); }

namespace {

const char* ChapterName(const TChapter& chapter, const char* bookName, char* buffer, std::size_t size) {
  if (!chapter.IsValid()) return EmptyText();
  // Chapter 0 goes by the book's name alone.
  if (chapter.chapterNumber == 0) {
    std::snprintf(buffer, size, "%s", bookName);
  } else {
    std::snprintf(buffer, size, "%s %d", bookName, chapter.chapterNumber);
  }
  return buffer;
}

}  // namespace

// Full and short names share one buffer, so asking for either overwrites the text the other
// returned.
const char* TChapter::FullName() const { return ChapterName(*this, book.FullName(), name_, sizeof name_); }

const char* TChapter::ShortName() const { return ChapterName(*this, book.ShortName(), name_, sizeof name_); }

int TChapter::IndexInParent() const {
  // The fields are public and can be set apart from each other, so the book index is checked as
  // well before it is used.
  if (!IsValid() || book.bookIndex < 0 || book.bookIndex >= kBookCount) return -1;
  return chapterIndex - book.Store().books()[book.bookIndex].firstChapter;
}

int TChapter::ChildCount() const { return IsValid() ? ChapterVerseCount(book.Store().chapters()[chapterIndex]) : 0; }

bool TChapter::Child(TBibleNode& out, int k) const {
  auto* verse = dynamic_cast<TVerse*>(&out);
  if (verse == nullptr || !IsValid() || k < 0 || k >= ChildCount()) return false;
  const TextStore& store = book.Store();
  verse->chapter = *this;
  verse->verseNumber = store.chapter_starts()[chapterIndex] + k;
  VerseAt(store.chapters()[chapterIndex], k, &verse->numberInChapter, &verse->letter);
  return true;
}

bool TChapter::Parent(TBibleNode& out) const {
  auto* parent = dynamic_cast<TBook*>(&out);
  if (parent == nullptr || !IsValid()) return false;
  parent->bookIndex = book.bookIndex;
  parent->store = book.store;
  return true;
}

int TChapter::VersePosition(int number, unsigned char letter) const {
  if (!IsValid()) return -1;
  // Turned away early: an unknown letter has index -1, which would make PositionOf add 0 and land
  // on the plain verse.
  if (letter != 0 && VerseLetterIndex(letter) < 0) return -1;
  const BibleChapter& record = book.Store().chapters()[chapterIndex];
  const int k = PositionOf(record, number, letter);
  // VerseAt does no range check, so k has to be a real position before the way back is tried.
  if (k < 0 || k >= ChildCount()) return -1;
  // The inverse rule maps some references that do not exist (a letter on a verse
  // without a run, a letter past the run) onto other verses: check the way back.
  std::int16_t n = 0;
  unsigned char l = 0;
  VerseAt(record, k, &n, &l);
  // With a run of 3 after 35, a fourth letter on 35 gives 34 + 4 = 38, which is verse 36, so the
  // answer is -1.
  return n == number && l == letter ? k : -1;
}

// --- TVerse ------------------------------------------------------------------

bool TVerse::Set(std::int32_t number) {
  const TextStore& store = chapter.book.Store();
  if (number < 0 || number >= store.total_verses()) return false;
  // The last chapter starting at or before the verse: a chapter without verses
  // shares its start with the next one and is passed over.
  const std::vector<std::int32_t>& starts = store.chapter_starts();
  // upper_bound finds the first start beyond number, and the chapter wanted is the one before it.
  // With starts 0, 31, 56, number 30 gives chapter 0 and 31 gives chapter 1.
  const auto it = std::upper_bound(starts.begin(), starts.end(), number);
  const int c = static_cast<int>(it - starts.begin()) - 1;
  // Set on a separate node, so a failure leaves this verse unchanged; it reads the same store.
  TChapter target(chapter.book.store);
  if (!target.Set(c)) return false;
  chapter = target;
  verseNumber = number;
  VerseAt(store.chapters()[c], number - starts[c], &numberInChapter, &letter);
  return true;
}

bool TVerse::IsValid() const { return verseNumber >= 0 && verseNumber < chapter.book.Store().total_verses(); }

namespace {

const char* VerseName(const TVerse& verse, const char* chapterName, char* buffer, std::size_t size) {
  if (!verse.IsValid()) return EmptyText();
  // A verse numbered 0 is named by its letter alone.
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

// The chapter composes its name in its own buffer, so it can be read while this one is written.
const char* TVerse::FullName() const { return VerseName(*this, chapter.FullName(), name_, sizeof name_); }

const char* TVerse::ShortName() const { return VerseName(*this, chapter.ShortName(), name_, sizeof name_); }

int TVerse::IndexInParent() const {
  if (!IsValid() || !chapter.IsValid()) return -1;
  // Worked out from the number and letter shown, not from verseNumber, so those fields must agree
  // with the chapter.
  return PositionOf(chapter.book.Store().chapters()[chapter.chapterIndex], numberInChapter, letter);
}

bool TVerse::Child(TBibleNode&, int) const { return false; }

bool TVerse::Parent(TBibleNode& out) const {
  auto* parent = dynamic_cast<TChapter*>(&out);
  if (parent == nullptr || !IsValid()) return false;
  *parent = chapter;
  return true;
}

}  // namespace zelmar
