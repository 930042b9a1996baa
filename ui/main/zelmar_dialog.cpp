/*
 * Runs the main pane, where a query field, a list of found verses and the chapter text are tied
 * together by one current verse. Commands arrive in HandleCommand, change the found list, the
 * mode, the book set or currentVerse_, and note the cause in refreshFlags_ through SetRefresh.
 * Loading the text and updating the tool bar and status bar wait for IdleTurn, which does one kind
 * of work per call and reports whether more is due. Jumps are recorded on a back and a forward
 * stack; chapter steps and moves in the list are not. frame_ may be null until AttachFrame.
 */
#include "ui/main/zelmar_dialog.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

#include "engine/database.h"
#include "engine/search/query.h"
#include "engine/search/search.h"
#include "engine/search/chapter_prep.h"
#include "engine/text/reference.h"
#include "engine/text/verse_text.h"
#include "engine/topics/topics_catalog.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/books_dialog.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/database_check_box.h"
#include "ui/dialogs/found_chart.h"
#include "ui/dialogs/message.h"
#include "ui/dialogs/save_found.h"
#include "ui/main/dialog_registry.h"
#include "ui/main/query_typing.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/dialog_units.h"
#include "ui/shell/fonts.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/help.h"
#include "ui/shell/idle_loop.h"
#include "ui/shell/virtual_keys.h"
#include "ui/textview/hilited_edit.h"

namespace zelmar {

namespace {

constexpr int kMaxQueryLength = 127;
constexpr int kQueryHistory = 10;

// Both tables follow the order of the commands from kCmdModeReplace to kCmdModeExclude. SetMode
// subtracts the first command to get an index and RefreshMode adds the index back, so the tables
// and the command numbers have to change together.
const char* const kModeNames[4] = {"ЗАМЕНА", "ПЕРЕСЕЧЕНИЕ", "ОБЪЕДИНЕНИЕ", "ИСКЛЮЧЕНИЕ"};
const char kModes[4] = {'=', '&', '|', '/'};

int ModeIndex(char mode) {
  for (int m = 0; m < 4; ++m) {
    if (kModes[m] == mode) return m;
  }
  // An unknown operator counts as the replace mode.
  return 0;
}

// The wait cursor for the life of the object.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // Override cursors form a stack, and a copy would take one off in its destructor that it had
  // never put on.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The letters (and inner hyphens) of the word that ends at or before position.
struct WordSpan {
  int start = 0;
  int length = 0;
};
// For "свет, тьма" and position 5, end steps back over the comma to 4 and start runs back to 0,
// which gives {0, 4}. A position beyond the text counts as its end, and if no word stands before
// it the length is 0.
WordSpan WordBefore(const QString& text, int position) {
  auto inWord = [](QChar c) { return c.isLetter() || c == QLatin1Char('-'); };
  int end = std::clamp(position, 0, static_cast<int>(text.size()));
  while (end > 0 && !inWord(text[end - 1])) --end;
  int start = end;
  while (start > 0 && inWord(text[start - 1])) --start;
  return {start, end - start};
}

QFrame* GreyFrame(QWidget* parent, int id) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::number(id));
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  return frame;
}

}  // namespace

