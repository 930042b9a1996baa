#pragma once
// Helpers of the dialog tests: the database of the test build opened once and the
// shared fonts. Answering modal windows and the rule for a missing text come from
// gui_support.h.
#include <QTest>
#include <string>

#include "engine/database.h"
#include "tests/gui/gui_support.h"
#include "tests/support/test_paths.h"
#include "ui/shell/fonts.h"

namespace zelmar::testing {

// Opens the test database the first time; true when it is open.
inline bool OpenTestDatabase() {
  static int state = 0;  // 0 not tried, 1 open, -1 failed
  if (state == 0) {
    state = -1;
    if (HaveDatabase()) {
      const std::string directory = DatabaseDir();
      state = OpenDatabase(directory.c_str()) == nullptr ? 1 : -1;
    }
  }
  return state == 1;
}

inline void UseProgramFonts() {
  AddProgramFont(ProgramFontFolders(QString()));
  CreateSharedFonts();
}

}  // namespace zelmar::testing

// At the top of a test slot that needs the database built from the real text open
// in the process (ZELMAR_QREQUIRE_DATABASE() for the rule on a missing text).
#define ZELMAR_QREQUIRE_TEST_DATABASE()                                                       \
  do {                                                                                        \
    ZELMAR_QREQUIRE_REAL_TEXT();                                                              \
    if (!::zelmar::testing::OpenTestDatabase()) {                                             \
      const QByteArray where = QByteArray::fromStdString(::zelmar::testing::DatabaseDir());   \
      QFAIL("no database that opens at " + where + " (the ctest fixture builds it)");         \
    }                                                                                         \
  } while (0)
