#include "ui/dialogs/book_commands.h"

namespace zelmar {

bool ApplyBookGroupCommand(int command, BookSet& set) {
  if (!IsBookCommand(command) || command == kChosenBooksCommand) return false;
  set = BookGroupTable[static_cast<size_t>(command - kFirstBookCommand)].books;
  return true;
}

BookSetDisplay DisplayOfBookSet(const BookSet& set) {
  BookSetDisplay display;
  display.groupIndex = BookGroupIndex(set);
  display.label = BookSetLabels[static_cast<size_t>(display.groupIndex)];
  // A set that is no group checks "Выбранные книги...", as the empty set does.
  display.checkedCommand =
      kFirstBookCommand + (display.groupIndex == kNoGroupLabel ? 1 : display.groupIndex);
  return display;
}

}  // namespace zelmar