ZelmarDialog::ZelmarDialog(MainDialogFactories dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(std::move(dialogs)), foundList_(TotalVerses()), bookSet_(AllBooks()) {
  setObjectName(QStringLiteral("ZELMAR_DIALOG"));
  // Starts on the first verse, so that navigation and refresh have a place to work from before
  // anything is found.
  currentVerse_.Set(0);
  const QFont dialogFont = ProgramFont(8);
  setFont(dialogFont);
  const DialogUnits du(dialogFont);

  // The found list's pane and the query and text pane, side by side; the reader
  // moves the splitter between them.
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("splitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(6);
  listPane_ = new QWidget(splitter_);
  listPane_->setObjectName(QStringLiteral("listPane"));
  textPane_ = new QWidget(splitter_);
  textPane_->setObjectName(QStringLiteral("textPane"));
  // Neither pane can be pushed out of sight.
  listPane_->setMinimumWidth(du.X(40));
  textPane_->setMinimumWidth(du.X(100));
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // The signal comes from the handle being dragged, not from setSizes in Layout. listPaneWidth_
  // therefore keeps the width the reader asked for, even while a narrow window allows less.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { listPaneWidth_ = splitter_->sizes().value(0); });
  // Dragging the splitter resizes the panes without resizing the dialog, so resizeEvent does not
  // see it. The filter catches the panes' own resize events and lays their controls out again.
  listPane_->installEventFilter(this);
  textPane_->installEventFilter(this);
  QWidget* const listPane = listPane_;
  QWidget* const textPane = textPane_;

  listFrame_ = GreyFrame(listPane, kCtlListFrame);
  listFrame_->setGeometry(du.Rect(5, 7, 91, 227));
  foundLabel_ = new QLabel(QStringLiteral("Найденные стихи"), listPane);
  foundLabel_->setObjectName(QString::number(kCtlFoundLabel));
  foundLabel_->setGeometry(du.Rect(9, 12, 62, 8));
  count_ = new QLabel(listPane);
  count_->setObjectName(QString::number(kCtlFoundCount));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  count_->setGeometry(du.Rect(72, 12, 20, 8));
  list_ = new VListBox(kCtlFoundList, this, listPane);
  list_->setGeometry(du.Rect(11, 28, 79, 199));

  queryFrame_ = GreyFrame(textPane, kCtlQueryFrame);
  queryFrame_->setGeometry(du.Rect(102, 6, 257, 22));
  dictionaryButton_ = new QPushButton(QStringLiteral("&Слова"), textPane);
  dictionaryButton_->setObjectName(QString::number(kCtlDictionaryButton));
  dictionaryButton_->setAutoDefault(false);
  dictionaryButton_->setGeometry(du.Rect(106, 9, 27, 16));
  // Reached by Tab but not by a click, so clicking the button leaves the focus where it was.
  dictionaryButton_->setFocusPolicy(Qt::TabFocus);
  query_ = new QComboBox(textPane);
  query_->setObjectName(QString::number(kCtlQueryBox));
  query_->setEditable(true);
  queryField_ = new QueryLineEdit(query_);
  // The box takes ownership of the field. The completer is set later because QComboBox passes it
  // on to the field it has at that time.
  query_->setLineEdit(queryField_);
  // The history is kept by the search itself: the box neither adds to it nor
  // replaces what was typed by an entry that differs only in case.
  query_->setInsertPolicy(QComboBox::NoInsert);
  query_->setDuplicatesEnabled(true);
  // One more than is kept, so that RememberQuery can insert the new entry first and trim the list
  // itself afterwards.
  query_->setMaxCount(kQueryHistory + 1);
  queryField_->setMaxLength(kMaxQueryLength);
  // Earlier queries that begin with what is typed are offered in a pop-up, in the
  // case typed (capitals search the exact form); only a chosen one is taken.
  auto* completer = new QCompleter(query_->model(), query_);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  completer->setFilterMode(Qt::MatchStartsWith);
  query_->setCompleter(completer);
  query_->setGeometry(du.Rect(139, 11, 215, 14));

  textFrame_ = GreyFrame(textPane, kCtlTextFrame);
  textFrame_->setGeometry(du.Rect(101, 34, 257, 200));
  text_ = new HilitedEdit(textPane);
  text_->setGeometry(du.Rect(108, 40, 246, 187));
  text_->SetViewFont(TextFont != nullptr ? *TextFont : ProgramFont(10));

  setTabOrder(list_, dictionaryButton_);
  setTabOrder(dictionaryButton_, query_);
  setTabOrder(query_, text_);

  // Set-up of the list and the query field.
  list_->Open();
  list_->SetCacheSize(50);
  connect(list_, &VListBox::selectionMoved, this, [this] {
    SelectionChanged();
    Wake();
  });
  // Enter in the field searches, also when the completion pop-up hands the key on.
  connect(queryField_, &QLineEdit::returnPressed, this, [this] {
    // With a frame attached the command takes the frame's route; without one the dialog handles it
    // directly.
    if (frame_ != nullptr) {
      frame_->Execute(kCmdOk);
    } else {
      HandleCommand(kCmdOk);
    }
  });
  query_->installEventFilter(this);
  connect(dictionaryButton_, &QPushButton::clicked, this, [this] {
    if (frame_ != nullptr) frame_->Execute(kCmdDictionary);
  });
  // Scrolling changes no verse here. It wakes the idle loop, and with nothing else pending
  // IdleTurn calls SyncTopLine, which moves the current verse to the one at the top line.
  connect(text_, &HilitedEdit::topLineMoved, this, &ZelmarDialog::Wake);
  connect(text_, &QPlainTextEdit::selectionChanged, this, &ZelmarDialog::Wake);
  SetCountText();
}

ZelmarDialog::~ZelmarDialog() = default;

QLineEdit* ZelmarDialog::queryEdit() const { return queryField_; }

void ZelmarDialog::AttachFrame(ZelmarFrameWindow* frame) { frame_ = frame; }

// Call this after AttachFrame; without a frame the check mark of the replace mode is not set.
void ZelmarDialog::FrameReady() {
  searchOperator_ = '=';
  if (frame_ != nullptr) frame_->SetChecked(kCmdModeReplace, true);
  // A reader starts by typing a query or a reference.
  query_->setFocus(Qt::OtherFocusReason);
  Wake();
}

void ZelmarDialog::Wake() {
  if (frame_ != nullptr) frame_->idle().Wake();
}

void ZelmarDialog::SetRefresh(uint16_t flag) {
  // The causes that concern the verse replace one another, so the latest decides how IdleTurn
  // shows it, while the other flags add up. A list move followed by a jump leaves only the jump,
  // but a waiting kFoundListChanged stays.
  if (flag & kVerseCauses) refreshFlags_ &= static_cast<uint16_t>(~kVerseCauses);
  refreshFlags_ |= flag;
  // Sent at once, not in the idle turn. The chart takes the verses from foundList_ inside this
  // call, so the list must be complete before the flag is set.
  if (flag & kFoundListChanged) emit foundListChanged();
  Wake();
}

// --- commands -------------------------------------------------------------------

bool ZelmarDialog::HandleCommand(int command) {
  // True means that the command belongs to this dialog. A disabled one therefore counts as handled
  // although nothing is done.
  if (!IsCommandEnabled(command)) return true;
  MainDialogFactories& dialogs = dialogs_;
  switch (command) {
    case kCmdOk:
    case kCmdSearch: Search(); return true;
    case kCmdFocusQuery:
      query_->setFocus(Qt::ShortcutFocusReason);
      queryEdit()->selectAll();
      return true;
    case kCmdCancel: return true;
    case kCmdCopy: dialogs.copy(*this); return true;
    case kCmdTopicCatalogue: dialogs.topics(*this); return true;
    case kCmdInsertVerse: InsertVerse(); return true;
    case kCmdDeleteVerse: DeleteVerse(); return true;
    case kCmdClearList: ClearList(); return true;
    case kCmdSaveFound: SaveFound(); return true;
    case kCmdRecentTopic1:
    case kCmdRecentTopic2:
    case kCmdRecentTopic3: RunRecentTopic(command - kCmdRecentTopic1); return true;
    case kCmdModeReplace:
    case kCmdModeRefine:
    case kCmdModeInclude:
    case kCmdModeExclude: SetMode(command); return true;
    case kCmdPreviousChapter: PreviousChapter(); return true;
    case kCmdNextChapter: NextChapter(); return true;
    case kCmdJumpToVerse: JumpToVerse(); return true;
    case kCmdBack: Back(); return true;
    case kCmdForward: Forward(); return true;
    case kCmdChooseFont: ChooseFont(); return true;
    case kCmdSystemColours: SetSystemColours(!systemColours()); return true;
    case kCmdRememberSession: SetRemembersSession(!remembersSession_); return true;
    case kCmdFoundChart: ShowFoundChart(); return true;
    case kCmdHelpContents: ShowHelp(kHelpContents); return true;
    case kCmdHelpMainWindow:
    case kCmdHelp: ShowHelp(kHelpMainWindow); return true;
    case kCmdCheckDatabase: RunDatabaseCheck(this, DataDirectory(), ShowsRussianMenu()); return true;
    case kCmdAbout: RunAboutDialog(frame_ != nullptr ? static_cast<QWidget*>(frame_) : this); return true;
    case kCmdDictionary: dialogs.dictionary(*this); return true;
    case kCmdBookBox:
    case kCmdChapterBox:
    case kCmdVerseBox: return true;
    default:
      // The book commands are taken as one run of numbers, so a new command numbered between these
      // two would land here as well.
      if (command >= kCmdAllBooks && command <= kCmdCanonicalBooks) {
        ApplyBookCommand(command);
        return true;
      }
      return false;
  }
}

// Commands that open a supplied dialog are enabled only if its factory was given. HandleCommand
// relies on this, since it calls the factories without a test of its own.
bool ZelmarDialog::IsCommandEnabled(int command) const {
  const MainDialogFactories& dialogs = dialogs_;
  const bool found = foundList_.Count() > 0;
  switch (command) {
    case kCmdCopy: return bool(dialogs.copy) && (found || text_->HasSelection());
    case kCmdTopicCatalogue: return bool(dialogs.topics);
    case kCmdInsertVerse:
    case kCmdJumpToVerse: return bool(dialogs.chooseVerse);
    case kCmdDictionary: return bool(dialogs.dictionary);
    case kCmdDeleteVerse:
    case kCmdClearList: return found;
    case kCmdSaveFound: return true;
    case kCmdRecentTopic1:
    case kCmdRecentTopic2:
    // With two recent topics, the first two commands give 0 and 1 and are enabled; the third gives
    // 2 and is not.
    case kCmdRecentTopic3: return command - kCmdRecentTopic1 < recentTopics_.Count();
    // chapterIndex counts through the whole text, not within a book, so a step can cross from one
    // book to the next.
    case kCmdPreviousChapter: return currentVerse_.chapter.chapterIndex > 0;
    case kCmdNextChapter: return currentVerse_.chapter.chapterIndex + 1 < ChapterCount();
    case kCmdBack: return !backHistory_.Empty();
    case kCmdForward: return !forwardHistory_.Empty();
    default: return true;
  }
}

void ZelmarDialog::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere in the dialog searches; Escape does nothing.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    HandleCommand(kCmdOk);
    return;
  }
  if (event->key() == Qt::Key_Escape) return;
  QWidget::keyPressEvent(event);
}

