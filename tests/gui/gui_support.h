#pragma once
// Helpers of the GUI tests: answering modal dialogs from inside their own event
// loops, and the rule for the database (a failure under CI=true, else a skip).
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/test_paths.h"

namespace zelmar::testing {

// Runs action on the next modal widget that opens (within timeoutMs), from inside
// its modal loop. The widget is passed to action; a widget that never opens leaves
// *seen false.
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
#define ZELMAR_QREQUIRE_DATABASE()                                                          \
  do {                                                                                      \
    if (!::zelmar::testing::HaveDatabase()) {                                               \
      const QByteArray where = QByteArray::fromStdString(::zelmar::testing::DatabaseDir()); \
      if (::zelmar::testing::RunningInCi()) QFAIL("no database at " + where);               \
      QSKIP("no database at " + where);                                                     \
    }                                                                                       \
  } while (0)
