/*
 * Turns a typed reference into verses of the loaded database, and a verse back into its reference.
 * The text goes to code page 1251 first, where a letter is one byte; ParseReference matches the
 * book and reads the rest with a Cursor, leaving it to ResolveReference to check that the place
 * exists and to list its verses. ReadReference and FindReferencePlace chain the two. The way back
 * builds a chapter part and a verse part in 1251 and converts them to UTF-8; VerseReferences keeps
 * the converted chapter part between verses of one chapter.
 */
#include "engine/text/reference.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/text/book_names.h"
#include "engine/text/charset.h"
#include "engine/text/yo_folding.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar {
namespace {

// Lower case in code page 1251, ё as е.
unsigned char FoldedLower1251(unsigned char c) { return Lower1251(FoldYo1251(c)); }

// UTF-8 to 1251 with the dashes of typed text read as '-'; characters 1251 lacks
// become '?', which matches nothing.
std::string To1251(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      // A malformed byte is stepped over by itself, so that the loop moves on whatever the input
      // holds.
      ++pos;
      out += '?';
      continue;
    }
    // This has to come before the conversion: code page 1251 has its own bytes for the en dash and
    // the em dash, which Take('-') would not match, and the other two would end as '?'.
    if (c == 0x2013 || c == 0x2014 || c == 0x2010 || c == 0x2212) c = '-';
    const int byte = UnicodeToCp1251(c);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

std::string Quote(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// Reads the part after the book name from left to right. It holds only a view, so the string
// behind it must outlive it. A method that does not find what it looks for leaves the position
// where it was, which lets the parser try one thing after another.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // A dot counts as a blank, so "1Ин. 4.8" reads as chapter 4, verse 8.
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '.')) ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Takes at most four digits, so std::stoi cannot overflow. Without a digit it returns false and
  // leaves *out alone.
  bool Number(int* out) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && pos_ - start < 4) ++pos_;
    if (pos_ == start) return false;
    *out = std::stoi(std::string(text_.substr(start, pos_ - start)));
    return true;
  }
  // A letter right after the number.
  bool Letter(unsigned char* out) {
    *out = 0;
    if (pos_ >= text_.size()) return true;
    const auto c = FoldedLower1251(static_cast<unsigned char>(text_[pos_]));
    // In code page 1251 the letters from А to я lie at 0xC0 and above, and ё has become е by now.
    // Anything lower is not consumed and the label has no letter: the x of "3:16x" stays for the
    // check of the end in ParseReference.
    if (c < 0xC0) return true;
    *out = c;  // a letter no verse has is for the look-up to report
    ++pos_;
    return true;
  }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string Label(const VerseLabel& v) {
  std::string text = std::to_string(v.number);
  if (v.letter != 0) text += Cp1251ToUtf8(std::string(1, static_cast<char>(v.letter)));
  return text;
}

// The last number follows from the base: two chapters give "chapters 1 to 2" with base 1 and
// "chapters 0 to 1" with base 0.
std::string ChapterRange(int book) {
  const BookEntry& e = BookTable()[book];
  const int first = e.numberingBase;
  const int last = e.numberingBase + e.chapters - 1;
  return first == last ? "only chapter " + std::to_string(first)
                       : "chapters " + std::to_string(first) + " to " + std::to_string(last);
}

std::string VerseRange(const TChapter& chapter) {
  TVerse first, last;
  chapter.Child(first, 0);
  chapter.Child(last, chapter.ChildCount() - 1);
  const auto label = [](const TVerse& v) { return Label({v.numberInChapter, v.letter}); };
  const BibleChapter& record = ChapterTable()[chapter.chapterIndex];
  std::string text = "verses " + label(first) + " to " + label(last);
  if (record.letteredCount > 0) {
    TVerse a, z;
    // The lettered verses stand in a row from position k. With verses 1, 2, 2а, 2б, letteredAfter
    // 2 and letteredCount 2, k is 2 and the last of them is at 2 + 2 - 1 = 3, which gives "with 2а
    // to 2б".
    const int k = chapter.VersePosition(record.letteredAfter, verseLetters[0]);
    chapter.Child(a, k);
    chapter.Child(z, k + record.letteredCount - 1);
    text += ", with " + label(a) + " to " + label(z);
  }
  return text;
}

}  // namespace

