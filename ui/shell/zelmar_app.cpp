/*
 * Ties start-up, the main window's life and shutdown together. RunZelmar first tries to hand over
 * to a running copy, then builds a ZelmarApp, whose constructor records set-up results for
 * ReportSetupFailure instead of stopping. CreateMainWindow must come before KeepSettingsIn, which
 * needs both the frame and the dialog, and Run then holds the event loop. The destructor deletes
 * the windows before it closes the database and deletes the shared fonts.
 */
#include "ui/shell/zelmar_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>

#include "engine/text/data_location.h"
#include "engine/database.h"
#include "engine/text/wait_cursor.h"
#include "ui/dialogs/message.h"
#include "ui/main/dialog_registry.h"
#include "ui/main/program_settings.h"
#include "ui/main/state_probe.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/captions.h"
#include "ui/shell/fonts.h"
#include "ui/shell/guarded_application.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/help.h"
#include "ui/shell/single_instance.h"

namespace zelmar {

namespace {

// Qt keeps override cursors on a stack, so each call with true needs one with false to bring the
// old cursor back.
void ShowWaitCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace

ZelmarApp::ZelmarApp(const QString& dataDirectory)
    : ZelmarApp(dataDirectory, ProgramFontFolders(dataDirectory)) {}

ZelmarApp::ZelmarApp(const QString& dataDirectory, const QStringList& fontFolders)
    : dataDirectory_(dataDirectory) {
  applicationName.clear();
  databaseError_ = OpenDatabase(QFile::encodeName(dataDirectory).constData());
  fontResourceAdded_ = AddProgramFont(fontFolders);
  CreateSharedFonts();
  SetWaitCursorHandler(ShowWaitCursor);
}

ZelmarApp::~ZelmarApp() {
  // With the server gone first, no second copy can ask for a frame that is being deleted.
  instanceServer_.reset();
  delete frame_;  // the dialog is the frame's child
  frame_ = nullptr;
  dialog_ = nullptr;
  if (HelpWindow* help = HelpWindow::Instance()) delete help;
  SetWaitCursorHandler(nullptr);
  CloseDatabase();
  DeleteSharedFonts();
  RemoveProgramFont();
  applicationName.clear();
}

int ZelmarApp::ReportSetupFailure() const {
  if (databaseError_ != nullptr) {
    ShowMessage(nullptr, QString::fromLocal8Bit(databaseError_), QString(), kStyleOkCancel, kIconExclamation);
    return -1;
  }
  if (!fontResourceAdded_) {
    ShowMessage(nullptr, QStringLiteral("Не корректно установлена программа (шрифт)!"), QString(), kStyleOkCancel,
                kIconExclamation);
    return -1;
  }
  return 0;
}

ZelmarFrameWindow* ZelmarApp::CreateMainWindow(bool startRussian) {
  dialog_ = new ZelmarDialog(StandardMainDialogs());
  frame_ = new ZelmarFrameWindow(dialog_);
  HelpKeyRouter::Install(frame_);
  frame_->Setup(startRussian);
  frame_->show();
  instanceServer_ = std::make_unique<SingleInstanceServer>();
  QObject::connect(instanceServer_.get(), &SingleInstanceServer::activationRequested, frame_,
                   &ZelmarFrameWindow::BringToFront);
  instanceServer_->Listen();
  return frame_;
}

void ZelmarApp::KeepSettingsIn(QSettings* settings) {
  // Ownership passes here, even when the next line returns early.
  settings_.reset(settings);
  if (frame_ == nullptr || dialog_ == nullptr || settings_ == nullptr) return;
  ProgramSettings::Read(*settings_).ApplyTo(*frame_, *dialog_);
  // The lambda looks at settings_ when the window closes, not now. The frame is the connection's
  // context, so the connection ends with it.
  QObject::connect(frame_, &ZelmarFrameWindow::closing, frame_, [this] {
    // Written whole, also over a file whose contents could not be used.
    if (settings_ != nullptr) ProgramSettings::Of(*frame_, *dialog_).Write(*settings_);
  });
}

int ZelmarApp::Run() {
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}

QString DataDirectoryFromArguments(const QStringList& arguments) {
  if (arguments.size() > 1) return arguments.at(1);
  // The program's own folder, unless it was installed apart from its database.
  const std::string programFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  // The path travels as a std::string in the file system's encoding, so encodeName and decodeName
  // must stay a pair.
  return QFile::decodeName(QByteArray::fromStdString(DefaultDataDirectory(programFolder)));
}

bool SystemLanguageIsRussian() { return QLocale().language() == QLocale::Russian; }

int RunZelmar(const QStringList& arguments, GuardedApplication* guard) {
  if (ActivateRunningCopy()) return 1;
  ZelmarApp app(DataDirectoryFromArguments(arguments));
  if (app.ReportSetupFailure() != 0) return -1;
  QSettings* settings = OpenUserSettings();
  // Read ahead of KeepSettingsIn because the menu's language is needed to create the window; with
  // no stored choice the system's language decides.
  const std::optional<bool> russian = ProgramSettings::Read(*settings).russianMenu;
  app.CreateMainWindow(russian.value_or(SystemLanguageIsRussian()));
  if (guard != nullptr) guard->SetMainWindow(app.mainWindow());
  app.KeepSettingsIn(settings);
  StateProbe::FromEnvironment(app.mainWindow(), app.mainDialog());
  return app.Run();
}

}  // namespace zelmar
