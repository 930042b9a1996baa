#pragma once
// "Check database" of the Help menu: the database files against the checksums the
// builder wrote beside them, the result in a message box. The structures were
// checked when the database was opened at start.
#include <QString>
#include <string>

class QWidget;

#include "engine/text/database_check.h"

namespace zelmar {

// The text of the result in the menu's language.
QString DatabaseCheckText(const ManifestCheck& check, bool russian);

// Checks the database folder directory (with the wait cursor) and shows the result
// in the menu's language.
// owner: the window the message belongs to.
void RunDatabaseCheck(QWidget* owner, const std::string& directory, bool russian);

}  // namespace zelmar
