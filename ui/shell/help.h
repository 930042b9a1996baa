#pragma once
// Help: the manual's HTML pages (resources/help) in a help window of our own, one
// page or anchor per context number; and the routing of the F1 key.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace zelmar {

class ZelmarFrameWindow;

// The page of a context number (kHelpContents and the numbers of commands.h);
// the contents page for an unknown number.
QUrl HelpPage(int context);

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // The one help window, created on first use; null before.
  static HelpWindow* Instance();
  static HelpWindow* Open();

  void ShowContext(int context);
  int context() const { return context_; }
  QTextBrowser* browser() const { return browser_; }

 private:
  HelpWindow();

  QTextBrowser* browser_ = nullptr;
  int context_ = -1;
};

// Opens the help window at the page of context and brings it to the front.
void ShowHelp(int context);

// F1 anywhere in the program: in a modal dialog it presses the dialog's help
// button (the button named "998"), if it has one; with a menu open, or anywhere in
// the main window and its controls, it sends command 998 to the main window.
class HelpKeyRouter : public QObject {
  Q_OBJECT

 public:
  explicit HelpKeyRouter(QObject* parent = nullptr);
  // Installs one router on the application (once); F1 outside a modal dialog goes
  // to frame (nothing without one).
  static void Install(ZelmarFrameWindow* frame = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<ZelmarFrameWindow> frame_;
};

}  // namespace zelmar
