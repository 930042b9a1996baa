#pragma once
// The book set of a search and the fixed book groups: which books each group
// holds, the label the status bar shows for it and the further names a book list
// may give it. Texts are code page 1251.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/base/status.h"
#include "engine/text/bible.h"

namespace zelmar {

// One flag per book (by book index): 1 chosen, 0 not.
using BookSet = std::array<uint16_t, kBookCount>;

inline constexpr int kBookGroupCount = 14;      // rows 0 .. 13
inline constexpr int kNoGroupLabel = 14;        // a set equal to no row

struct BookGroup {
  const char* label;
  // Further names of the row in a book list (English, short); unused places null.
  std::array<const char*, 2> otherNames;
  BookSet books;
};

// Row 0 all books, 1 none, 2 Old Testament, 3 New Testament, 4 Pentateuch,
// 5 historical, 6 teaching, 7 prophetic, 8 other Old Testament books, 9 Gospels,
// 10 epistles, 11 catholic epistles, 12 epistles of Paul, 13 canonical books.
extern const std::array<BookGroup, kBookGroupCount> BookGroupTable;
// Labels 0 .. 13 of the rows and 14 "Выбранные книги" for any other set.
extern const std::array<const char*, kBookGroupCount + 1> BookSetLabels;

// A set with every flag 1.
BookSet AllBooks();
// The first row equal to set in every flag, else kNoGroupLabel.
int BookGroupIndex(const BookSet& set);

// The row a name stands for: its label or one of its other names, compared
// without regard to case; -1 when none. name is code page 1251.
int FindBookGroup(std::string_view name1251);

// A book group (as FindBookGroup) or a comma-separated list of short or full book
// names (as book_names.h reads them), code page 1251. False when a name is unknown
// (it is put into *unknown) or the list names no book (*unknown empty).
bool ParseBookList1251(std::string_view booksText, BookSet* books, std::string* unknown);

// The same for a UTF-8 text (ё read as е). An invalid argument, with a UTF-8
// message, for an unknown name ("unknown book or book group: Кн"), a list that
// names no book ("<listName> names no book") or a character no name can hold.
Status ParseBookList(std::string_view utf8, BookSet* books, std::string_view listName);

}  // namespace zelmar
