#pragma once
// Answering a modal window from inside its own event loop, for the GUI tests.
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace zelmar::testing {

// Runs action on the next modal widget that opens (within timeoutMs), from inside
// its modal loop. The widget is passed to action; a widget that never opens leaves
// *seen false. Setting the returned flag to false stops the watch.
//
// The watch is a timer owned by the application, deleted when it has done its work
// or given up. It acts only while the test function (and data row) that set it
// runs: a test that failed before its modal window opened returns with the watch
// still set, and the action, which holds references into that test's frame, must
// not run on a window of the next test.
inline std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> action, bool* seen = nullptr,
                                         int timeoutMs = 5000) {
  if (seen != nullptr) *seen = false;
  auto watching = std::make_shared<bool>(true);
  // Guarded: a message box answered before the next one opens is often destroyed
  // and the next made at the same address (both live on ShowMessage's stack).
  const QPointer<QWidget> before = QApplication::activeModalWidget();
  const QDeadlineTimer deadline(timeoutMs);
  const auto currentTest = [] {
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
  };
  const QByteArray owner = currentTest();
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    if (!*watching || deadline.hasExpired() || currentTest() != owner) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != before.data() && modal->isVisible()) {
      *watching = false;
      if (seen != nullptr) *seen = true;
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
  return watching;
}

}  // namespace zelmar::testing
