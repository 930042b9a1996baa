#pragma once
// What the program keeps between runs, in the desktop's usual place for settings
// (QSettings, INI form): the window's size and place, the splitter (as the width of
// the found list's pane, which stays put while the window is sized), the verse last
// shown, the text font, the menu language and the two options of "Настройка".
// The query history, the chosen books and the recent topics are kept only while
// the option "Помнить историю и выбор книг" is on.
//
// Reading never fails: a file that is damaged, or a value of the wrong kind or out
// of range, is passed over and that setting keeps its default.
#include <QByteArray>
#include <QFont>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/search/book_groups.h"

class QSettings;

namespace zelmar {

class ZelmarDialog;
class ZelmarFrameWindow;

struct ProgramSettings {
  QByteArray windowGeometry;
  std::optional<int> listPaneWidth;  // the splitter: the found list's pane, in pixels
  std::optional<int32_t> verseNumber;
  std::optional<QFont> font;
  std::optional<bool> russianMenu;
  bool systemColours = false;
  bool remembersSession = false;
  // Kept only with remembersSession.
  QStringList queryHistory;
  std::optional<BookSet> books;
  std::vector<std::string> recentTopics;  // code page 1251, most recent first

  // Reads what settings hold; defaults where it holds nothing usable.
  static ProgramSettings Read(QSettings& settings);
  void Write(QSettings& settings) const;

  // The state of the running program, and the state put back into it.
  static ProgramSettings Of(const ZelmarFrameWindow& frame, ZelmarDialog& dialog);
  void ApplyTo(ZelmarFrameWindow& frame, ZelmarDialog& dialog) const;
};

// The settings of the program for this user: ~/.config/zelmar/zelmar.conf on Linux
// (XDG_CONFIG_HOME is honoured).
QSettings* OpenUserSettings();

}  // namespace zelmar