bool ZelmarDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == listPane_ || watched == textPane_) && event->type() == QEvent::Resize) {
    LayOutPanes();
    return false;
  }
  // The query field's selection survives leaving and entering the field. The box
  // takes the focus for its field and hands the focus events on to it directly,
  // so they are watched on the box. The completion pop-up takes the focus for a
  // moment and gives it back: the field keeps its caret then.
  const bool popupFocus = (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) &&
                          static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
  if (watched == query_ && !popupFocus) {
    if (event->type() == QEvent::FocusOut) {
      QLineEdit* edit = queryEdit();
      if (edit->hasSelectedText()) {
        savedQuerySelection_.start = edit->selectionStart();
        savedQuerySelection_.end = edit->selectionStart() + static_cast<int>(edit->selectedText().size());
      } else {
        // With nothing selected both ends are the caret, and the zero-length selection made on
        // return just puts the caret back.
        savedQuerySelection_.start = savedQuerySelection_.end = edit->cursorPosition();
      }
    } else if (event->type() == QEvent::FocusIn) {
      // The box's own handling first (a Tab into the field selects all of it),
      // then the kept selection, before any key can arrive.
      query_->event(event);
      QLineEdit* edit = queryEdit();
      const int length = static_cast<int>(edit->text().size());
      // The text may have become shorter while the focus was elsewhere. A saved selection from 2
      // to 9 in a text now 5 long becomes 2 to 5.
      const int start = std::clamp(savedQuerySelection_.start, 0, length);
      const int end = std::clamp(savedQuerySelection_.end, 0, length);
      edit->setSelection(start, end - start);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ZelmarDialog::SetCountText() { count_->setText(QString::number(foundList_.Count())); }

void ZelmarDialog::Search() {
  const QString text = queryEdit()->text().left(kMaxQueryLength);
  queryText_ = text;
  if (text.isEmpty()) {
    ShowMessage(this, QStringLiteral("Не заданы слова запроса."));
    return;
  }
  // A book with a chapter, and maybe a verse, is a place to go to.
  TVerse place;
  // The test for a reference comes before the word search, so text that reads as a place never
  // changes the found list, whether the place exists or not.
  switch (FindReferencePlace(text.toStdString(), &place)) {
    case ReferencePlace::kFound: {
      RememberQuery(text);
      // Copied before the assignment, because RecordJump needs the place that was left.
      const TVerse before = currentVerse_;
      currentVerse_ = place;
      RecordJump(before);
      return;
    }
    case ReferencePlace::kMissing:
      ShowMessage(this, QStringLiteral("В тексте нет такой главы или стиха: %1").arg(text), QString(), kStyleOkCancel,
                  kIconExclamation);
      return;
    case ReferencePlace::kNotAReference: break;
  }

  Status result;
  {
    BusyCursor busy;
    // The qualifier picks the engine's function; plain Search would name this method. The operator
    // says how the result joins what the list already holds, with '=' replacing it.
    result = zelmar::Search(foundList_, searchOperator_, text.toStdString());
  }
  if (!result.ok()) {
    ShowMessage(this, FromWindows(result.message()), QString(), kStyleOkCancel, kIconExclamation);
    // A word the text does not have is selected in the box, so the reader sees
    // which one it was; for the other refusals the text cursor goes where the
    // query was refused (nowhere for the other messages).
    const WordSpan word = result.message() == ErrorMessageOf(kQueryUnknownWord) ? WordBefore(text, result.position())
                                                                                 : WordSpan{};
    if (word.length > 0) {
      query_->setEditText(text);
      queryEdit()->setSelection(word.start, word.length);
      // setFocus below can bring a FocusIn to eventFilter, which restores savedQuerySelection_.
      // The word's span is stored there too, or an older selection would replace it.
      savedQuerySelection_.start = word.start;
      savedQuerySelection_.end = word.start + word.length;
      query_->setFocus();
    } else if (result.position() > 0 && result.position() <= queryEdit()->text().size()) {
      queryEdit()->setCursorPosition(result.position());
    }
    SelectionChanged();
    return;
  }
  RememberQuery(text);
  SetCountText();
  list_->Replaced();
  list_->SelectFirst();
  // Together with the cause that SelectionChanged sets, this makes IdleTurn reload the chapter.
  // The highlights come from the new occurrences, so they change even if the chapter does not.
  SetRefresh(kFoundListChanged);
  SelectionChanged();
  list_->setFocus();
}

void ZelmarDialog::RememberQuery(const QString& text) {
  // The last ten distinct queries, newest first. Case counts: capitals search the
  // exact form, so "СВЕТ" and "свет" are two queries.
  const int existing = query_->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  // A repeated query moves to the front and is not held twice: "мир" searched again with "свет",
  // "мир" in the list gives "мир", "свет".
  if (existing >= 0) query_->removeItem(existing);
  query_->insertItem(0, text);
  while (query_->count() > kQueryHistory) query_->removeItem(kQueryHistory);
  // Removing and inserting entries can move the current index, and the field's text with it, so
  // both are set again at the end.
  query_->setCurrentIndex(0);
  query_->setEditText(text);
}

void ZelmarDialog::SetMode(int command) {
  // Only the four mode commands may come here, as the difference is used as an index unchecked:
  // kCmdModeRefine gives 1 and so '&'.
  searchOperator_ = kModes[command - kCmdModeReplace];
  SetRefresh(kModeChanged);
}

// With no row selected or an empty list the current verse stays as it was. The refresh is
// requested all the same, so that a changed found list still gets its highlights redrawn.
void ZelmarDialog::SelectionChanged() {
  const int selected = list_->SelectedData();
  if (selected >= 0 && foundList_.Count() > 0) {
    const TVerse verse = foundList_.VerseAt(selected);
    if (verse.IsValid()) currentVerse_ = verse;
  }
  SetRefresh(kVerseFromList);
}

void ZelmarDialog::InsertVerse() {
  // QPointer turns null if the widget is destroyed while the dialog is open, so the focus goes
  // back only to a widget that still exists.
  QPointer<QWidget> focus = QApplication::focusWidget();
  const int answer = dialogs_.chooseVerse(*this, InterfaceCaptions[kCaptionInsertVerse], currentVerse_);
  // The dialog is handed currentVerse_ to put its choice in, and 1 is the answer that accepts it.
  // Any other answer leaves the found list alone.
  if (answer != 1) {
    if (focus) focus->setFocus();
    return;
  }
  const int index = foundList_.AddVerse(currentVerse_);
  if (index < 0) {
    ShowMessage(this, QStringLiteral("Не могу добавить стих."));
    if (focus) focus->setFocus();
    return;
  }
  list_->ItemsChanged();
  list_->SelectAround(index);
  // Asked again if the first call did not leave the selection on this row, because
  // SelectionChanged below takes the current verse from whatever row is selected.
  if (list_->SelectedData() != index) list_->SelectAround(index);
  SetCountText();
  list_->setFocus();
  SetRefresh(kFoundListChanged);
  SelectionChanged();
}

void ZelmarDialog::DeleteVerse() {
  const int selected = list_->SelectedData();
  if (selected < 0) {
    ShowMessage(this, QStringLiteral("Не задан текущий элемент списка."));
    return;
  }
  const TVerse verse = foundList_.VerseAt(selected);
  const QString question = QStringLiteral("Удалять стих - %1 ?").arg(FromWindows(verse.FullName()));
  if (ShowMessage(this, question, QString(), kStyleYesNoCancel) == kAnswerYes) {
    foundList_.RemoveAt(selected);
    list_->ItemsChanged();
    if (foundList_.Count() > 0) {
      // The row above the deleted one is selected next: after deleting row 5 it is row 4, and
      // after deleting row 0 it is the new row 0.
      const int next = selected > 0 ? selected - 1 : 0;
      list_->SelectAround(next);
      if (list_->SelectedData() != next) list_->SelectAround(next);
    }
    SetCountText();
  }
  // Reached after a refusal as well, so the list has the focus again once the question is closed.
  list_->setFocus();
  SetRefresh(kFoundListChanged);
  SelectionChanged();
}

void ZelmarDialog::ClearList() {
  if (foundList_.Count() > 0 &&
      ShowMessage(this, QStringLiteral("Очистить список найденного ?"), QString(), kStyleYesNoCancel) == kAnswerYes) {
    foundList_.Clear();
    // ShowChapter draws its highlights from these occurrences, so they go together with the
    // verses.
    foundList_.Occurrences().Clear();
    list_->ItemsChanged();
  }
  SetCountText();
  list_->setFocus();
  SetRefresh(kFoundListChanged);
  SetRefresh(kVerseFromChapterStep);
  SelectionChanged();
}

void ZelmarDialog::SaveFound() { SaveFoundAsTopic(this, Topics(), foundList_); }

int ZelmarDialog::VListKey(int id, int virtualKey) {
  if (id == kCtlFoundList) {
    // These keys do not come through HandleCommand, so they test IsCommandEnabled themselves.
    // Without that, Insert could call a chooseVerse that was not supplied.
    if (virtualKey == kVkDelete && IsCommandEnabled(kCmdDeleteVerse)) DeleteVerse();
    if (virtualKey == kVkInsert && IsCommandEnabled(kCmdInsertVerse)) InsertVerse();
  }
  return -1;
}

QString ZelmarDialog::VListToolTip(int id, int index) {
  if (id != kCtlFoundList || index < 0 || index >= foundList_.Count()) return QString();
  const TVerse verse = foundList_.VerseAt(index);
  if (!verse.IsValid()) return QString();
  const char* text = verse.Text();
  // Verse names are held in the Windows code page and verse text in the DOS one, so the two halves
  // need different decoders.
  return FromWindows(verse.ShortName()) + QStringLiteral(": ") + FromDos(text != nullptr ? text : "").trimmed();
}

// Rows are answered on request from foundList_, by count and index. After the found list changes,
// the list box therefore has to be told through Replaced or ItemsChanged.
int ZelmarDialog::AnswerVListRequest(int code, VListRequest& request) {
  return AnswerVListFromCount(code, request, foundList_.Count(), [this](qint32 index) {
    const TVerse verse = foundList_.VerseAt(index);
    return FromWindows(verse.ShortName());
  });
}

// --- topics ---------------------------------------------------------------------

void ZelmarDialog::RunTopicSearch(int topicIndex) {
  Topic topic(TotalVerses());
  TopicsCatalog* catalogue = Topics();
  // A topic whose file is missing or damaged (or that is gone) is not run as an
  // empty one: it is said, and the found list stays as it was.
  if (catalogue == nullptr || !catalogue->LoadTopic(topicIndex, topic).ok()) {
    ShowMessage(this, QStringLiteral("Не могу прочитать тему!"), QString(), kStyleOkCancel, kIconExclamation);
    return;
  }
  Status taken;
  {
    BusyCursor busy;
    // A topic joins the found list by the current mode, just as a query does.
    taken = TakeTopic(foundList_, topic, searchOperator_);
  }
  // Unlike a failed load, a refusal here does not return: the count and the list are still brought
  // up to date with foundList_.
  if (!taken.ok()) ShowMessage(this, FromWindows(taken.message()));
  SetCountText();
  list_->Replaced();
  list_->SelectFirst();
  SetRefresh(kFoundListChanged);
  SelectionChanged();
}

void ZelmarDialog::AddRecentTopic(const std::string& name1251) {
  if (recentTopics_.Add(name1251)) RebuildRecentTopicItems();
}

void ZelmarDialog::RunRecentTopic(int place) {
  // The chosen topic moves to the front first, which is why Resolve below asks for place 0 and not
  // for the place passed in.
  if (!recentTopics_.MoveToFront(place)) return;
  RebuildRecentTopicItems();
  const TopicsCatalog* catalogue = Topics();
  // A topic deleted by another copy of the program since cannot be read, and says so.
  RunTopicSearch(catalogue != nullptr ? recentTopics_.Resolve(*catalogue, 0) : -1);
}

void ZelmarDialog::RebuildRecentTopicItems() {
  if (frame_ == nullptr) return;
  QStringList names;
  for (const std::string& name : recentTopics_.Names()) names << FromWindows(name);
  frame_->SetRecentTopics(names);
}

// --- books ----------------------------------------------------------------------

void ZelmarDialog::ApplyBookCommand(int command) {
  // The free function changes bookSet_ in place. The frame learns of it from RefreshBookSet in a
  // later idle turn.
  zelmar::ApplyBookCommand(command, bookSet_, this);
  SetRefresh(kBookSetChanged);
}

void ZelmarDialog::RefreshBookSet() { bookGroupIndex_ = zelmar::RefreshBookSet(bookSet_, frame_); }

// --- font -----------------------------------------------------------------------

void ZelmarDialog::ChooseFont() {
  QFontDialog dialog(text_->font(), frame_ != nullptr ? static_cast<QWidget*>(frame_) : this);
  // The sample field and the button box are reached below as child widgets, which a native font
  // dialog does not offer.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setOption(QFontDialog::ScalableFonts, false);
  // The name is one that Qt gives the field internally. If it is not found, the sample simply
  // keeps Qt's own text.
  if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
    sample->setText(QStringLiteral("Библия"));
  }
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setText(QStringLiteral("Сп&равка"));
    help->setObjectName(QString::number(kCmdHelp));
    connect(help, &QPushButton::clicked, &dialog, [] { ShowHelp(kHelpContents); });
  }
  if (dialog.exec() != QDialog::Accepted) return;
  SetUserFont(dialog.selectedFont());
  text_->SetViewFont(*UserFont);
}

