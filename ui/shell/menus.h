#pragma once
// The two menus of the main window, Russian and English: the same commands in the
// same places.
#include <QString>
#include <vector>

class QMenuBar;

namespace zelmar {

class CommandSet;

struct MenuItem {
  int command;  // 0: a separator
  const char* russian;  // UTF-8; null for a book group item (see MenuItemText)
  const char* english;
  bool checkedInTemplate;
};

struct MenuPopup {
  const char* russian;
  const char* english;
  std::vector<MenuItem> items;
};

// The popups in menu bar order; the last ("Справка" / "Help") stands at the right.
const std::vector<MenuPopup>& MenuTemplate();

// The text of item in the language: a book group item's from BookGroupTextTable, any
// other's from the template.
QString MenuItemText(const MenuItem& item, bool russian);

// The index of the topics popup, which ends with the recent topics.
inline constexpr int kTopicsPopup = 2;
// The index of the options popup, which also carries the language switch.
inline constexpr int kOptionsPopup = 5;

// Fills menuBar with the menu of the language: the commands' actions from
// commands (created as needed) get that language's texts. The actions are shared
// by both menus and the tool bar, so their check marks stay as the state set them
// across a switch. The options popup ends with a separator and the language switch item;
// the topics popup with the recent topics' actions, when there are any.
void BuildMenuBar(QMenuBar* menuBar, CommandSet& commands, bool russian);

}  // namespace zelmar
