#pragma once
// A window into the running program for scenario tests that drive the real
// program from outside with real input: when the environment variable
// ZELMAR_STATE_FILE names a file, the program writes what a reader sees there, as
// JSON, whenever it changes (checked ten times a second): the verse at the top of
// the text view, the current verse, the tool bar boxes, the status bar, the found
// list's visible rows with their places on the screen, the places of the controls
// a reader uses, the topics of the catalogue, an open dialog with its buttons, and
// the window's geometry. The file is written whole (a temporary file renamed).
// Without the variable nothing of this exists.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zelmar {

class ZelmarDialog;
class ZelmarFrameWindow;

class StateProbe : public QObject {
  Q_OBJECT

 public:
  StateProbe(ZelmarFrameWindow* frame, ZelmarDialog* dialog, QString path);

  // The state as the probe writes it.
  QByteArray State() const;

  // A probe for the file the environment names, or null.
  static StateProbe* FromEnvironment(ZelmarFrameWindow* frame, ZelmarDialog* dialog);

 private:
  void WriteIfChanged();

  ZelmarFrameWindow* frame_;
  ZelmarDialog* dialog_;
  QString path_;
  QByteArray written_;
  QTimer timer_;
};

}  // namespace zelmar
