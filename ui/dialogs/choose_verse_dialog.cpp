/*
 * Turns three linked lists into one verse reference. The list positions are the working state:
 * SelectedBook, SelectedChapter and SelectedVerse each resolve the level above and pass their own
 * list's position to Child. A change in one list refills the lists below it, selects their first
 * entries and redraws the preview. Refilling and programmatic selection block the lists' signals,
 * so a handler has to update the lower levels itself. The caller's verse is read in the
 * constructor and written only in accept.
 */
#include "ui/dialogs/choose_verse_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/message.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

namespace zelmar {

namespace {

// A letter of 0 means the verse has none. The view is given length 1 because the single byte has
// no terminating zero: number 5 with byte 0xE0 gives "5а", number 5 with 0 gives "5".
QString NumberText(int number, unsigned char letter1251) {
  QString text = QString::number(number);
  if (letter1251 != 0) text += FromWindows(std::string_view(reinterpret_cast<const char*>(&letter1251), 1));
  return text;
}

// Position and width come in dialog units, but the height is the font's own hint in pixels. The
// object name is the control number, so the list can be found by it; the dialog owns the list.
QComboBox* AddList(QDialog* dialog, const DialogUnits& du, int id, int x, int y, int width) {
  auto* list = new QComboBox(dialog);
  list->setObjectName(QString::number(id));
  list->setEditable(false);
  list->setMaxVisibleItems(12);
  list->setGeometry(du.X(x), du.Y(y), du.X(width), list->sizeHint().height());
  return list;
}

}  // namespace

QString BookNotAvailableMessage() { return QStringLiteral("Книга не доступна."); }
QString ChapterNotAvailableMessage() { return QStringLiteral("Глава не доступна."); }

// Child i goes to position i, because SelectedChapter hands the list position back to Child. With
// no chapters the verse list is disabled too, but its entries stay; BookChanged clears them.
void FillChapterCombo(const TBook& book, QComboBox* chapters, QComboBox* verses) {
  const QSignalBlocker block(chapters);
  chapters->clear();
  const int n = book.ChildCount();
  if (n == 0) {
    chapters->setEnabled(false);
    if (verses != nullptr) verses->setEnabled(false);
    return;
  }
  chapters->setEnabled(true);
  TChapter chapter;
  for (int i = 0; i < n; ++i) {
    if (book.Child(chapter, i)) chapters->insertItem(i, QString::number(chapter.chapterNumber));
  }
  // Qt makes the first item inserted into an empty list current, so the selection is taken away
  // again; the caller chooses a position through Select.
  chapters->setCurrentIndex(-1);
}

// The enabled state doubles as the mark for "has verses", which accept tests. It is set on both
// paths, so a list disabled by an earlier chapter comes back to life.
void FillVerseCombo(const TChapter& chapter, QComboBox* verses) {
  const QSignalBlocker block(verses);
  verses->clear();
  const int n = chapter.ChildCount();
  if (n == 0) {
    verses->setEnabled(false);
    return;
  }
  verses->setEnabled(true);
  TVerse verse;
  for (int i = 0; i < n; ++i) {
    if (chapter.Child(verse, i)) verses->insertItem(i, NumberText(verse.numberInChapter, verse.letter));
  }
  verses->setCurrentIndex(-1);
}

ChooseVerseDialog::ChooseVerseDialog(QWidget* parent, const QString& caption, TVerse* verse)
    : QDialog(parent), verse_(verse) {
  setObjectName(QStringLiteral("ChooseVerseDialog"));
  setWindowTitle(caption);
  const DialogUnits du = UseDialogFont(this);

  AddFrame(this, du, 5, 5, 205, 21);
  AddFrame(this, du, 5, 31, 205, 53);
  AddLabel(this, du, QStringLiteral("Книга"), 7, 12, 22, 8, Qt::AlignRight | Qt::AlignVCenter);
  books_ = AddList(this, du, kCtlVerseBook, 32, 10, 63);
  AddLabel(this, du, QStringLiteral("Глава"), 97, 12, 26, 8, Qt::AlignRight | Qt::AlignVCenter);
  chapters_ = AddList(this, du, kCtlVerseChapter, 126, 10, 26);
  AddLabel(this, du, QStringLiteral("Стих"), 154, 12, 19, 8, Qt::AlignRight | Qt::AlignVCenter);
  verses_ = AddList(this, du, kCtlVerseNumber, 176, 10, 30);
  // The lists are as tall as their font needs; the labels sit on their middle line.
  for (QLabel* label : findChildren<QLabel*>()) {
    // This loop has to run before preview_ is created, since findChildren would return that label
    // as well. With a list at y 20 and 30 high, a label 16 high goes to 20 + 7 = 27.
    label->move(label->x(), books_->y() + (books_->height() - label->height()) / 2);
  }

  // The pane scrolls when a long verse does not fit its lines.
  auto* pane = new QScrollArea(this);
  pane->setFrameShape(QFrame::NoFrame);
  pane->setWidgetResizable(true);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setGeometry(du.Rect(9, 35, 197, 45));
  preview_ = new QLabel(pane);
  preview_->setObjectName(QString::number(kCtlVersePreview));
  preview_->setTextFormat(Qt::PlainText);
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  preview_->setWordWrap(true);
  pane->setWidget(preview_);
  pane->viewport()->setAutoFillBackground(false);
  preview_->setAutoFillBackground(false);

  QPushButton* ok = AddPushButton(this, du, kCmdOk, QStringLiteral("&OK"), 216, 11, 44, 14, true);
  connect(ok, &QPushButton::clicked, this, &ChooseVerseDialog::accept);
  QPushButton* cancel = AddPushButton(this, du, kCmdCancel, QStringLiteral("О&тмена"), 216, 37, 44, 14);
  connect(cancel, &QPushButton::clicked, this, &ChooseVerseDialog::reject);
  AddPushButton(this, du, kCmdHelp, QStringLiteral("Сп&равка"), 216, 63, 44, 14);
  ConnectHelpButton(this, kHelpChooseVerse);

  for (int b = 0; b < kBookCount; ++b) books_->insertItem(b, FromWindows(bookFullNames[b]));
  // The book list shows its longest name whole: what it lacks widens the dialog,
  // and what stands right of the list moves over by as much.
  books_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // If the list is 100 pixels wide and its hint is 130, extra is 30. Widgets starting beyond the
  // list's right edge move by 30, those that span that edge, such as the frames and the pane, grow
  // by 30, and those ending before it stay. The fixed size of the dialog adds the same 30.
  const int extra = std::max(0, books_->sizeHint().width() - books_->width());
  if (extra > 0) {
    const int right = books_->geometry().right();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child == books_) continue;
      if (child->x() > right) {
        child->move(child->x() + extra, child->y());
      } else if (child->geometry().right() > right) {
        child->resize(child->width() + extra, child->height());
      }
    }
    books_->resize(books_->width() + extra, books_->height());
  }

  TVerse start = verse_ != nullptr ? *verse_ : TVerse();
  // A valid start fills the lists level by level, parents first, and selects its own positions
  // rather than the first entries.
  if (start.IsValid()) {
    filling_ = true;
    const TChapter& chapter = start.chapter;
    Select(books_, chapter.book.bookIndex);
    FillChapterCombo(chapter.book, chapters_, verses_);
    Select(chapters_, chapter.IndexInParent());
    FillVerseCombo(chapter, verses_);
    Select(verses_, start.IndexInParent());
    filling_ = false;
    ShowVersePreview(start);
  } else {
    Select(books_, 0);
    // Called directly, because Select blocks the signal and the handlers are not connected yet.
    BookChanged();
  }

  // Connected after the initial fill, so setting up the lists runs no handler. The new index is
  // dropped, as the handlers read the positions from the lists.
  connect(books_, &QComboBox::currentIndexChanged, this, [this] { BookChanged(); });
  connect(chapters_, &QComboBox::currentIndexChanged, this, [this] { ChapterChanged(); });
  connect(verses_, &QComboBox::currentIndexChanged, this, [this] { VerseChanged(); });

  setFixedSize(du.X(265) + extra, du.Y(88));
  books_->setFocus();
}