// --- navigation -----------------------------------------------------------------

void ZelmarDialog::PreviousChapter() {
  const int g = currentVerse_.chapter.chapterIndex;
  if (g <= 0) return;
  TChapter chapter;
  TVerse verse;
  // Stepping back lands on the first verse of the earlier chapter, not its last: from chapter
  // index 7 to verse 0 of index 6. If either lookup fails, the current verse stays.
  if (chapter.Set(g - 1) && chapter.Child(verse, 0)) currentVerse_ = verse;
  SetRefresh(kVerseFromChapterStep);
}

void ZelmarDialog::NextChapter() {
  const int g = currentVerse_.chapter.chapterIndex;
  if (g + 1 >= ChapterCount()) return;
  TChapter chapter;
  TVerse verse;
  if (chapter.Set(g + 1) && chapter.Child(verse, 0)) currentVerse_ = verse;
  SetRefresh(kVerseFromChapterStep);
}

void ZelmarDialog::JumpToVerse() {
  // Taken before the dialog opens, because the dialog can change currentVerse_.
  const TVerse before = currentVerse_;
  if (dialogs_.chooseVerse(*this, InterfaceCaptions[kCaptionJumpToVerse], currentVerse_) != 1) return;
  RecordJump(before);
}

// Call this once currentVerse_ holds the new place. A new jump starts a new branch: after going
// from A to B to C, back to B and then to D, Forward no longer leads to C.
void ZelmarDialog::RecordJump(const TVerse& before) {
  SetRefresh(kVerseFromHistory);
  backHistory_.Push(before);
  forwardHistory_.Clear();
}

