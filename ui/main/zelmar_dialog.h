#pragma once
// The main dialog: the client of the main window and the owner of the search
// state (the query and its history, the book set, the search mode, the found list,
// the current verse, the recent topics). It shows the query box, the found verses
// with their count, and the chapter text; it handles the commands of the menus and
// the tool bar, and keeps the bars and the text in step with its state through a
// deferred refresh that does one group of work per idle turn.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "engine/search/book_groups.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/dialogs/found_chart.h"
#include "ui/dialogs/recent_topics.h"
#include "ui/main/dialog_registry.h"
#include "ui/main/verse_history.h"
#include "ui/shell/frame_client.h"
#include "ui/vlist/vlist.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace zelmar {

class HilitedEdit;
class QueryLineEdit;
class ZelmarFrameWindow;

// Bits of the deferred refresh.
enum RefreshFlag : uint16_t {
  kBookSetChanged = 0x0002,
  kModeChanged = 0x0004,
  kVerseFromToolBar = 0x0008,
  kVerseFromChapterStep = 0x0010,
  kVerseFromList = 0x0020,
  kVerseFromText = 0x0040,
  kVerseFromHistory = 0x0100,
  kFoundListChanged = 0x0200,
};
// The causes of a verse change: only the latest one is kept.
inline constexpr uint16_t kVerseCauses = 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0100;

class ZelmarDialog : public QWidget, public FrameClient, public VListOwner {
  Q_OBJECT

 public:
  // The database is open: the found list is made over all verses. dialogs: what
  // opens the dialogs of the commands (none set: those commands are disabled).
  explicit ZelmarDialog(MainDialogFactories dialogs = MainDialogFactories(), QWidget* parent = nullptr);
  ~ZelmarDialog() override;

  // FrameClient
  QWidget* ClientWidget() override { return this; }
  void AttachFrame(ZelmarFrameWindow* frame) override;
  void FrameReady() override;
  bool HandleCommand(int command) override;
  bool IsCommandEnabled(int command) const override;
  void ToolBarBoxChosen(int id) override;
  bool IdleTurn() override;
  bool CanClose() override;

  // VListOwner: the found verses, one row per verse in verse order.
  int AnswerVListRequest(int code, VListRequest& request) override;
  int VListKey(int id, int virtualKey) override;
  QString VListToolTip(int id, int index) override;

  // The state the dialogs read and change.
  TVerse& currentVerse() { return currentVerse_; }
  Topic& foundList() { return foundList_; }
  BookSet& bookSet() { return bookSet_; }
  int bookGroupIndex() const { return bookGroupIndex_; }
  char searchOperator() const { return searchOperator_; }
  const QString& queryText() const { return queryText_; }
  uint16_t refreshFlags() const { return refreshFlags_; }
  // The chapter index the text view holds, -1 before the first.
  int shownChapter() const { return shownChapter_; }
  RecentTopics& recentTopics() { return recentTopics_; }
  MainDialogFactories& dialogs() { return dialogs_; }
  const VerseHistory& backHistory() const { return backHistory_; }
  const VerseHistory& forwardHistory() const { return forwardHistory_; }

  // The controls.
  VListBox* foundListBox() const { return list_; }
  QLabel* countLabel() const { return count_; }
  QComboBox* queryBox() const { return query_; }
  QLineEdit* queryEdit() const;
  HilitedEdit* textView() const { return text_; }
  ZelmarFrameWindow* frame() const { return frame_; }
  // The language of the frame's menu (English without a frame).
  bool ShowsRussianMenu() const;
  // The splitter between the found list's pane and the query and text pane.
  QSplitter* splitter() const { return splitter_; }
  // Moves the splitter so that the found list's pane is width pixels wide; the text
  // pane takes the rest, now and when the window is sized later.
  void SetListPaneWidth(int width);
  // The picture of the found list, null until it was first opened.
  FoundChartWindow* foundChart() const { return chart_; }

