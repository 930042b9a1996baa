#include "ui/shell/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"

namespace zelmar {

const std::vector<MenuPopup>& MenuTemplate() {
  static const std::vector<MenuPopup> menus = {
      {"&Файл", "&File",
       {{kCmdCopy, "&Копирование...", "&Copy...", false},
        {0, nullptr, nullptr, false},
        {kCmdExit, "&Выход", "&Exit", false}}},
      {"&Книги", "&Books",
       {{kCmdChosenBooks, "Выбранные книги...", "Selected books...", false},
        {0, nullptr, nullptr, false},
        {kCmdAllBooks, "Все книги", "All books", true},
        {kCmdOldTestament, "Ветхий завет", "Old testament", false},
        {kCmdNewTestament, "Новый завет", "New testament", false},
        {0, nullptr, nullptr, false},
        {kCmdPentateuch, "Пятикнижие", "Pentateuch", false},
        {kCmdHistoricalBooks, "Исторические книги ВЗ", "AT Historical", false},
        {kCmdTeachingBooks, "Учительные книги ВЗ", "AT Sermons", false},
        {kCmdProphetsBooks, "Пророческие книги ВЗ", "AT Prophets", false},
        {kCmdOtherOldBooks, "Прочие книги ВЗ", "AT Others", false},
        {0, nullptr, nullptr, false},
        {kCmdGospels, "Евангелия", "Gospels", false},
        {kCmdEpistles, "Послания", "Epistoles", false},
        {kCmdCatholicEpistles, "Соборные послания", "Catholic epistoles", false},
        {kCmdPaulEpistles, "Послания Павла", "Paul epistoles", false}}},
      {"&Темы", "&Topics",
       {{kCmdSaveFound, "&Сохранить найденное...", "&Save search result...", false},
        {0, nullptr, nullptr, false},
        {kCmdTopicCatalogue, "&Тематический указатель...", "&Topics catalogue...", false}}},
      {"П&оиск", "&Search",
       {{kCmdSearch, "П&оиск !", "&Search !", false},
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
        {kCmdDictionary, "&Словарь", "Dic&tionary", false}}},
      {"П&росмотр", "Brows&e",
       {{kCmdPreviousChapter, "&Предыдущая глава", "&Previous chapter", false},
        {kCmdNextChapter, "&Следующая глава", "&Next chapter", false},
        {0, nullptr, nullptr, false},
        {kCmdJumpToVerse, "&Найти стих...", "&Jump to verse...", false},
        {0, nullptr, nullptr, false},
        {kCmdBack, "На&зад", "&Back", false},
        {kCmdForward, "&Вперед", "&Forward", false}}},
      {"&Настройка", "&Options",
       {{kCmdChooseFont, "Выбор &шрифта...", "Choose &font...", false}}},
      {"&Справка", "&Help",
       {{kCmdHelpContents, "&Содержание", "&Contents", false},
        {kCmdHelpMainWindow, "О &Главном окне", "About &main window", false},
        {0, nullptr, nullptr, false},
        {kCmdAbout, "&О программе...", "&About...", false}}},
  };
  return menus;
}

void BuildMenuBar(QMenuBar* menuBar, CommandSet& commands, bool russian) {
  menuBar->clear();
  const std::vector<MenuPopup>& menus = MenuTemplate();
  for (std::size_t p = 0; p < menus.size(); ++p) {
    const MenuPopup& popup = menus[p];
    QMenu* menu = menuBar->addMenu(QString::fromUtf8(russian ? popup.russian : popup.english));
    menu->setObjectName(QStringLiteral("popup%1").arg(p));
    menu->setToolTipsVisible(false);
    for (const MenuItem& item : popup.items) {
      if (item.command == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = commands.Add(item.command);
      action->setText(QString::fromUtf8(russian ? item.russian : item.english));
      menu->addAction(action);
    }
    if (static_cast<int>(p) == kOptionsPopup) {
      menu->addSeparator();
      menu->addAction(commands.Add(kCmdLanguageSwitch));
    }
    if (static_cast<int>(p) == kTopicsPopup) {
      for (int command = kCmdRecentTopic1; command <= kCmdRecentTopic3; ++command) {
        QAction* action = commands.Action(command);
        if (action != nullptr && action->isVisible()) menu->addAction(action);
      }
    }
    QObject::connect(menu, &QMenu::aboutToShow, &commands, [&commands] { commands.UpdateEnabling(); });
  }
}

}  // namespace zelmar
