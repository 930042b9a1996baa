/*
 * Runs the topic catalogue as a modal dialog with two lists, whose rows are made on request from
 * the catalogue and from current_. Two choices are kept apart: the row selected on the left, which
 * rename, delete and run work on, and the current topic, opened by a double click, which the verse
 * commands work on. Menus and keys meet in Command. Indices shift when the catalogue changes, so
 * currentIndex_ must be found again by name before the lists and the caption are refreshed.
 */
#include "ui/dialogs/topics_dialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "engine/text/bible.h"
#include "engine/topics/topics_catalog.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/input_dialog.h"
#include "ui/dialogs/message.h"
#include "ui/dialogs/recent_topics.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

namespace {

constexpr int kNameBufferSize = 99;  // at most 98 characters

struct MenuText {
  int command;
  const char* russian;
  const char* english;
};
constexpr MenuText kMenuTexts[] = {
    {kCmdNewTopic, "Новая тема", "New topic"},
    {kCmdRenameTopic, "Переименовать тему", "Rename topic"},
    {kCmdDeleteTopic, "Удалить тему", "Delete topic"},
    {kCmdInsertTopicVerse, "Вставить стих", "Insert verse"},
    {kCmdDeleteTopicVerse, "Удалить стих", "Delete verse"},
    {kCmdDeleteAllTopicVerses, "Удалить все стихи", "Delete all verses"},
};

QString TopicNameText(const std::string& name1251) { return FromWindows(name1251); }

// Verse 3 with the letter a gives 3a. The letter is one byte of code page 1251, and zero means
// there is none.
QString NumberWithLetter(const TVerse& verse) {
  QString text = QString::number(verse.numberInChapter);
  if (verse.letter != 0) {
    const char letter = static_cast<char>(verse.letter);
    text += FromWindows(std::string_view(&letter, 1));
  }
  return text;
}

// Only Yes counts as consent: No, Cancel and a box closed by other means all leave the topic as it
// is.
bool Confirmed(QWidget* owner, const QString& question) {
  return ShowMessage(owner, question, QString(), kStyleYesNoCancel, kIconQuestion) == kAnswerYes;
}

QFont PopupFont() { return SmallBoldFont != nullptr ? *SmallBoldFont : ProgramFont(8, QFont::Bold); }

}  // namespace

QString TopicsMenuText(int command, bool russian) {
  for (const MenuText& item : kMenuTexts) {
    if (item.command == command) return QString::fromUtf8(russian ? item.russian : item.english);
  }
  return QString();
}

