#pragma once
// The main window: the menu bar in one of two languages, the tool bar with its
// buttons and the book, chapter and verse boxes, the status bar with the hint field
// and three fields, and the main dialog as its client.
#include <QMainWindow>
#include <QString>

class QActionGroup;
class QComboBox;
class QLabel;
class QToolBar;

namespace zelmar {

class CommandSet;
class FrameClient;
class IdleLoop;

class ZelmarFrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the frame around client: 640 by 480, tool bar and status bar.
  explicit ZelmarFrameWindow(FrameClient* client);
  ~ZelmarFrameWindow() override;

  // The set-up after construction: centre on the desktop, fill the book and chapter
  // boxes, choose the start language (russian: the system's language is Russian)
  // and apply it.
  void Setup(bool startRussian);

  // Runs a command as the menus and the tool bar do.
  void Execute(int command);
  CommandSet& commands() const { return *commands_; }
  IdleLoop& idle() const { return *idle_; }
  FrameClient* client() const { return client_; }

  // Language switch: applies the language that switchToRussian names, then flips it.
  void ApplyLanguageSwitch();
  bool ShowsRussianMenu() const { return switchToRussian_ == 0; }
  int switchToRussian() const { return switchToRussian_; }

  // Status bar fields 1 (book set), 2 (search mode) and 3 (chapter); 0 is the hint.
  void SetStatusField(int field, const QString& text);
  QString StatusField(int field) const;

  QComboBox* bookBox() const { return bookBox_; }
  QComboBox* chapterBox() const { return chapterBox_; }
  QComboBox* verseBox() const { return verseBox_; }
  QToolBar* toolBar() const { return toolBar_; }

  // Check mark of a command's menu item (and, for the search modes, the pressed
  // state of its button).
  void SetChecked(int command, bool checked);
  bool IsChecked(int command) const;

  // The recent topics at the end of the "Темы" popup: commands 392 + place.
  void SetRecentTopics(const QStringList& names);

  // A second start of the program asks the running one to come to the front.
  void BringToFront();

 signals:
  void broughtToFront();
  // The frame agreed to close (the client let it): the last moment its state is
  // whole.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildToolBar();
  void BuildStatusBar();
  QComboBox* AddBox(int id, int width, int textLimit);
  void AddButton(int command, int picture);
  // A button that only runs command: its own action, which follows the enabling of
  // the command's shared action but not its check mark (the menu item keeps that).
  void AddCommandButton(int command, int picture);

  FrameClient* client_;
  CommandSet* commands_;
  IdleLoop* idle_;
  QActionGroup* modeGroup_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QComboBox* bookBox_ = nullptr;
  QComboBox* chapterBox_ = nullptr;
  QComboBox* verseBox_ = nullptr;
  QLabel* fields_[4] = {};
  int switchToRussian_ = 1;
  QString languageItemText_;
};

}  // namespace zelmar
