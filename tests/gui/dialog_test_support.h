#pragma once
// Helpers of the dialog tests: the database of the test build opened once, the
// shared fonts, and the rule for a missing database (a failure under CI=true, else
// a skip). Answering modal windows comes from gui_support.h.
#include <QTest>
#include <string>

#include "engine/text/database.h"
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

// At the top of a test slot that needs the database built from the real text.
#define ZELMAR_QREQUIRE_TEST_DATABASE()                                                      \
  do {                                                                                       \
    if (!::zelmar::testing::OpenTestDatabase()) {                                            \
      const QByteArray where = QByteArray::fromStdString(::zelmar::testing::DatabaseDir());  \
      if (::zelmar::testing::RunningInCi()) QFAIL("no database at " + where);                \
      QSKIP("no database at " + where);                                                      \
    }                                                                                        \
  } while (0)