  // Options of the "Настройка" menu: the text view in the desktop's colours; the
  // query history, the chosen books and the recent topics kept between runs.
  bool systemColours() const;
  void SetSystemColours(bool on);
  bool remembersSession() const { return remembersSession_; }
  void SetRemembersSession(bool on);
  // The query history, newest first, and its replacement (at most ten entries).
  QStringList QueryHistory() const;
  void SetQueryHistory(const QStringList& queries);
  // Replaces the chosen books (a refresh follows).
  void SetBookSet(const BookSet& books);
  // Makes verse the current one and shows it.
  void ShowVerseNumber(int32_t verseNumber);
  // Selects the row of a found verse, as a click in the list does.
  void SelectFoundVerse(int32_t verseNumber);
  // Opens (or brings up) the picture of the found list.
  void ShowFoundChart();

  // The query field's selection as kept across focus changes; the dictionary
  // inserts its words there and stores the new selection.
  QuerySelection* savedQuerySelection() { return &savedQuerySelection_; }

  // Sets a refresh bit; a cause of a verse change replaces the previous cause.
  void SetRefresh(uint16_t flag);
  // Reads the list's selection into the current verse.
  void SelectionChanged();
  // Merges topic index of the catalogue into the found list by the current mode.
  void RunTopicSearch(int topicIndex);
  // Puts a topic first among the recent topics (unless it is there already).
  void AddRecentTopic(const std::string& name1251);
  // Rebuilds the recent topics' items at the end of the "Темы" menu.
  void RebuildRecentTopicItems();

 signals:
  // The found list was replaced or changed.
  void foundListChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs the query typed, or goes to the place a typed reference names.
  void Search();
  // Puts a query (or a reference) first in the box's history.
  void RememberQuery(const QString& text);
  void SetMode(int command);
  void InsertVerse();
  void DeleteVerse();
  void ClearList();
  void SaveFound();
  void RunRecentTopic(int place);
  void ApplyBookCommand(int command);
  void ChooseFont();
  void PreviousChapter();
  void NextChapter();
  void JumpToVerse();
  // The current verse was set by a jump from before: back returns there.
  void RecordJump(const TVerse& before);
  void Back();
  void Forward();

  void RefreshBookSet();
  void RefreshMode();
  void ShowChapter(bool forceReload);
  void SyncToolBarBoxes();
  void SyncTopLine();
  void SetCountText();
  void Layout();
  void LayOutPanes();
  void Wake();

  ZelmarFrameWindow* frame_ = nullptr;
  MainDialogFactories dialogs_;

  TVerse currentVerse_;
  Topic foundList_;
  BookSet bookSet_;
  int bookGroupIndex_ = 0;
  char searchOperator_ = '=';
  QString queryText_;
  RecentTopics recentTopics_;
  QuerySelection savedQuerySelection_;
  uint16_t refreshFlags_ = kBookSetChanged | kModeChanged | kVerseFromChapterStep;
  VerseHistory backHistory_;
  VerseHistory forwardHistory_;
  int syncedBook_ = -1;
  int syncedChapter_ = -1;
  int shownChapter_ = -1;

  bool remembersSession_ = false;
  int listPaneWidth_ = -1;  // the splitter's place; -1 until the first layout
  QSplitter* splitter_ = nullptr;
  QWidget* listPane_ = nullptr;
  QWidget* textPane_ = nullptr;
  QPointer<FoundChartWindow> chart_;
  QFrame* listFrame_ = nullptr;
  QFrame* queryFrame_ = nullptr;
  QFrame* textFrame_ = nullptr;
  QLabel* foundLabel_ = nullptr;
  QLabel* count_ = nullptr;
  VListBox* list_ = nullptr;
  QPushButton* dictionaryButton_ = nullptr;
  QComboBox* query_ = nullptr;
  HilitedEdit* text_ = nullptr;
  QueryLineEdit* queryField_ = nullptr;
};

}  // namespace zelmar
