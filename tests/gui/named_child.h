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
inline QString WindowName(QWidget* window) {
  return window != nullptr ? QStringLiteral("the window \"%1\" (%2)")
                                 .arg(window->windowTitle(), QString::fromLatin1(window->metaObject()->className()))
                           : QStringLiteral("no window");
}

// Fails the test with what and closes window.
inline void FailAndClose(QWidget* window, const QString& what, const char* file, int line) {
  QTest::qFail(qPrintable(what), file, line);
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    dialog->reject();
  } else if (window != nullptr) {
    window->close();
  }
}

template <typename T>
T* NamedChild(QWidget* window, const QString& name, const char* file, int line) {
  T* child = window != nullptr ? window->findChild<T*>(name) : nullptr;
  if (child == nullptr) {
    FailAndClose(window,
                 QStringLiteral("no %1 called \"%2\" in %3")
                     .arg(QString::fromLatin1(T::staticMetaObject.className()), name, WindowName(window)),
                 file, line);
  }
  return child;
}

// window as the T the test expects it to be; else, as for NamedChild, the test
// fails and window is closed.
template <typename T>
T* WindowAs(QWidget* window, const char* file, int line) {
  T* typed = qobject_cast<T*>(window);
  if (typed == nullptr) {
    FailAndClose(window,
                 QStringLiteral("%1 is no %2").arg(WindowName(window), QString::fromLatin1(T::staticMetaObject.className())),
                 file, line);
  }
  return typed;
}

}  // namespace zelmar::testing

// Declares Type* var, the child of window called name; returns from the test
// function or callback (after the failure is recorded) when there is none.
#define ZELMAR_CHILD(var, Type, window, name)                                                  \
  Type* var = ::zelmar::testing::NamedChild<Type>((window), (name), __FILE__, __LINE__); \
  if (var == nullptr) return

// Declares Type* var, window as a Type; returns as ZELMAR_CHILD does when it is none.
#define ZELMAR_WINDOW_AS(var, Type, window)                                         \
  Type* var = ::zelmar::testing::WindowAs<Type>((window), __FILE__, __LINE__); \
  if (var == nullptr) return
