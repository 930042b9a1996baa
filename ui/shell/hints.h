#pragma once
// The hint that the status bar shows while a menu item is highlighted or the mouse
// is over a tool bar gadget. The hints are Russian under both menus.
#include <QString>

namespace zelmar {

// The hint of a command or gadget identifier; empty when it has none.
QString HintText(int id);

}  // namespace zelmar
