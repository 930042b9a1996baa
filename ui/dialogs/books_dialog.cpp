/*
 * Lets the user choose a set of books through one check box per book, with buttons that check a
 * whole group or invert the choice. The boxes hold the working state: the constructor fills them
 * from the caller's set, and only accept writes them back. ApplyBookCommand runs the dialog for
 * the chosen-books command and applies the other book commands directly. RefreshBookSet then
 * brings the search limit, status bar and menu checks in line with a set.
 */
#include "ui/dialogs/books_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QPushButton>

#include "engine/search/search.h"
#include "ui/dialogs/book_commands.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/book_group_texts.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"
#include "ui/shell/frame_window.h"

namespace zelmar {

namespace {

// The three columns of check boxes: first book, x, box width (dialog units).
struct BookColumn {
  int firstBook;
  int x;
  int width;
};
// Each column ends where the next one begins, so the first books must stay in ascending order; the
// last column runs to kBookCount.
constexpr BookColumn kColumns[] = {{0, 7, 80}, {26, 95, 80}, {52, 183, 89}};
constexpr int kBoxTop = 7, kBoxPitch = 9, kBoxHeight = 8;

// The column of buttons at x 278: identifier, or 0 for a separator line.
constexpr int kButtonColumn[] = {228, 229, 245, 0, 230, 231, 241, 0, 232, 233,
                                 234, 235, 236, 237, 238, 0,   239, 240};
constexpr int kButtonX = 278, kButtonTop = 4, kButtonPitch = 14, kButtonWidth = 75, kButtonHeight = 13;
constexpr int kSeparatorPitch = 3;

}  // namespace

// The pointer is kept, not copied, so the set must outlive the dialog. A null set starts with
// every box clear and accept stores nothing.
BooksDlg::BooksDlg(QWidget* parent, BookSet* set, const char* const* bookNames)
    : QDialog(parent), set_(set) {
  setObjectName(QStringLiteral("BooksDlg"));
  const DialogUnits du = UseDialogFont(this);

  for (int c = 0; c < 3; ++c) {
    const BookColumn& column = kColumns[c];
    const int last = c == 2 ? kBookCount : kColumns[c + 1].firstBook;
    const int rows = last - column.firstBook;
    // The frame starts 4 units outside the boxes. The first column has 26 rows, which makes it 26
    // * 9 + 6 = 240 units high.
    AddFrame(this, du, column.x - 4, kBoxTop - 4, column.width + 6, rows * kBoxPitch + 6);
    for (int b = column.firstBook; b < last; ++b) {
      auto* box = new QCheckBox(FromWindows(bookNames[b]), this);
      box->setObjectName(QString::number(kFirstBookBox + b));
      const int row = b - column.firstBook;
      // The box keeps its template height in units; Qt's indicator needs a pixel or two more.
      QRect rect = du.Rect(column.x, kBoxTop + row * kBoxPitch, column.width, kBoxHeight);
      rect.setHeight(std::max(rect.height(), box->sizeHint().height()));
      box->setGeometry(rect);
      box->setChecked(set_ != nullptr && (*set_)[static_cast<size_t>(b)] == 1);
      boxes_[b] = box;
    }
  }

  // y runs down the column: a button takes 14 units, a separator 3.
  int y = kButtonTop;
  for (const int id : kButtonColumn) {
    if (id == 0) {
      AddSeparator(this, du, kButtonX, y + 1, kButtonWidth);
      y += kSeparatorPitch;
      continue;
    }
    const QString text = id == kInvertBooksButton
                             ? QStringLiteral("Инвертировать")
                             : QString::fromUtf8(BookGroupTextTable[static_cast<size_t>(id - kFirstGroupButton)].button);
    QPushButton* button = AddPushButton(this, du, id, text, kButtonX, y, kButtonWidth, kButtonHeight);
    if (id == kInvertBooksButton) {
      connect(button, &QPushButton::clicked, this, &BooksDlg::Invert);
    } else {
      // The identifier's offset is the row in both the text table and the group table, so
      // identifiers and tables must keep the same order. The lambda copies row, as the loop
      // variable is gone when the button is clicked.
      const int row = id - kFirstGroupButton;
      connect(button, &QPushButton::clicked, this, [this, row] { ApplyGroup(row); });
    }
    y += kButtonPitch;
  }

  QPushButton* ok = AddPushButton(this, du, kCmdOk, QStringLiteral("&OK"), 43, 252, 50, 14, true);
  connect(ok, &QPushButton::clicked, this, &BooksDlg::accept);
  QPushButton* cancel = AddPushButton(this, du, kCmdCancel, QStringLiteral("О&тмена"), 113, 252, 50, 14);
  connect(cancel, &QPushButton::clicked, this, &BooksDlg::reject);
  AddPushButton(this, du, kCmdHelp, QStringLiteral("Сп&равка"), 183, 252, 50, 14);
  ConnectHelpButton(this, kHelpBooks);

  setWindowTitle(InterfaceCaptions[kCaptionBooks]);
  setFixedSize(du.Size(357, 274));
  ok->setFocus();
}

// Closing the dialog by Escape or its close button also counts as cancel.
int BooksDlg::Run() { return exec() == QDialog::Accepted ? kCmdOk : kCmdCancel; }

BookSet BooksDlg::Checked() const {
  BookSet checked{};
  for (int b = 0; b < kBookCount; ++b) checked[static_cast<size_t>(b)] = boxes_[b]->isChecked() ? 1 : 0;
  return checked;
}

void BooksDlg::accept() {
  // Stored before the base call ends the dialog, so the caller's set is up to date when Run
  // returns. Cancel goes through reject and leaves it untouched.
  if (set_ != nullptr) *set_ = Checked();
  QDialog::accept();
}

// A group button replaces the whole selection; it never adds to it.
void BooksDlg::ApplyGroup(int row) {
  if (row < 0 || row >= kBookGroupCount) return;
  const BookSet& books = BookGroupTable[static_cast<size_t>(row)].books;
  // Boxes outside the group are cleared in the same pass.
  for (int b = 0; b < kBookCount; ++b) boxes_[b]->setChecked(books[static_cast<size_t>(b)] == 1);
}

void BooksDlg::Invert() {
  for (QCheckBox* box : boxes_) box->setChecked(!box->isChecked());
}

// True means the command was a book command, not that the set changed: cancelling the dialog also
// returns true.
bool ApplyBookCommand(int command, BookSet& set, QWidget* parent) {
  if (!IsBookCommand(command)) return false;
  if (command == kChosenBooksCommand) {
    BooksDlg dialog(parent, &set);
    dialog.Run();
    return true;
  }
  ApplyBookGroupCommand(command, set);
  return true;
}

int RefreshBookSet(const BookSet& set, ZelmarFrameWindow* frame) {
  // Done even without a frame, so the limit follows the set when there is no window to update.
  BuildBookLimit(set);
  const BookSetDisplay display = DisplayOfBookSet(set);
  if (frame != nullptr) {
    frame->SetStatusField(1, FromWindows(display.label));
    // Going through the whole range clears the old check as well: group index 5 leaves only 341 +
    // 5 = 346 checked.
    for (int command = kFirstBookCommand; command <= kLastBookCommand; ++command) {
      frame->SetChecked(command, command == display.checkedCommand);
    }
  }
  return display.groupIndex;
}

}  // namespace zelmar