int ChooseVerseDialog::Run() { return exec() == QDialog::Accepted ? kCmdOk : kCmdCancel; }

// A position outside the list clears the selection instead of failing. Signals are blocked, so the
// caller must refresh whatever depends on the list.
void ChooseVerseDialog::Select(QComboBox* list, int position) {
  const QSignalBlocker block(list);
  list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

TBook ChooseVerseDialog::SelectedBook() const {
  TBook book;
  book.Set(books_->currentIndex());
  return book;
}

TChapter ChooseVerseDialog::SelectedChapter() const {
  TChapter chapter;
  SelectedBook().Child(chapter, chapters_->currentIndex());
  return chapter;
}

TVerse ChooseVerseDialog::SelectedVerse() const {
  TVerse verse;
  SelectedChapter().Child(verse, verses_->currentIndex());
  return verse;
}

// A verse without text shows an empty pane. The text is converted from the DOS code page and loses
// its surrounding white space.
void ChooseVerseDialog::ShowVersePreview(const TVerse& verse) {
  const char* text = verse.Text();
  preview_->setText(FromDos(text != nullptr ? text : "").trimmed());
}

void ChooseVerseDialog::BookChanged() {
  if (filling_) return;
  const TBook book = SelectedBook();
  preview_->clear();
  FillChapterCombo(book, chapters_, verses_);
  if (!chapters_->isEnabled()) {
    // No chapter to take the verse numbers from: the old ones must not stay.
    const QSignalBlocker block(verses_);
    verses_->clear();
    return;
  }
  // Neither Select nor the fill functions trigger ChapterChanged, so the verses and the preview
  // are brought up to date here. The order matters: SelectedChapter needs the chapter position
  // set, and SelectedVerse needs both.
  Select(chapters_, 0);
  FillVerseCombo(SelectedChapter(), verses_);
  Select(verses_, 0);
  ShowVersePreview(SelectedVerse());
}

void ChooseVerseDialog::ChapterChanged() {
  if (filling_) return;
  preview_->clear();
  FillVerseCombo(SelectedChapter(), verses_);
  Select(verses_, 0);
  ShowVersePreview(SelectedVerse());
}

void ChooseVerseDialog::VerseChanged() {
  if (filling_) return;
  ShowVersePreview(SelectedVerse());
}

void ChooseVerseDialog::accept() {
  // The chapter list is tested first because a book without chapters disables both lists, and the
  // message should then name the book. Both refusals leave the dialog open and the caller's verse
  // untouched.
  if (!chapters_->isEnabled()) {
    ShowMessage(this, BookNotAvailableMessage(), QString(), kStyleOkCancel, kIconExclamation);
    return;
  }
  if (!verses_->isEnabled()) {
    ShowMessage(this, ChapterNotAvailableMessage(), QString(), kStyleOkCancel, kIconExclamation);
    return;
  }
  const TVerse chosen = SelectedVerse();
  // An unresolved selection keeps the dialog open without a message.
  if (!chosen.IsValid()) return;
  if (verse_ != nullptr) *verse_ = chosen;
  QDialog::accept();
}

}  // namespace zelmar
