#pragma once
// The book commands of the "Книги" menu over a book set, and what the status bar
// and the menu show for a set, without any window: the main dialog and the books
// dialog apply these, and the tests check them directly.
#include "engine/search/book_groups.h"
#include "ui/shell/commands.h"

namespace zelmar {

// One command per row of the group table, in its order.
inline constexpr int kFirstBookCommand = kCmdAllBooks;        // 341
inline constexpr int kLastBookCommand = kCmdCanonicalBooks;   // 354
inline constexpr int kChosenBooksCommand = kCmdChosenBooks;   // 342
static_assert(kLastBookCommand - kFirstBookCommand + 1 == kBookGroupCount);
static_assert(kChosenBooksCommand == kFirstBookCommand + 1);

inline bool IsBookCommand(int command) {
  return command >= kFirstBookCommand && command <= kLastBookCommand;
}

// Applies a group command (341 and 343 .. 354) to set: the command's row replaces
// the whole set. False, and set untouched, for 342 (which opens the books dialog)
// and for any other command.
bool ApplyBookGroupCommand(int command, BookSet& set);

// What a refresh shows for a set.
struct BookSetDisplay {
  int groupIndex = 0;            // 0 .. 13 the first equal row, 14 no row
  const char* label = nullptr;   // BookSetLabels[groupIndex], code page 1251
  int checkedCommand = 0;        // the one book command to check: 341 + groupIndex,
                                 // 342 for a set equal to no row
};
BookSetDisplay DisplayOfBookSet(const BookSet& set);

}  // namespace zelmar
