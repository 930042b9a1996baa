#pragma once
// A named child of a window for the GUI tests, found or the test failed cleanly.
#include <QDialog>
#include <QString>
#include <QTest>
#include <QWidget>

namespace zelmar::testing {

// The child of window called name. When there is none (a different window or
// message opened than the test expects, or none) the test fails here and window
// is closed, so that a modal loop it runs ends and the test goes on to its end
// instead of dereferencing a null pointer.
template <typename T>
T* NamedChild(QWidget* window, const QString& name, const char* file, int line) {
  T* child = window != nullptr ? window->findChild<T*>(name) : nullptr;
  if (child == nullptr) {
    const QString what = QStringLiteral("no %1 called \"%2\" in %3")
                             .arg(QString::fromLatin1(T::staticMetaObject.className()), name,
                                  window != nullptr ? QStringLiteral("the window \"%1\" (%2)")
                                                          .arg(window->windowTitle(),
                                                               QString::fromLatin1(window->metaObject()->className()))
                                                    : QStringLiteral("no window"));
    QTest::qFail(qPrintable(what), file, line);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
    } else if (window != nullptr) {
      window->close();
    }
  }
  return child;
}

}  // namespace zelmar::testing

// Declares Type* var, the child of window called name; returns from the test
// function or callback (after the failure is recorded) when there is none.
#define ZELMAR_CHILD(var, Type, window, name)                                                  \
  Type* var = ::zelmar::testing::NamedChild<Type>((window), (name), __FILE__, __LINE__); \
  if (var == nullptr) return