// Fills *out as it reads, so after an error it may hold a book and a chapter already; callers must
// look at the status first.
Status ParseReference(std::string_view text, Reference* out) {
  *out = Reference{};
  const std::string windows = To1251(text);
  std::size_t rest = 0;
  out->book = MatchBookName1251(windows, &rest);
  if (out->book < 0) {
    return Status::InvalidArgument("no book is called " + Quote(text) +
                                   " (give a full or a short name, as in \"От Иоанна 3:16\" or \"Ин 3:16\")");
  }
  Cursor cursor(std::string_view(windows).substr(rest));
  const auto bad = [&]() {
    return Status::InvalidArgument("cannot read the reference " + Quote(text) +
                                   " (as in \"Ин 3\", \"Ин 3:16\", \"Ин 3:16-18\", \"2 Пар 36:23а\")");
  };
  cursor.SkipBlanks();
  if (cursor.AtEnd()) return Status::OK();
  if (!cursor.Number(&out->chapter)) return bad();
  out->hasChapter = true;
  cursor.SkipBlanks();
  if (cursor.AtEnd()) return Status::OK();
  // The separator is optional because the blanks or the dot before it are already skipped: "4 8"
  // comes here standing on the 8.
  if (cursor.Take(':') || cursor.Take(',')) cursor.SkipBlanks();
  if (!cursor.Number(&out->first.number) || !cursor.Letter(&out->first.letter)) return bad();
  out->hasVerses = true;
  // Makes a single verse a range of one. When a second label follows, Number and Letter overwrite
  // both fields, so the letter of the first verse does not carry over to the last.
  out->last = out->first;
  cursor.SkipBlanks();
  if (cursor.Take('-')) {
    cursor.SkipBlanks();
    if (!cursor.Number(&out->last.number) || !cursor.Letter(&out->last.letter)) return bad();
    cursor.SkipBlanks();
  }
  // Refuses whatever is left over, as in "3:16 17" or "3:16-18-20".
  if (!cursor.AtEnd()) return bad();
  return Status::OK();
}

Status ResolveReference(const Reference& reference, std::vector<TVerse>* verses) {
  verses->clear();
  TBook book;
  if (!book.Set(reference.book)) return Status::InvalidArgument("no such book");
  const std::string bookName = Cp1251ToUtf8(bookFullNames[reference.book]);
  if (!book.IsValid()) return Status::InvalidArgument("the database has no book " + bookName);
  int firstChapter = 0;
  int lastChapter = book.ChildCount() - 1;
  if (reference.hasChapter) {
    // From the chapter as shown to its position in the book: chapter 3 is position 2 with base 1,
    // chapter 0 is position 0 with base 0. Chapter 0 of a book with base 1 gives -1 and is
    // refused.
    const int k = reference.chapter - BookTable()[reference.book].numberingBase;
    if (k < 0 || k >= book.ChildCount()) {
      return Status::InvalidArgument(bookName + " has no chapter " + std::to_string(reference.chapter) + " (" +
                                     ChapterRange(reference.book) + ")");
    }
    firstChapter = lastChapter = k;
  }
  for (int c = firstChapter; c <= lastChapter; ++c) {
    TChapter chapter;
    book.Child(chapter, c);
    int from = 0;
    int to = chapter.ChildCount() - 1;
    if (reference.hasVerses) {
      const std::string chapterName = Cp1251ToUtf8(chapter.FullName());
      from = chapter.VersePosition(reference.first.number, reference.first.letter);
      to = chapter.VersePosition(reference.last.number, reference.last.letter);
      // Both ends are checked one by one so that the message names the label that is not there;
      // after the loop from and to are real positions.
      for (const VerseLabel* v : {&reference.first, &reference.last}) {
        if (chapter.VersePosition(v->number, v->letter) < 0) {
          return Status::InvalidArgument(chapterName + " has no verse " + Label(*v) + " (" + VerseRange(chapter) + ")");
        }
      }
      // Positions are compared, not numbers, since 2 and 2б share a number: in a chapter of 1, 2,
      // 2а, 2б they are positions 1 and 3.
      if (to < from) {
        return Status::InvalidArgument("the range " + Label(reference.first) + "-" + Label(reference.last) + " of " +
                                       chapterName + " ends before it begins");
      }
    }
    for (int k = from; k <= to; ++k) {
      TVerse verse;
      chapter.Child(verse, k);
      verses->push_back(verse);
    }
  }
  return Status::OK();
}

Status ReadReference(std::string_view text, std::vector<TVerse>* verses) {
  Reference reference;
  Status status = ParseReference(text, &reference);
  if (!status.ok()) {
    verses->clear();
    return status;
  }
  return ResolveReference(reference, verses);
}

