/*
 * Wraps event delivery in a try block, so that a std::exception escaping a handler is turned into
 * text by ExceptionMessage and shown over the main window.
 */
#include "ui/shell/guarded_application.h"

#include <QFile>
#include <exception>
#include <new>

#include "engine/search/query_error.h"
#include "engine/database.h"
#include "ui/dialogs/message.h"
#include "ui/shell/codepage.h"

namespace zelmar {

QString ExceptionMessage(const std::exception& e, const QString& dataDirectory) {
  // The what() of bad_alloc names only the exception, so the engine's own out-of-memory text
  // replaces it.
  const QString what = dynamic_cast<const std::bad_alloc*>(&e) != nullptr
                           ? FromWindows(ErrorMessageOf(kQueryNoMemory))
                           : QString::fromLocal8Bit(e.what());
  // With no directory the text starts with ".: ".
  return (dataDirectory.isEmpty() ? QStringLiteral(".") : dataDirectory) + QStringLiteral(": ") + what;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowMessage(mainWindow_.data(), ExceptionMessage(e, QFile::decodeName(QByteArray::fromStdString(DataDirectory()))), QString(),
                kStyleOkCancel, kIconExclamation);
  }
  return false;
}

}  // namespace zelmar