// The catalogue is held by reference and must outlive the dialog. current_ starts without a topic,
// with currentIndex_ at -1, so the verse list opens empty.
TopicsDlg::TopicsDlg(QWidget* parent, TopicsCatalog& catalog, TopicsDlgHooks hooks)
    : QDialog(parent), catalog_(catalog), hooks_(std::move(hooks)), current_(TotalVerses()) {
  setObjectName(QStringLiteral("TopicsDlg"));
  // The folder as it is now: another copy of the program or zelmar-cli may have
  // changed it since the catalogue was read.
  catalog_.Reload();
  const DialogUnits du = UseDialogFont(this);
  const QFont small = SmallFont != nullptr ? *SmallFont : ProgramFont(8);

  AddFrame(this, du, 6, 6, 313, 182);
  count_ = AddLabel(this, du, QString(), 10, 8, 90, 8, Qt::AlignCenter);
  count_->setObjectName(QString::number(kCtlTopicCount));
  caption_ = AddLabel(this, du, QString(), 106, 8, 208, 8);
  caption_->setObjectName(QString::number(kCtlTopicCaption));

  topics_ = new VListBox(kCtlTopicList, this, this);
  topics_->setGeometry(du.Rect(10, 20, 90, 165));
  topics_->setFont(small);
  verses_ = new VListBox(kCtlTopicVerses, this, this);
  verses_->setGeometry(du.Rect(106, 20, 208, 165));
  verses_->setFont(small);
  // Key presses arrive at the list and right clicks at its viewport, so both are watched. The
  // filter goes in once both lists exist, because eventFilter looks at both.
  for (VListBox* list : {topics_, verses_}) {
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }
  // Only a double click makes a topic current; moving the selection leaves the verse list on the
  // earlier topic.
  connect(topics_, &VListBox::itemDoubleClicked, this, [this] { ChooseTopic(topics_->SelectedData()); });

  QPushButton* run = AddPushButton(this, du, kCtlRunTopic, QStringLiteral("&Поиск"), 200, 195, 37, 25, true);
  connect(run, &QPushButton::clicked, this, &TopicsDlg::RunSelectedTopic);
  QPushButton* cancel = AddPushButton(this, du, kCmdCancel, QStringLiteral("О&тмена"), 241, 195, 37, 25);
  connect(cancel, &QPushButton::clicked, this, &TopicsDlg::reject);
  AddPushButton(this, du, kCmdHelp, QStringLiteral("Сп&равка"), 282, 195, 37, 25);
  ConnectHelpButton(this, kHelpTopics);
  AddFrame(this, du, 6, 195, 189, 25);
  QLabel* hint = AddLabel(this, du,
                          QStringLiteral("Для удаления и переименования используйте правую кнопку мыши или F2"),
                          10, 199, 181, 18, Qt::AlignLeft | Qt::AlignVCenter);
  hint->setWordWrap(true);

  RefreshCount();
  topics_->Open();
  topics_->SetCacheSize(400);
  // The first topic is selected but not opened, which is why the caption set below says that none
  // is chosen.
  topics_->SelectFirst();
  verses_->Open();
  verses_->SetCacheSize(1500);
  RefreshCaption();
  setWindowTitle(InterfaceCaptions[kCaptionTopics]);
  // Three stops for the three tabs that VerseRow writes between book, chapter, verse number and
  // text.
  verses_->SetTabStops({30, 45, 59});

  setFixedSize(du.Size(325, 226));
  topics_->setFocus();
}

// The search starts after exec has returned, so the dialog is already hidden while it works.
int TopicsDlg::Run() {
  if (exec() != QDialog::Accepted || chosenToRun_ < 0) return kCmdCancel;
  const char* name = catalog_.TopicName(chosenToRun_);
  // The name is copied before the hook runs, because the pointer belongs to the catalogue and need
  // not outlast what the hook does there.
  const std::string ran = name != nullptr ? name : "";
  if (hooks_.runTopic) hooks_.runTopic(chosenToRun_);
  // Add returns false for a name already listed, and then the menu is not rebuilt.
  if (hooks_.recent != nullptr && !ran.empty() && hooks_.recent->Add(ran)) RecentTopicsChanged();
  return kCtlRunTopic;
}

// Both lists ask here and are told apart by id; any id but that of the topic list is answered as
// the verse list.
int TopicsDlg::AnswerVListRequest(int code, VListRequest& request) {
  if (request.id == kCtlTopicList) {
    return AnswerVListFromCount(code, request, catalog_.TopicCount(), [this](int i) {
      const char* name = catalog_.TopicName(i);
      return FromWindows(name != nullptr ? name : "");
    });
  }
  // Without a current topic the count is 0, whatever current_ holds.
  const int32_t count = currentIndex_ >= 0 ? current_.Count() : 0;
  return AnswerVListFromCount(code, request, count, [this](int i) { return VerseRow(i); });
}

// Two code pages meet in one row: the book name and the letter are Windows text, the verse itself
// is DOS text. Swapping the converters would garble the Cyrillic. A verse without a valid chapter
// shows -1 as its chapter.
QString TopicsDlg::VerseRow(int row) const {
  const TVerse verse = current_.VerseAt(row);
  const int chapter = verse.chapter.IsValid() ? verse.chapter.chapterNumber : -1;
  const char* text = verse.Text();
  return FromWindows(verse.chapter.book.ShortName()) + QLatin1Char('\t') + QString::number(chapter) +
         QLatin1Char('\t') + NumberWithLetter(verse) + QLatin1Char('\t') + FromDos(text != nullptr ? text : "");
}