void ZelmarDialog::Back() {
  if (backHistory_.Empty()) return;
  // Pushed before Pop overwrites it. At C with A and B behind, C goes on the forward stack, B
  // becomes current and A remains for the next step back.
  forwardHistory_.Push(currentVerse_);
  backHistory_.Pop(currentVerse_);
  SetRefresh(kVerseFromHistory);
}

void ZelmarDialog::Forward() {
  if (forwardHistory_.Empty()) return;
  backHistory_.Push(currentVerse_);
  forwardHistory_.Pop(currentVerse_);
  SetRefresh(kVerseFromHistory);
}

void ZelmarDialog::ToolBarBoxChosen(int id) {
  if (frame_ == nullptr) return;
  const int b = frame_->bookBox()->currentIndex();
  TBook book;
  TChapter chapter;
  TVerse verse;
  const bool haveBook = b >= 0 && b < kBookCount && book.Set(b) && book.IsValid();
  if (haveBook) {
    // The boxes below the one just used still show positions of the old choice. A new book
    // therefore starts at its first chapter and verse, and a new chapter at its first verse.
    const int k = id == kCmdBookBox ? 0 : frame_->chapterBox()->currentIndex();
    const int v = id == kCmdVerseBox ? frame_->verseBox()->currentIndex() : 0;
    if (book.Child(chapter, k) && chapter.Child(verse, v)) currentVerse_ = verse;
  }
  SetRefresh(kVerseFromToolBar);
}

