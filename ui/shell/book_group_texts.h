#pragma once
// What the program shows for the book groups, by row of BookGroupTable: the items
// of the "Книги" menu, Russian and English, and the buttons of the books dialog.
// Texts are UTF-8.
#include <array>

#include "engine/search/book_groups.h"

namespace zelmar {

struct BookGroupTexts {
  const char* menuRussian;  // null when no menu item carries the row
  const char* menuEnglish;
  const char* button;
};

extern const std::array<BookGroupTexts, kBookGroupCount> BookGroupTextTable;

}  // namespace zelmar
