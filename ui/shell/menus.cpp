/*
 * Holds the main menu as one table with both languages side by side and builds the menu bar from
 * it. BuildMenuBar walks the table, takes each command's action from the CommandSet and gives it
 * the text that MenuItemText picks for the language. Since the actions belong to the set and not
 * to the menus, a language switch is simply another call with the other flag. Two popups also get
 * items that are not in the table, found by the popup's index.
 */
#include "ui/shell/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/shell/book_group_texts.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"

namespace zelmar {

// The table is built on the first call and the same one is returned afterwards. The letters marked
// with '&' in the Russian popup titles also serve LatinMenuKeys, which opens the first visible and
// enabled popup whose letter matches the key. They must therefore differ: "П&оиск" and "П&росмотр"
// both begin with П but are marked at о and р.
const std::vector<MenuPopup>& MenuTemplate() {
  static const std::vector<MenuPopup> menus = {
      {"&Файл", "&File",
       {{kCmdCopy, "&Копирование...", "&Copy...", false},
        {0, nullptr, nullptr, false},
        {kCmdExit, "&Выход", "&Exit", false}}},
      // The book items' texts are those of BookGroupTextTable (MenuItemText).
      {"&Книги", "&Books",
       {{kCmdChosenBooks, nullptr, nullptr, false},
        {0, nullptr, nullptr, false},
        {kCmdAllBooks, nullptr, nullptr, true},
        {kCmdOldTestament, nullptr, nullptr, false},
        {kCmdNewTestament, nullptr, nullptr, false},
        {0, nullptr, nullptr, false},
        {kCmdPentateuch, nullptr, nullptr, false},
        {kCmdHistoricalBooks, nullptr, nullptr, false},
        {kCmdTeachingBooks, nullptr, nullptr, false},
        {kCmdProphetsBooks, nullptr, nullptr, false},
        {kCmdOtherOldBooks, nullptr, nullptr, false},
        {0, nullptr, nullptr, false},
        {kCmdGospels, nullptr, nullptr, false},
        {kCmdEpistles, nullptr, nullptr, false},
        {kCmdCatholicEpistles, nullptr, nullptr, false},
        {kCmdPaulEpistles, nullptr, nullptr, false}}},
      {"&Темы", "&Topics",
       {{kCmdSaveFound, "&Сохранить найденное...", "&Save search result...", false},
        {0, nullptr, nullptr, false},
        {kCmdTopicCatalogue, "&Тематический указатель...", "&Topics catalogue...", false}}},
      {"П&оиск", "&Search",
       {{kCmdSearch, "П&оиск !", "&Search !", false},
        {kCmdFocusQuery, "Стро&ка запроса", "&Query box", false},
        {0, nullptr, nullptr, false},
        {kCmdModeReplace, "Поиск &заменой", "Re&place", false},
        {kCmdModeRefine, "Поиск &пересечением", "Re&fine", false},
        {kCmdModeInclude, "Поиск объед&инением", "&Include", false},
        {kCmdModeExclude, "Поиск искл&ючением", "&Exclude", false},
        {0, nullptr, nullptr, false},
        {kCmdInsertVerse, "&Вставить стих в найденное...", "Inse&rt verse...", false},
        {kCmdDeleteVerse, "&Удалить стих в найденном", "&Delete verse", false},
        {kCmdClearList, "О&чистить список найденного", "&Clear verse list", false},
        {0, nullptr, nullptr, false},
        {kCmdDictionary, "&Словарь", "Dic&tionary", false},
        {0, nullptr, nullptr, false},
        {kCmdFoundChart, "&Картина найденного...", "Found verses c&hart...", false}}},
      {"П&росмотр", "Brows&e",
       {{kCmdPreviousChapter, "&Предыдущая глава", "&Previous chapter", false},
        {kCmdNextChapter, "&Следующая глава", "&Next chapter", false},
        {0, nullptr, nullptr, false},
        {kCmdJumpToVerse, "&Найти стих...", "&Jump to verse...", false},
        {0, nullptr, nullptr, false},
        {kCmdBack, "На&зад", "&Back", false},
        {kCmdForward, "&Вперед", "&Forward", false}}},
      {"&Настройка", "&Options",
       {{kCmdChooseFont, "Выбор &шрифта...", "Choose &font...", false},
        {0, nullptr, nullptr, false},
        {kCmdSystemColours, "&Цвета системы", "&System colours", false},
        {kCmdRememberSession, "&Помнить историю и выбор книг", "&Remember history and chosen books", false}}},
      {"&Справка", "&Help",
       {{kCmdHelpContents, "&Содержание", "&Contents", false},
        {kCmdHelpMainWindow, "О &Главном окне", "About &main window", false},
        {0, nullptr, nullptr, false},
        {kCmdCheckDatabase, "&Проверка базы данных", "Check &database", false},
        {kCmdAbout, "&О программе...", "&About...", false}}},
  };
  return menus;
}

QString MenuItemText(const MenuItem& item, bool russian) {
  // The table row is the command's distance from kCmdAllBooks, so that command takes row 0; the
  // book group commands must be numbered in the order of the table's rows. The range check keeps a
  // command outside the groups from indexing past the table.
  const int row = item.command - kCmdAllBooks;
  if (item.russian == nullptr && row >= 0 && row < kBookGroupCount) {
    const BookGroupTexts& texts = BookGroupTextTable[static_cast<std::size_t>(row)];
    return QString::fromUtf8(russian ? texts.menuRussian : texts.menuEnglish);
  }
  return QString::fromUtf8(russian ? item.russian : item.english);
}

void BuildMenuBar(QMenuBar* menuBar, CommandSet& commands, bool russian) {
  // Without this, building again for the other language would add a second set of popups after the
  // first.
  menuBar->clear();
  const std::vector<MenuPopup>& menus = MenuTemplate();
  for (std::size_t p = 0; p < menus.size(); ++p) {
    const MenuPopup& popup = menus[p];
    QMenu* menu = menuBar->addMenu(QString::fromUtf8(russian ? popup.russian : popup.english));
    // The name comes from the position and not the title, so a popup keeps it in both languages:
    // the topics popup is "popup2" either way.
    menu->setObjectName(QStringLiteral("popup%1").arg(p));
    menu->setToolTipsVisible(false);
    for (const MenuItem& item : popup.items) {
      // Separators carry no texts and no command, so they must be handled before an action is
      // asked for.
      if (item.command == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = commands.Add(item.command);
      // The action is shared, so the new text replaces the other language's wherever the action is
      // used.
      action->setText(MenuItemText(item, russian));
      menu->addAction(action);
    }
    // The comparison is by position: putting a popup before this one in the table means changing
    // kOptionsPopup, and likewise kTopicsPopup.
    if (static_cast<int>(p) == kOptionsPopup) {
      menu->addSeparator();
      menu->addAction(commands.Add(kCmdLanguageSwitch));
    }
    if (static_cast<int>(p) == kTopicsPopup) {
      // The loop needs the recent topic commands to have consecutive numbers. It looks the actions
      // up without creating them and skips those that are missing or hidden, so a topic that
      // becomes visible later is added here only when the menu is built again.
      for (int command = kCmdRecentTopic1; command <= kCmdRecentTopic3; ++command) {
        QAction* action = commands.Action(command);
        if (action != nullptr && action->isVisible()) menu->addAction(action);
      }
    }
    // Enabling is brought up to date just before a popup appears. Naming commands as the context
    // object makes Qt drop the connection when the set is destroyed, so the captured reference is
    // not used after that.
    QObject::connect(menu, &QMenu::aboutToShow, &commands, [&commands] { commands.UpdateEnabling(); });
  }
}

}  // namespace zelmar
