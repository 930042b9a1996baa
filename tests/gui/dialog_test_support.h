#pragma once
// Helpers of the dialog tests: the database of the test build opened once, the
// shared fonts, answering a modal window from inside its own loop, and the rule for
// a missing database (a failure under CI=true, else a skip).
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "engine/text/database.h"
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

// Runs action on the next modal window that opens (within timeoutMs), from inside
// its modal loop; *seen tells whether one opened.
inline void OnNextModal(std::function<void(QWidget*)> action, bool* seen = nullptr, int timeoutMs = 5000) {
  if (seen != nullptr) *seen = false;
  QWidget* before = QApplication::activeModalWidget();
  auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [before, action, seen, deadline, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != before && modal->isVisible()) {
      if (seen != nullptr) *seen = true;
      action(modal);
      return;
    }
    if (!deadline->hasExpired()) QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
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
