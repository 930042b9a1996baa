#pragma once
// The application: start-up and shutdown around the main window.
//
// Start-up: a second copy only brings the first to the front and ends with 1; the
// data directory is the first argument, else the program file's folder; the
// database is opened and the program's font added (both before either result is
// looked at); a failure of either is shown and ends the program with -1; then the
// main window runs until it closes. Shutdown undoes each step in reverse.
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace zelmar {

class GuardedApplication;
class SingleInstanceServer;
class ZelmarDialog;
class ZelmarFrameWindow;

class ZelmarApp {
 public:
  // Opens the database of dataDirectory, adds the program's font, creates the
  // shared fonts. A QApplication must exist.
  explicit ZelmarApp(const QString& dataDirectory);
  // The same with the folders where the font file is looked for given.
  ZelmarApp(const QString& dataDirectory, const QStringList& fontFolders);
  // Closes the database, deletes the fonts, removes the font.
  ~ZelmarApp();
  ZelmarApp(const ZelmarApp&) = delete;
  ZelmarApp& operator=(const ZelmarApp&) = delete;

  // Null on success, else the database's error text.
  const char* databaseError() const { return databaseError_; }
  bool fontResourceAdded() const { return fontResourceAdded_; }

  // Shows the first failure of the set-up: 0 when there is none, else -1 after the
  // message was answered.
  int ReportSetupFailure() const;

  // Creates the main window with the main dialog as its client, shows it and
  // starts answering second copies. startRussian: the Russian menu first.
  ZelmarFrameWindow* CreateMainWindow(bool startRussian);
  ZelmarFrameWindow* mainWindow() const { return frame_; }
  ZelmarDialog* mainDialog() const { return dialog_; }

  // Puts back what settings kept from the last run (the window, the splitter, the
  // verse, the font, the options), and keeps the state there when the main window
  // closes. Call after CreateMainWindow.
  void KeepSettingsIn(QSettings* settings);

  // Runs the event loop until the main window closes; the loop's result.
  int Run();

 private:
  QString dataDirectory_;
  const char* databaseError_ = nullptr;
  bool fontResourceAdded_ = false;
  ZelmarDialog* dialog_ = nullptr;
  ZelmarFrameWindow* frame_ = nullptr;
  std::unique_ptr<SingleInstanceServer> instanceServer_;
  std::unique_ptr<QSettings> settings_;
};

// The data directory: the first argument after the program's name, unchanged, else
// the folder of the program file.
QString DataDirectoryFromArguments(const QStringList& arguments);

// True when the system's language (QLocale's default) is Russian.
bool SystemLanguageIsRussian();

// The whole program on an existing QApplication: its exit code. guard, when given,
// is that application, told the main window for its messages.
int RunZelmar(const QStringList& arguments, GuardedApplication* guard = nullptr);

}  // namespace zelmar
