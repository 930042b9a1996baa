#pragma once
// The topic catalogue dialog: the topics on the left, the verses of the chosen
// topic on the right; topics are created, renamed and deleted, filled verse by
// verse, and run against the found list by the current search mode ("Поиск").
#include <QDialog>
#include <QString>

#include <functional>

#include "engine/search/topic.h"
#include "ui/vlist/vlist.h"

class QLabel;
class QMenu;

namespace zelmar {

class RecentTopics;
class TopicsCatalog;

enum TopicsControl : int {
  kCtlTopicList = 500,
  kCtlTopicVerses = 501,
  kCtlTopicCount = 502,
  kCtlTopicCaption = 503,
  kCtlRunTopic = 504,
};

enum TopicsCommand : int {
  kCmdNewTopic = 382,
  kCmdRenameTopic = 383,
  kCmdDeleteTopic = 384,
  kCmdInsertTopicVerse = 385,
  kCmdDeleteTopicVerse = 386,
  kCmdDeleteAllTopicVerses = 1000,
};

// What the dialog needs of the main dialog.
struct TopicsDlgHooks {
  // Runs topic index against the found list by the current search mode (the main
  // dialog loads the topic and reports an empty one itself).
  std::function<void(int topic)> runTopic;
  // The main dialog's recent topics (may be null), and what rebuilds their menu
  // items after the list or a name in it changed.
  RecentTopics* recent = nullptr;
  std::function<void()> recentTopicsChanged;
  // For a caller that keeps topics by their file numbers: a rename may give the
  // topic another number, a deletion frees it.
  std::function<void(int oldNumber, int newNumber)> topicRenumbered;
  std::function<void(int number)> topicDeleted;
  // The owner's menu language, which the pop-up menus follow.
  bool russian = false;
};

class TopicsDlg : public QDialog, public VListOwner {
  Q_OBJECT

 public:
  TopicsDlg(QWidget* parent, TopicsCatalog& catalog, TopicsDlgHooks hooks);

  // 2 after Cancel; 504 after "Поиск", once the topic has been run.
  int Run();

  // The pop-up commands, as the menus and the keys give them.
  void Command(int command);
  // The chosen topic (double click in the topic list).
  void ChooseTopic(int index);

  int currentTopicIndex() const { return currentIndex_; }
  const Topic& currentTopic() const { return current_; }
  VListBox* topicList() const { return topics_; }
  VListBox* verseList() const { return verses_; }
  QLabel* countLabel() const { return count_; }
  QLabel* captionLabel() const { return caption_; }
  // A pop-up menu of a list (kCtlTopicList or kCtlTopicVerses), its items enabled
  // as the dialog's state allows; the caller owns it.
  QMenu* MakePopupMenu(int list);

  int AnswerVListRequest(int code, VListRequest& request) override;
  int VListKey(int id, int virtualKey) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NewTopic();
  void RenameTopic();
  void DeleteTopic();
  void InsertVerse();
  void DeleteVerse();
  void DeleteAllVerses();
  void RunSelectedTopic();
  void ShowPopupMenu(int list, const QPoint& globalPosition);

  // The current topic's index again, after the catalogue changed.
  void FollowCurrentTopic();
  void RefreshCaption();
  void RefreshCount();
  void ResetVerseList();
  // Applies change to the current topic's stored verses and shows the verses
  // stored afterwards; a failure is shown with the message failure. True when saved.
  bool StoreVerseChange(const std::function<void(BitVector&)>& change, const QString& failure);
  void RecentTopicsChanged();
  QString VerseRow(int row) const;

  TopicsCatalog& catalog_;
  TopicsDlgHooks hooks_;
  Topic current_;
  int currentIndex_ = -1;
  int chosenToRun_ = -1;
  VListBox* topics_ = nullptr;
  VListBox* verses_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* caption_ = nullptr;
};

// The texts of the pop-up items in the current menu language.
QString TopicsMenuText(int command, bool russian);

}  // namespace zelmar