void ZelmarDialog::SyncToolBarBoxes() {
  if (frame_ == nullptr) return;
  const TChapter& chapter = currentVerse_.chapter;
  const TBook& book = chapter.book;
  // The chapter and verse boxes are refilled only when the book or chapter differs from the one
  // last synced. A new book also sets syncedChapter_ to -1, so that the chapter part below runs
  // and fills the verse box for the new place.
  if (book.bookIndex != syncedBook_) {
    frame_->bookBox()->setCurrentIndex(book.bookIndex);
    FillChapterCombo(book, frame_->chapterBox(), frame_->verseBox());
    syncedBook_ = book.bookIndex;
    syncedChapter_ = -1;
  }
  if (chapter.chapterIndex != syncedChapter_) {
    // chapterIndex counts through the whole text, while the box lists the chapters of one book, so
    // the index within the book is needed.
    frame_->chapterBox()->setCurrentIndex(chapter.IndexInParent());
    FillVerseCombo(chapter, frame_->verseBox());
    syncedChapter_ = chapter.chapterIndex;
  }
  frame_->verseBox()->setCurrentIndex(currentVerse_.IndexInParent());
}

// --- the deferred refresh ---------------------------------------------------------

void ZelmarDialog::RefreshMode() {
  const int m = ModeIndex(searchOperator_);
  if (frame_ == nullptr) return;
  // The marks of all four modes are cleared first, so that just the current one is left set.
  for (int command = kCmdModeReplace; command <= kCmdModeExclude; ++command) frame_->SetChecked(command, false);
  frame_->SetChecked(kCmdModeReplace + m, true);
  frame_->SetStatusField(2, QString::fromUtf8(kModeNames[m]));
}

void ZelmarDialog::ShowChapter(bool forceReload) {
  const TChapter& chapter = currentVerse_.chapter;
  if (!chapter.IsValid()) return;
  // The chapter already on display only has to be moved to the verse. Highlights are fixed when
  // the text is set, so a changed found list needs forceReload even for the same chapter.
  if (!forceReload && chapter.chapterIndex == shownChapter_) {
    const TextRange range = VerseRange(currentVerse_);
    text_->ShowVerse(static_cast<int>(range.start), static_cast<int>(range.end));
    return;
  }
  std::vector<Highlight> highlights;
  {
    BusyCursor busy;
    const Hits& hits = foundList_.Occurrences();
    PrepareChapter(hits.Empty() ? nullptr : &hits, chapter, highlights);
  }
  std::vector<HilitedEdit::Highlight> kinds;
  kinds.reserve(highlights.size());
  for (const Highlight& h : highlights) {
    kinds.push_back({static_cast<int>(h.start), static_cast<int>(h.end), static_cast<int>(h.kind)});
  }
  // ChapterBuffer() is not told which chapter is wanted, so it is read after PrepareChapter has
  // run for this one. The DOS text has one byte per character, so the engine's offsets also fit
  // the converted string.
  text_->SetChapterText(FromDos(ChapterBuffer()), kinds);
  const TextRange range = VerseRange(currentVerse_);
  text_->ShowVerse(static_cast<int>(range.start), static_cast<int>(range.end));
  shownChapter_ = chapter.chapterIndex;
}

