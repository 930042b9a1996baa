#pragma once
// The program's QApplication. An exception thrown by an event handler (memory
// refused while reading a damaged database, say) would otherwise end the program
// without a word; here it becomes a message, and the program goes on.
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace zelmar {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
  // The window a message about an exception belongs to when no dialog is open.
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

 private:
  QPointer<QWidget> mainWindow_;
};

// The text shown for an exception that reached the event loop: the engine's
// message for memory refused, else the exception's own text, with the data
// directory whose files the program reads.
QString ExceptionMessage(const std::exception& e, const QString& dataDirectory);

}  // namespace zelmar
