#pragma once
// The keyboard shortcuts of the main window's commands, shown beside their menu
// items: the query box, back and forward, the chapter steps and one for each
// dialog of the tool bar.
#include <QKeySequence>
#include <QList>

namespace zelmar {

// The shortcuts of command, the one shown in the menu first; empty when none.
QList<QKeySequence> CommandShortcuts(int command);

}  // namespace zelmar
