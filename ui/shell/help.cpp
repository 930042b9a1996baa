/*
 * Keeps at most one help window, reached through a guarded pointer, and one key filter on the
 * application. ShowHelp opens or reuses the window, fits its parent to the active modal dialog,
 * and has ShowContext turn the number into a qrc address through HelpPage. F1 takes another way:
 * HelpKeyRouter does not open the window itself but clicks a dialog's button or runs kCmdHelp on
 * the frame.
 */
#include "ui/shell/help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/shell/commands.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/icons.h"
#include "ui/shell/resources.h"

namespace zelmar {

namespace {

// The window deletes itself on closing, or goes with a dialog that owns it; the QPointer then
// turns null, and Open builds a new one.
QPointer<HelpWindow> helpWindow;
HelpKeyRouter* router = nullptr;

struct HelpPageRow {
  int context;
  const char* page;
};

const HelpPageRow kPages[] = {
    {kHelpContents, "index.html"},      {kHelpMainWindow, "main.html"},
    {kHelpCopy, "copy.html"},           {kHelpBooks, "books.html"},
    {kHelpTopics, "topics.html"},       {kHelpChooseVerse, "verse.html"},
    {kHelpDictionary, "dictionary.html"},
};

}  // namespace

QUrl HelpPage(int context) {
  const char* page = kPages[0].page;
  for (const HelpPageRow& row : kPages) {
    if (row.context == context) page = row.page;
  }
  return QUrl(QStringLiteral("qrc:/help/") + QString::fromLatin1(page));
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(MainWindowIcon());
  setWindowTitle(QStringLiteral("Зельмар - справка"));
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);
  QFile style(QStringLiteral(":/help/style.css"));
  if (style.open(QIODevice::ReadOnly)) browser_->document()->setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  // The title follows the page, also when the reader moves by a link; a page without a title
  // leaves the plain caption.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Зельмар - справка")
                                   : QStringLiteral("Зельмар - ") + title);
  });
  resize(620, 520);
}

HelpWindow* HelpWindow::Instance() { return helpWindow.data(); }

HelpWindow* HelpWindow::Open() {
  // Must come before the constructor, which already reads the style sheet from the resources.
  InitProgramResources();
  if (helpWindow.isNull()) helpWindow = new HelpWindow();
  return helpWindow.data();
}

void HelpWindow::ShowContext(int context) {
  context_ = context;
  browser_->setSource(HelpPage(context));
}

void ShowHelp(int context) {
  HelpWindow* window = HelpWindow::Open();
  // Over a modal dialog the help window must belong to it to take input; it then
  // closes with the dialog.
  QWidget* modal = QApplication::activeModalWidget();
  // The parent changes only when it differs, because setParent hides the window; the show() below
  // brings it back.
  if (modal != nullptr && window->parentWidget() != modal) {
    window->setParent(modal, Qt::Window);
  } else if (modal == nullptr && window->parentWidget() != nullptr) {
    window->setParent(nullptr, Qt::Window);
  }
  window->ShowContext(context);
  window->show();
  window->raise();
  window->activateWindow();
}

HelpKeyRouter::HelpKeyRouter(QObject* parent) : QObject(parent) {}

void HelpKeyRouter::Install(ZelmarFrameWindow* frame) {
  if (router == nullptr && qApp != nullptr) {
    router = new HelpKeyRouter(qApp);
    qApp->installEventFilter(router);
  }
  // A later call only changes the frame, so the filter is never installed twice.
  if (router != nullptr) router->frame_ = frame;
}

bool HelpKeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->isAutoRepeat()) return QObject::eventFilter(watched, event);
  // Key events reach the filter once per object on their way up; act on the first.
  auto* widget = qobject_cast<QWidget*>(watched);
  // The first object to see a key may be the native window and not a widget; false lets the event
  // go on to the widget.
  if (widget == nullptr) return false;
  // F1 inside the help window is left to that window.
  if (HelpWindow* help = HelpWindow::Instance(); help != nullptr && widget->window() == help) return false;

  // An open menu is tested before a modal dialog, so its F1 goes to the frame.
  if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr) {
    if (frame_ != nullptr) frame_->Execute(kCmdHelp);
    return true;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The key is consumed even when the dialog has no such button.
    if (auto* button = modal->findChild<QAbstractButton*>(QStringLiteral("998"))) button->click();
    return true;
  }
  if (frame_ != nullptr) {
    frame_->Execute(kCmdHelp);
    return true;
  }
  return false;
}

}  // namespace zelmar
