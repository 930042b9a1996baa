#pragma once
// References as people write them: "Ин 3:16", "Ин 3", "От Иоанна 3:16-18", "Быт 1",
// "Сир 0", "2 Пар 36:23а", "1Ин 4 8", "Прем. Соломона 2". The book is a full or a short
// name of the book table, in any case, with or without the blanks and dots; the
// chapter and the verse are parted by ':' or a blank; a verse may carry its letter.
// The command-line tool reads them, and the program's query box takes a reference
// in place of a query.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/status.h"
#include "engine/text/bible.h"

namespace zelmar {

struct VerseLabel {
  int number = 0;
  unsigned char letter = 0;  // 0, or a verse letter in code page 1251
};

struct Reference {
  int book = -1;
  bool hasChapter = false;
  int chapter = 0;  // as shown (Sirach from 0)
  bool hasVerses = false;
  VerseLabel first;
  VerseLabel last;  // equal to first for a single verse
};

// Parses a UTF-8 reference (ё read as е; the book by book_names.h); an invalid
// argument, with a UTF-8 message, when it is none.
Status ParseReference(std::string_view text, Reference* out);

// The verses a reference names in the loaded database, in reading order; an
// invalid argument, with a UTF-8 message, when the book, chapter or verse is not
// there.
Status ResolveReference(const Reference& reference, std::vector<TVerse>* verses);

// Both: the verses a UTF-8 reference names.
Status ReadReference(std::string_view text, std::vector<TVerse>* verses);

// The first verse a reference names that has a chapter ("Ин 3:16", "Быт 1", "1 Кор
// 13:4-7"): false when the text is no such reference or names no verse of the
// loaded database. A book alone is no reference here: "Иов" is a word as well.
bool FirstVerseOfReference(std::string_view text, TVerse* verse);

// The same, telling a text that is no such reference from one that names a chapter
// or verse the database does not have ("Ин 30:1").
enum class ReferencePlace { kNotAReference, kFound, kMissing };
ReferencePlace FindReferencePlace(std::string_view text, TVerse* verse);

// A verse as a reference, UTF-8: book, chapter, colon, verse and its
// letter ("Ин 3:16", "2 Пар 36:23а", "Сир 0:1" for the prologue of Sirach). The
// parser above reads it back to the same verse.
std::string ReferenceText(const TVerse& verse);

// Verses in turn with their references, for a list of found verses: the verses
// of one chapter are set without looking the chapter up again, and the part of
// their references before the verse number is converted once for them.
class VerseReferences {
 public:
  explicit VerseReferences(TextStore* store = nullptr) : verse_(store) {}
  // As TVerse::Set.
  bool Set(std::int32_t number);
  const TVerse& verse() const { return verse_; }
  // Appends ReferenceText(verse()).
  void AppendReference(std::string* out) const;

 private:
  TVerse verse_;
  const BibleChapter* record_ = nullptr;  // verse_'s chapter; null before the first verse
  std::int32_t chapterFirst_ = 0;         // the verse number of the chapter's first verse
  int chapterVerses_ = 0;
  std::string prefix_;  // "book chapter:" of the chapter's references, UTF-8
};

}  // namespace zelmar