// Sets *verse only for kFound; on the other two results the caller's verse keeps its value.
ReferencePlace FindReferencePlace(std::string_view text, TVerse* verse) {
  Reference reference;
  std::vector<TVerse> verses;
  if (!ParseReference(text, &reference).ok() || !reference.hasChapter) return ReferencePlace::kNotAReference;
  if (!ResolveReference(reference, &verses).ok() || verses.empty()) return ReferencePlace::kMissing;
  *verse = verses.front();
  return ReferencePlace::kFound;
}

bool FirstVerseOfReference(std::string_view text, TVerse* verse) {
  return FindReferencePlace(text, verse) == ReferencePlace::kFound;
}

namespace {

// The reference in code page 1251 up to the colon after the chapter (at most 45
// bytes), then the verse number and letter (at most 7).
char* ChapterPartOfReference(const TVerse& verse, char* text) {
  const char* name = verse.chapter.book.ShortName();
  // The cut at 32 bytes bounds the whole reference: 32 for the name, a blank, up to 6 digits and a
  // colon, then at most 7 for the verse, which fits the callers' 64 bytes.
  const size_t nameLength = std::min<size_t>(std::strlen(name), 32);
  std::memcpy(text, name, nameLength);
  char* p = text + nameLength;
  *p++ = ' ';
  p = std::to_chars(p, p + 6, verse.chapter.chapterNumber).ptr;
  *p++ = ':';
  return p;
}

char* VersePartOfReference(const TVerse& verse, char* p) {
  const int n = verse.numberInChapter;
  if (n >= 0 && n < 1000) {
    // What to_chars writes, without its general path: a verse number has 1 to 3 digits.
    if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
    // The test is on n, not on the tens digit, so that an inner zero is kept: 105 gives 1, then 10
    // % 10 = 0, then 5.
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
    *p++ = static_cast<char>('0' + n % 10);
  } else {
    p = std::to_chars(p, p + 6, verse.numberInChapter).ptr;
  }
  if (verse.letter != 0) *p++ = static_cast<char>(verse.letter);
  return p;
}

}  // namespace

std::string ReferenceText(const TVerse& verse) {
  std::string out;
  if (!verse.IsValid()) return out;
  char text[64];
  char* p = VersePartOfReference(verse, ChapterPartOfReference(verse, text));
  AppendCp1251AsUtf8(std::string_view(text, static_cast<size_t>(p - text)), &out);
  return out;
}

// Numbers may come in any order. One inside the remembered chapter changes only the verse fields;
// another goes through TVerse::Set and renews the remembered chapter and prefix_ together, which
// must always describe the same chapter.
bool VerseReferences::Set(std::int32_t number) {
  // The conversion to UTF-8 goes byte by byte: the chapter's part converted once
  // and the verse's part after it give the whole reference's bytes.
  // A verse of the chapter of the one before: TVerse::Set would find that chapter.
  const std::int64_t k = std::int64_t{number} - chapterFirst_;
  if (record_ != nullptr && k >= 0 && k < chapterVerses_) {
    verse_.verseNumber = number;
    VerseAt(*record_, static_cast<int>(k), &verse_.numberInChapter, &verse_.letter);
    return true;
  }
  // A refused number leaves the remembered chapter and prefix_ in place, so a later number of that
  // chapter still takes the short way.
  if (!verse_.Set(number)) return false;
  const TextStore& store = verse_.chapter.book.Store();
  // Points into the store's own chapter table, so it holds only as long as that table is not
  // loaded anew or emptied.
  record_ = &store.chapters()[static_cast<size_t>(verse_.chapter.chapterIndex)];
  chapterFirst_ = store.chapter_starts()[static_cast<size_t>(verse_.chapter.chapterIndex)];
  chapterVerses_ = ChapterVerseCount(*record_);
  char text[64];
  const char* end = ChapterPartOfReference(verse_, text);
  prefix_.clear();
  AppendCp1251AsUtf8(std::string_view(text, static_cast<size_t>(end - text)), &prefix_);
  return true;
}

void VerseReferences::AppendReference(std::string* out) const {
  if (record_ == nullptr) return;  // no verse yet
  out->append(prefix_);
  char text[16];
  const char* end = VersePartOfReference(verse_, text);
  if (verse_.letter == 0) {
    out->append(text, static_cast<size_t>(end - text));  // digits: the same bytes in UTF-8
  } else {
    AppendCp1251AsUtf8(std::string_view(text, static_cast<size_t>(end - text)), out);
  }
}

}  // namespace zelmar