bool ZelmarDialog::IdleTurn() {
  constexpr uint16_t kShowCauses = kVerseFromToolBar | kVerseFromChapterStep | kVerseFromList;
  auto clearVerseBits = [this] {
    refreshFlags_ &= static_cast<uint16_t>(~(kVerseCauses | kFoundListChanged));
  };
  auto statusChapter = [this] {
    if (frame_ != nullptr) frame_->SetStatusField(3, FromWindows(currentVerse_.chapter.ShortName()));
  };
  // One branch runs per call: the book set first, then the mode, then the verse. A command that
  // leaves two kinds of work waiting is served in two turns, the second asked for by the return
  // value.
  if (refreshFlags_ & kBookSetChanged) {
    RefreshBookSet();
    refreshFlags_ &= static_cast<uint16_t>(~kBookSetChanged);
  } else if (refreshFlags_ & kModeChanged) {
    RefreshMode();
    refreshFlags_ &= static_cast<uint16_t>(~kModeChanged);
  } else if (refreshFlags_ & kShowCauses) {
    // A cause of this kind that comes with a new found list forces a reload, so that the
    // highlights match the list.
    ShowChapter((refreshFlags_ & kFoundListChanged) != 0);
    SyncToolBarBoxes();
    statusChapter();
    clearVerseBits();
  } else if (refreshFlags_ & kVerseFromText) {
    // This verse was found by scrolling, so ShowChapter is left out: it would move the text under
    // the reader.
    SyncToolBarBoxes();
    statusChapter();
    clearVerseBits();
  } else if (refreshFlags_ & kVerseFromHistory) {
    ShowChapter(false);
    SyncToolBarBoxes();
    statusChapter();
    clearVerseBits();
  } else {
    SyncTopLine();
  }
  // kFoundListChanged is left out on purpose. No branch acts on it alone, so counting it here
  // would keep asking for turns that never clear it.
  return (refreshFlags_ & (kBookSetChanged | kModeChanged | kVerseCauses)) != 0;
}

void ZelmarDialog::SyncTopLine() {
  // While another chapter is still on display, the view's offset belongs to a different text and
  // cannot be compared with the current verse.
  if (shownChapter_ != currentVerse_.chapter.chapterIndex) return;
  const int top = text_->TopLineOffset();
  const TextRange current = VerseRange(currentVerse_);
  // A verse that begins above the top line but still covers it stays current: with a range of 100
  // to 180 and the top line at 140, nothing changes.
  if (static_cast<int>(current.start) <= top && top < static_cast<int>(current.end)) return;
  TVerse verse;
  const TextRange probe{static_cast<uint32_t>(top), static_cast<uint32_t>(top + 1)};
  if (VerseAtRange(verse, currentVerse_.chapter, probe) && verse.verseNumber >= 0 &&
      verse.verseNumber < TotalVerses()) {
    currentVerse_ = verse;
    // This flag makes IdleTurn report more work, and the next turn updates the boxes and the
    // status bar.
    SetRefresh(kVerseFromText);
  }
}

// --- closing --------------------------------------------------------------------

bool ZelmarDialog::CanClose() {
  if (foundList_.Count() > 0) {
    const int answer = ShowMessage(this, QStringLiteral("Сохранять найденное в виде темы?"), QString(),
                                   kStyleYesNoCancel, kIconQuestion);
    if (answer == kAnswerYes) {
      // A result of 2 stops the close, as does an answer other than yes or no to the question, so
      // the found list is not lost.
      if (SaveFoundAsTopic(this, Topics(), foundList_) == 2) return false;
    } else if (answer != kAnswerNo) {
      return false;
    }
  }
  // Reached only when the close goes ahead; after a refusal the field goes on converting.
  queryField_->SetConverting(false);
  return true;
}

// --- layout ---------------------------------------------------------------------

void ZelmarDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void ZelmarDialog::Layout() {
  const int W = width();
  const int H = height();
  const DialogUnits du(font());
  const int w700 = du.X(91);
  splitter_->setGeometry(0, 0, W, H);
  // The list's pane starts as wide as its frame and margins, and keeps the width
  // the reader gives it; the text takes the rest.
  if (listPaneWidth_ < 0) listPaneWidth_ = w700 + 6;
  const int handle = splitter_->handleWidth();
  if (W > handle + 2) {
    // With a window 800 wide, a handle of 6 and a wanted width of 200, the panes get 200 and 594.
    // A wish of 900 is cut to 793, which leaves the text at least one pixel. listPaneWidth_ itself
    // is not changed, so a wider window gives the reader's width back.
    const int list = std::min(listPaneWidth_, W - handle - 1);
    splitter_->setSizes({list, W - handle - list});
  }
  // A pane whose size stays the same gets no resize event, so the filter alone would not be enough
  // here.
  LayOutPanes();
  update();
}