// The id tells which list the key was pressed in, so Insert and Delete mean a topic on the left
// and a verse on the right.
int TopicsDlg::VListKey(int id, int virtualKey) {
  if (virtualKey == kVkInsert) Command(id == kCtlTopicList ? kCmdNewTopic : kCmdInsertTopicVerse);
  if (virtualKey == kVkDelete) Command(id == kCtlTopicList ? kCmdDeleteTopic : kCmdDeleteTopicVerse);
  return -1;
}

// Returning true ends the event here, so the list does not act on it as well; other events go on
// to QDialog.
bool TopicsDlg::eventFilter(QObject* watched, QEvent* event) {
  for (VListBox* list : {topics_, verses_}) {
    if (list == nullptr) continue;
    if (watched == list->viewport() && event->type() == QEvent::ContextMenu) {
      ShowPopupMenu(list->id(), static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    if (watched == list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
      // F2 has no mouse position, so a null point is passed and ShowPopupMenu works out the place.
      ShowPopupMenu(list->id(), QPoint());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QMenu* TopicsDlg::MakePopupMenu(int list) {
  auto* menu = new QMenu(this);
  menu->setObjectName(list == kCtlTopicList ? QStringLiteral("topicMenu") : QStringLiteral("verseMenu"));
  menu->setFont(PopupFont());
  // Items drawn as the dialog's own: bold small text after room for a check mark,
  // the highlight colours when selected, grey text when disabled.
  const QPalette colours = palette();
  const int check = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  // Each arg call fills the lowest numbers still open, so the calls must keep this order: two
  // colours for %1 and %2, the padding for %3, four colours for %4 to %7. An indicator 13 pixels
  // wide gives a padding of 15.
  menu->setStyleSheet(
      QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; padding: 2px; }"
                     "QMenu::item { padding: 3px 16px 3px %3px; color: %4; background-color: transparent; }"
                     "QMenu::item:selected { background-color: %5; color: %6; }"
                     "QMenu::item:disabled { color: %7; }")
          .arg(colours.color(QPalette::Window).name(), colours.color(QPalette::Dark).name())
          .arg(check + 2)
          .arg(colours.color(QPalette::WindowText).name(), colours.color(QPalette::Highlight).name(),
               colours.color(QPalette::HighlightedText).name(),
               colours.color(QPalette::Disabled, QPalette::WindowText).name()));
  const bool russian = hooks_.russian;
  const bool chosen = currentIndex_ >= 0;
  const bool hasVerses = chosen && current_.Count() > 0;
  const QList<int> commands = list == kCtlTopicList
                                  ? QList<int>{kCmdNewTopic, kCmdRenameTopic, kCmdDeleteTopic}
                                  : QList<int>{kCmdInsertTopicVerse, kCmdDeleteTopicVerse, kCmdDeleteAllTopicVerses};
  for (const int command : commands) {
    QAction* action = menu->addAction(TopicsMenuText(command, russian));
    action->setObjectName(QString::number(command));
    action->setData(command);
    // With an empty topic chosen only the insert item is enabled, and with no topic chosen no
    // verse item is. The topic items stay enabled, as their handlers check the selection
    // themselves.
    if (list == kCtlTopicVerses) action->setEnabled(command == kCmdInsertTopicVerse ? chosen : hasVerses);
    // command is captured by value, because the loop variable is gone by the time an item is
    // clicked.
    connect(action, &QAction::triggered, this, [this, command] { Command(command); });
  }
  return menu;
}

void TopicsDlg::ShowPopupMenu(int list, const QPoint& globalPosition) {
  QMenu* menu = MakePopupMenu(list);
  QPoint at = globalPosition;
  if (at.isNull()) {
    // F2: centred on the list.
    const VListBox* box = list == kCtlTopicList ? topics_ : verses_;
    // A menu of 100 by 60 over a list centred at (400, 300) opens at (350, 270).
    at = box->mapToGlobal(box->rect().center()) - QPoint(menu->sizeHint().width() / 2, menu->sizeHint().height() / 2);
  }
  // exec returns when the menu has closed and the chosen command has run. A new menu is built for
  // each showing; without deleteLater they would pile up as children of the dialog.
  menu->exec(at);
  menu->deleteLater();
}

// Numbers not listed here are ignored. The handlers check for themselves that the topic or verse
// they need is chosen, so a command may arrive in any state.
void TopicsDlg::Command(int command) {
  switch (command) {
    case kCmdNewTopic: NewTopic(); break;
    case kCmdRenameTopic: RenameTopic(); break;
    case kCmdDeleteTopic: DeleteTopic(); break;
    case kCmdInsertTopicVerse: InsertVerse(); break;
    case kCmdDeleteTopicVerse: DeleteVerse(); break;
    case kCmdDeleteAllTopicVerses: DeleteAllVerses(); break;
    case kCtlRunTopic: RunSelectedTopic(); break;
    default: break;
  }
}

void TopicsDlg::ChooseTopic(int index) {
  if (index < 0 || index >= catalog_.TopicCount()) return;
  currentIndex_ = index;
  const bool loaded = catalog_.LoadTopic(index, current_).ok();
  if (!loaded) {
    // The topic stays current although it could not be read. Its verses are emptied and its name
    // is taken from the catalogue, so the caption can show it and FollowCurrentTopic can find it
    // again.
    current_.Clear();
    const char* name = catalog_.TopicName(index);
    current_.SetName(name != nullptr ? name : "");
  }
  ResetVerseList();
  RefreshCaption();
  // A topic whose file is missing or damaged is not shown as merely empty.
  if (!loaded) ShowMessage(this, QStringLiteral("Не могу прочитать тему!"), QString(), kStyleOkCancel, kIconExclamation);
}

// current_ holds the name, currentIndex_ only the last known place. If topic 4 is current and one
// before it is deleted, the search by name gives 3. If the name is gone, the verses and the name
// are cleared too, so that -1 goes with an empty, nameless topic.
void TopicsDlg::FollowCurrentTopic() {
  if (currentIndex_ >= 0) currentIndex_ = IndexOfTopicName(catalog_, current_.Name());
  if (currentIndex_ < 0) {
    current_.Clear();
    current_.SetName(std::string());
  }
}

void TopicsDlg::RefreshCount() { count_->setText(QStringLiteral("Темы (%1)").arg(catalog_.TopicCount())); }

void TopicsDlg::RefreshCaption() {
  if (currentIndex_ < 0) {
    caption_->setText(QStringLiteral("Тема не выбрана"));
  } else {
    caption_->setText(QStringLiteral("%1 (%2)").arg(TopicNameText(current_.Name())).arg(current_.Count()));
  }
}

// Meant for a change of topic, where the old row has no meaning. StoreVerseChange uses
// ItemsChanged instead and leaves the choice of row to its caller.
void TopicsDlg::ResetVerseList() {
  verses_->Replaced();
  verses_->SelectFirst();
}

// change receives the stored verses, which can differ from those on the screen, so it must find a
// verse by its number and not by its row.
bool TopicsDlg::StoreVerseChange(const std::function<void(BitVector&)>& change, const QString& failure) {
  if (currentIndex_ < 0) return false;
  // Applied to the verses as they are on disk now, under the catalogue's lock, so
  // that a change made meanwhile by another copy of the program is kept.
  Topic stored(TotalVerses());
  stored.SetName(current_.Name());
  const bool saved = catalog_.UpdateTopic(stored, true, [&](Topic& topic, bool) {
    change(topic.Verses());
    return Status::OK();
  }).ok();
  if (!saved) ShowMessage(this, failure, QString(), kStyleOkCancel, kIconExclamation);
  // The list shows what is stored, saved or not.
  const std::string name = current_.Name();
  // name is a copy because LoadTopic writes into current_. A topic that has vanished ends with
  // index -1 and no name; one that is there but cannot be read keeps its name and shows no verses.
  currentIndex_ = IndexOfTopicName(catalog_, name);
  if (currentIndex_ < 0 || !catalog_.LoadTopic(currentIndex_, current_).ok()) current_.Clear();
  current_.SetName(currentIndex_ >= 0 ? name : std::string());
  verses_->ItemsChanged();
  RefreshCaption();
  return saved;
}

void TopicsDlg::RecentTopicsChanged() {
  if (hooks_.recentTopicsChanged) hooks_.recentTopicsChanged();
}

void TopicsDlg::NewTopic() {
  QString name;
  RubberInputDialog input(this, QStringLiteral("Новая тема"), QStringLiteral("Название новой темы"), &name,
                          kNameBufferSize);
  if (input.Run() != kCmdOk) return;
  Topic topic(TotalVerses());
  topic.SetName(ToWindows(name));
  int index = -1;
  const Status created = catalog_.CreateTopic(topic, &index);
  // A new name sorted before the current topic moves that topic one place down. The refresh comes
  // before the result is checked, so the lists match the catalogue after a failure too.
  FollowCurrentTopic();
  RefreshCount();
  topics_->ItemsChanged();
  if (!created.ok()) {
    ShowMessage(this, QStringLiteral("Не могу переименовать тему!"), QString(), kStyleOkCancel, kIconExclamation);
    return;
  }
  // The new topic is only selected; the verse list stays on the current one.
  topics_->SelectAround(index);
}

void TopicsDlg::RenameTopic() {
  const int i = topics_->SelectedData();
  const char* oldName = catalog_.TopicName(i);
  if (oldName == nullptr) return;
  // The old name and number are taken now, because after the save index i may belong to another
  // topic, while the hooks at the end need the old values.
  const std::string from = oldName;
  const int oldNumber = catalog_.TopicNumber(i);
  QString name;
  RubberInputDialog input(this, QStringLiteral("Переименование темы"),
                          QStringLiteral("Новое имя для темы '%1':").arg(TopicNameText(from)), &name,
                          kNameBufferSize);
  if (input.Run() != kCmdOk) return;
  // The renamed topic is written anew from what was read: a topic that cannot be
  // read is left as it is rather than stored empty under the new name.
  Topic scratch(TotalVerses());
  int index = -1;
  Status saved = catalog_.LoadTopic(i, scratch);
  if (saved.ok()) {
    scratch.SetName(ToWindows(name));
    // index receives the topic's new place, which differs from i when the new name sorts
    // elsewhere.
    saved = catalog_.SaveTopic(i, scratch, &index);
  }
  if (!saved.ok()) {
    ShowMessage(this, QStringLiteral("Не могу переименовать тему!"), QString(), kStyleOkCancel, kIconExclamation);
    FollowCurrentTopic();
    topics_->ItemsChanged();
    RefreshCaption();
    return;
  }
  // The current topic must take its new name directly: FollowCurrentTopic would look for the old
  // one, find nothing and clear the verses. When another topic was renamed, the current one can
  // only have moved, and the search by name is right.
  if (i == currentIndex_) {
    currentIndex_ = index;
    current_.SetName(scratch.Name());
  } else {
    FollowCurrentTopic();
  }
  topics_->ItemsChanged();
  topics_->SelectAround(index);
  RefreshCaption();
  if (hooks_.topicRenumbered) hooks_.topicRenumbered(oldNumber, catalog_.TopicNumber(index));
  // The recent list gets the name from scratch, already in code page 1251, since it is later
  // compared with the catalogue's names byte by byte.
  if (hooks_.recent != nullptr && hooks_.recent->Renamed(from, scratch.Name())) RecentTopicsChanged();
}

void TopicsDlg::DeleteTopic() {
  const int i = topics_->SelectedData();
  const char* oldName = catalog_.TopicName(i);
  if (oldName == nullptr) return;
  const std::string name = oldName;
  const int number = catalog_.TopicNumber(i);
  if (!Confirmed(this, QStringLiteral("Удалять тему '%1'?").arg(TopicNameText(name)))) return;
  // Two things must hold: the call reports success and the name is no longer in the catalogue.
  const bool deleted = catalog_.DeleteTopic(i).ok() && IndexOfTopicName(catalog_, name) < 0;
  // With the index at -1, FollowCurrentTopic skips its search and clears current_.
  if (i == currentIndex_ && deleted) currentIndex_ = -1;
  FollowCurrentTopic();
  RefreshCount();
  topics_->ItemsChanged();
  // The selection stays at the same place or goes to the last topic: deleting row 4 of 5 gives
  // min(4, 3) = 3. An empty catalogue is left out, as the minimum would be -1.
  if (catalog_.TopicCount() > 0) topics_->SelectAround(std::min(i, catalog_.TopicCount() - 1));
  ResetVerseList();
  RefreshCaption();
  // A topic that is still there (its file or the names could not be written) is
  // not left looking as if the delete had simply not been asked for.
  if (!deleted) ShowMessage(this, QStringLiteral("Не могу удалить тему!"), QString(), kStyleOkCancel, kIconExclamation);
  // number was read before the deletion, when i still meant this topic.
  if (deleted && hooks_.topicDeleted) hooks_.topicDeleted(number);
  if (deleted && hooks_.recent != nullptr && hooks_.recent->Forget(name)) RecentTopicsChanged();
}

void TopicsDlg::InsertVerse() {
  if (currentIndex_ < 0) return;
  const int row = verses_->SelectedData();
  TVerse verse = row >= 0 ? current_.VerseAt(row) : TVerse();
  // The chooser opens on the selected verse, else on the topic's first verse, else, in an empty
  // topic, on verse 0.
  if (!verse.IsValid()) verse.Set(current_.Count() > 0 ? current_.FirstSet() : 0);
  ChooseVerseDialog choose(this, InterfaceCaptions[kCaptionInsertVerseIntoTopic], &verse);
  if (choose.Run() != kCmdOk) return;
  const QString failure = QStringLiteral("Не могу добавить стих.");
  if (!verse.IsValid()) {
    ShowMessage(this, failure, QString(), kStyleOkCancel, kIconExclamation);
    return;
  }
  // StoreVerseChange must come first, because it reloads current_, and Contains and Rank then
  // speak of the stored verses. Rank serves as the row: adding 25 to 10, 20, 30 selects row 2.
  if (StoreVerseChange([&](BitVector& verses) { verses.AddVerse(verse); }, failure) &&
      current_.Contains(verse.verseNumber)) {
    verses_->SelectAround(current_.Rank(verse.verseNumber));
  }
}

void TopicsDlg::DeleteVerse() {
  if (currentIndex_ < 0) return;
  const int row = verses_->SelectedData();
  if (row < 0 || row >= current_.Count()) return;
  const TVerse verse = current_.VerseAt(row);
  if (!Confirmed(this, QStringLiteral("Удалять стих %1\nиз темы '%2'?")
                     .arg(FromWindows(verse.FullName()), TopicNameText(current_.Name())))) {
    return;
  }
  const int32_t number = verse.verseNumber;
  StoreVerseChange(
      [number](BitVector& verses) {
        // The verse may stand at another place in the stored topic or be gone already; in the
        // second case nothing is removed and the topic is stored as it is.
        if (verses.Contains(number)) verses.RemoveAt(verses.Rank(number));
      },
      QStringLiteral("Не могу удалить стих."));
  // This selects the verse that moved up into the row, or the last one when the row was at the
  // end. The count is that of the reloaded topic.
  if (current_.Count() > 0) verses_->SelectAround(std::min<int>(row, current_.Count() - 1));
}

void TopicsDlg::DeleteAllVerses() {
  if (currentIndex_ < 0) return;
  if (!Confirmed(this, QStringLiteral("Удалять все стихи из темы\n'%1'?").arg(TopicNameText(current_.Name())))) {
    return;
  }
  current_.Occurrences() = Hits(1, 4096);
  // Clear also removes verses that another copy of the program added after this list was read.
  StoreVerseChange([](BitVector& verses) { verses.Clear(); }, QStringLiteral("Не могу удалить стихи."));
}

// Only notes the choice and closes the dialog; Run starts the search from chosenToRun_ afterwards.
// Without a selected topic the dialog stays open.
void TopicsDlg::RunSelectedTopic() {
  const int t = topics_->SelectedData();
  if (t < 0 || t >= catalog_.TopicCount()) return;
  chosenToRun_ = t;
  accept();
}

}  // namespace zelmar
