#pragma once
// Helpers of the GUI tests: answering modal dialogs from inside their own event
// loops, typing, the database the program runs on, and the running program.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "engine/database.h"
#include "tests/gui/modal_watch.h"
#include "tests/support/test_paths.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/idle_loop.h"
#include "ui/shell/zelmar_app.h"

namespace zelmar::testing {

// The index the catalogue gives a new topic, or -1 when it refuses it.
inline int CreateTopicAt(TopicsCatalog& catalog, const Topic& topic) {
  int index = -1;
  return catalog.CreateTopic(topic, &index).ok() ? index : -1;
}


// Types text into widget key by key: Latin characters as their keys (as a Latin
// keyboard sends them), any other character as a key event that carries it.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(widget, static_cast<char>(c.unicode()));
    } else {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &release);
    }
  }
}

// Types text as the keyboard does, through window: an open pop-up (the query
// history's completion list) gets the keys first and hands them on, shortcuts are
// tried, and the rest goes to the focus widget. Latin characters come as their
// keys, any other character as the key of its capital carrying it.
inline void TypeKeys(QWindow* window, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(window, static_cast<char>(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                          Qt::NoModifier);
    }
  }
}

// One key with its modifiers, through window as above.
inline void PressKey(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(window, key, modifiers);
}

// The database the program runs on in these tests: the one the build's test
// fixture makes from the real text. Empty when it is missing or does not open.
inline const QString& TestDatabase() {
  static const QString directory = [] {
    if (!HaveDatabase()) return QString();
    const std::string real = DatabaseDir();
    const bool opens = OpenDatabase(real.c_str()) == nullptr;
    CloseDatabase();
    return opens ? QString::fromStdString(real) : QString();
  }();
  return directory;
}

// A data directory of its own for tests that write topics: the test database's
// files linked into folder, and a DATA folder of its own.
inline bool LinkDatabase(const QTemporaryDir& folder) {
  const QDir source(TestDatabase());
  bool ok = folder.isValid();
  for (const QString& name : source.entryList(QDir::Files)) {
    ok = ok && QFile::link(source.filePath(name), folder.filePath(name));
  }
  return ok;
}

}  // namespace zelmar::testing

// At the top of a test slot that needs the real text: without it a skip (a
// failure under CI=true).
#define ZELMAR_QREQUIRE_REAL_TEXT()                                                        \
  do {                                                                                     \
    if (!::zelmar::testing::HaveRealText()) {                                              \
      const QByteArray text = QByteArray::fromStdString(::zelmar::testing::UsfmDir());     \
      if (::zelmar::testing::RunningInCi()) QFAIL("the Synodal text is missing: " + text); \
      QSKIP("the Synodal text is missing: " + text);                                       \
    }                                                                                      \
  } while (0)

// At the top of a test slot that runs the program on the database built from the
// real text. With the text there, a database that is missing or does not open is a
// failure.
#define ZELMAR_QREQUIRE_DATABASE()                                                          \
  do {                                                                                      \
    ZELMAR_QREQUIRE_REAL_TEXT();                                                            \
    if (::zelmar::testing::TestDatabase().isEmpty()) {                                      \
      const QByteArray where = QByteArray::fromStdString(::zelmar::testing::DatabaseDir()); \
      QFAIL("no database that opens at " + where + " (the ctest fixture builds it)");       \
    }                                                                                       \
  } while (0)

namespace zelmar::testing {

// The program on the test database, its main window shown and its first refresh
// done.
struct RunningProgram {
  std::unique_ptr<ZelmarApp> app;
  ZelmarFrameWindow* frame = nullptr;
  ZelmarDialog* dialog = nullptr;

  explicit RunningProgram(bool russian = true, const QString& directory = QString())
      : app(std::make_unique<ZelmarApp>(directory.isEmpty() ? TestDatabase() : directory)) {
    if (app->databaseError() != nullptr) return;
    frame = app->CreateMainWindow(russian);
    dialog = app->mainDialog();
    Idle();
  }

  bool ok() const { return frame != nullptr; }

  // Lets the deferred refresh run to its end.
  void Idle() const {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      frame->idle().RunUntilIdle();
    }
  }

  // Runs command; a message box it opens is answered with the button of answer
  // (Enter when the box has no such button), and its text returned (empty when
  // none opened).
  QString Execute(int command, int answer = 6) const {
    QString text;
    auto watch = OnNextModal([&text, answer](QWidget* box) {
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("1001"))) text = label->text();
      if (auto* button = box->findChild<QPushButton*>(QString::number(answer))) {
        button->click();
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    frame->Execute(command);
    *watch = false;
    Idle();
    return text;
  }

  // The main window active, as when a person works in it. Keys sent to a window
  // that is not active reach no focus widget, so a window that does not become
  // active fails the test here rather than in a check of what was typed (the
  // offscreen platform activates at once; a desktop without a window manager
  // may not).
  QWindow* Window() const {
    if (QApplication::activeWindow() != frame) {
      frame->activateWindow();
      if (!QTest::qWaitForWindowActive(frame)) {
        QTest::qFail("the main window did not become active", __FILE__, __LINE__);
      }
      // The focus widget hears of the activation after the window does.
      QTest::qWait(1);
    }
    return frame->windowHandle();
  }

  // Types query into the query field and presses Enter, through the window as
  // the keyboard does; the text of the message the search showed (answered with
  // Enter), empty when none.
  QString Search(const QString& query) const {
    QWindow* window = Window();
    QLineEdit* edit = dialog->queryEdit();
    edit->setFocus();
    edit->clear();
    TypeKeys(window, query);
    QString text;
    auto watch = OnNextModal([&text](QWidget* box) {
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("1001"))) text = label->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    PressKey(window, Qt::Key_Return);
    *watch = false;
    Idle();
    return text;
  }
};

}  // namespace zelmar::testing