// Both panes laid out as the dialog's template places its controls, each pane's
// coordinates starting at its own left edge: with the splitter where it starts, the
// controls stand where a dialog without a splitter puts them.
void ZelmarDialog::LayOutPanes() {
  const DialogUnits du(font());
  const int w700 = du.X(91);
  const int h701 = du.Y(22);
  const int w703 = du.X(62);
  const int h703 = du.Y(8);
  const int w504 = du.X(27);
  const int L = listPane_->width();
  const int R = textPane_->width();
  const int H = height();
  listFrame_->setGeometry(6, 6, L - 6, H - 12);
  foundLabel_->move(12, 12);
  // The added term is how much wider the pane is than at the start. If it is 50 pixels wider, the
  // count moves 50 to the right and stays by the frame's right edge.
  count_->move(w703 + 12 + (L - (w700 + 6)), 12);
  list_->setGeometry(12, h703 + 18, L - 18, H - h703 - 30);
  queryFrame_->setGeometry(0, 6, R - 6, h701);
  textFrame_->setGeometry(0, h701 + 12, R - 6, H - h701 - 18);
  text_->setGeometry(6, h701 + 18, R - 18, H - h701 - 30);
  dictionaryButton_->setGeometry(6, 12, w504, h701 - 12);
  // The query box is as high as its edit field needs; the template's 160 is the
  // height of its dropped-down list.
  query_->setGeometry(w504 + 12, 12, R - w504 - 24, h701 - 12);
}

// --- options, settings and the chart -------------------------------------------------

void ZelmarDialog::SetListPaneWidth(int width) {
  // Layout takes a negative width to mean that none has been set and puts in its default, so a
  // width given here is kept at 1 or more.
  listPaneWidth_ = std::max(1, width);
  Layout();
}

bool ZelmarDialog::systemColours() const { return text_->systemColours(); }

void ZelmarDialog::SetSystemColours(bool on) {
  text_->SetSystemColours(on);
  if (frame_ != nullptr) frame_->SetChecked(kCmdSystemColours, on);
}

void ZelmarDialog::SetRemembersSession(bool on) {
  remembersSession_ = on;
  if (frame_ != nullptr) frame_->SetChecked(kCmdRememberSession, on);
}

QStringList ZelmarDialog::QueryHistory() const {
  QStringList queries;
  for (int i = 0; i < query_->count(); ++i) queries << query_->itemText(i);
  return queries;
}

void ZelmarDialog::SetQueryHistory(const QStringList& queries) {
  // Clearing the box also empties its field, so the typed text is saved here and put back at the
  // end.
  const QString typed = queryEdit()->text();
  query_->clear();
  for (const QString& q : queries) {
    // Cut before the comparison below, so two queries that agree in their first kMaxQueryLength
    // characters count as one.
    const QString text = q.left(kMaxQueryLength);
    // Distinct as the search keeps them: case counts.
    if (text.isEmpty() || query_->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) continue;
    if (query_->count() >= kQueryHistory) break;
    query_->addItem(text);
  }
  query_->setEditText(typed);
}

void ZelmarDialog::SetBookSet(const BookSet& books) {
  bookSet_ = books;
  SetRefresh(kBookSetChanged);
}

void ZelmarDialog::ShowVerseNumber(int32_t verseNumber) {
  TVerse verse;
  if (verseNumber < 0 || verseNumber >= TotalVerses() || !verse.Set(verseNumber)) return;
  currentVerse_ = verse;
  // The tool bar cause is used because it makes IdleTurn show the chapter. Nothing is put on the
  // back stack, so this does not count as a jump.
  SetRefresh(kVerseFromToolBar);
}

void ZelmarDialog::SelectFoundVerse(int32_t verseNumber) {
  // Rank gives the row the verse has or would have, and Select checks which. In a list of verses
  // 3, 8 and 12, verse 8 gives row 1, which holds 8. Verse 9 gives row 2, which holds 12, so
  // nothing is selected.
  const int32_t row = foundList_.Verses().Rank(verseNumber);
  if (row < 0 || row >= foundList_.Count() || foundList_.Verses().Select(row) != verseNumber) return;
  list_->SelectAround(row);
  SelectionChanged();
  Wake();
}

bool ZelmarDialog::ShowsRussianMenu() const { return frame_ != nullptr && frame_->ShowsRussianMenu(); }

void ZelmarDialog::ShowFoundChart() {
  // The chart deletes itself when it is closed and chart_ then turns null, so the next call builds
  // a new one. While it is open, the same window is brought forward again.
  if (chart_.isNull()) {
    QWidget* owner = frame_ != nullptr ? static_cast<QWidget*>(frame_) : this;
    // The callback keeps a guarded pointer of its own, so if the frame is gone it answers false
    // and does not touch it.
    chart_ = new FoundChartWindow(owner, [frame = QPointer<ZelmarFrameWindow>(frame_)] {
      return frame != nullptr && frame->ShowsRussianMenu();
    });
    chart_->setAttribute(Qt::WA_DeleteOnClose);
    connect(chart_, &FoundChartWindow::bookChosen, this,
            [this](int, int32_t firstVerse) { SelectFoundVerse(firstVerse); });
    // The chart is the context of this connection, so the connection ends when the chart is
    // deleted.
    connect(this, &ZelmarDialog::foundListChanged, chart_, [this] {
      if (chart_) chart_->SetFound(foundList_.Verses());
    });
    // Over the window it belongs to, as a dialog opens, not wherever the window
    // manager puts a new window (a screen corner).
    chart_->move(owner->window()->frameGeometry().center() - chart_->rect().center());
  }
  // Done for an existing chart as well as a new one, so the window comes up with the present found
  // list and a caption in the present language.
  chart_->SetFound(foundList_.Verses());
  chart_->UpdateCaption();
  chart_->show();
  chart_->raise();
  chart_->activateWindow();
}

}  // namespace zelmar
