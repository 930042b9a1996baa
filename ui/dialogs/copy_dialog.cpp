/*
 * Offers four kinds of copy and puts the chosen text on the clipboard. The constructor enables
 * only the choices that have something to copy and checks a default. On OK, accept calls
 * BuildText, which finds the checked button, asks about the limit where one applies and leaves the
 * wording to the functions of copy_text. The result stays in code page 1251 until accept converts
 * it to Unicode.
 */
#include "ui/dialogs/copy_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>

#include "engine/text/wait_cursor.h"
#include "ui/dialogs/copy_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/message.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"
#include "ui/textview/hilited_edit.h"

namespace zelmar {

namespace {

struct ChoiceRow {
  int id;
  const char* text;
  int y;
};
// The order is binding: row i becomes choices_[i], which is indexed by the CopyChoice values, and
// choice() relies on the control numbers rising by one from kCtlCopyReferences.
constexpr ChoiceRow kChoices[] = {
    {kCtlCopyReferences, "Найденное", 12},
    {kCtlCopyVersesWithText, "Найденное с текстом стихов", 28},
    {kCtlCopySelection, "Выделенное в тексте", 44},
    {kCtlCopySelectionWithChapter, "Выделенное с названием главы", 60},
};

// Asks before copying only the first limit verses; false when the answer is Cancel.
bool GoOnBeyondLimit(QWidget* owner, int32_t count, int32_t limit, const QString& question) {
  // Exactly limit verses need no question: with a limit of 100, 100 go straight through and 101
  // ask. Every answer but Cancel goes on.
  if (count <= limit) return true;
  return ShowMessage(owner, question, QString(), kStyleOkCancel, kIconNone) != kAnswerCancel;
}

}  // namespace

QString ReferenceLimitQuestion() { return QStringLiteral("Копируются только первые 1000 стихов"); }
QString TextLimitQuestion() { return QStringLiteral("Копируются только первые 100 стихов"); }

// found is kept as a reference and view as a pointer, so both must outlive the dialog; current is
// copied, which lets the caller pass a temporary.
CopyDialog::CopyDialog(QWidget* parent, const BitVector& found, const HilitedEdit* view,
                       const TVerse& current)
    : QDialog(parent), found_(found), view_(view), current_(current) {
  setObjectName(QStringLiteral("CopyDialog"));
  const DialogUnits du = UseDialogFont(this);

  AddFrame(this, du, 4, 5, 144, 73);
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(kChoices[i].text), this);
    button->setObjectName(QString::number(kChoices[i].id));
    QRect rect = du.Rect(10, kChoices[i].y, 129, 10);
    // The row grows beyond its 10 dialog units when the font needs more, so the text is not cut
    // off.
    rect.setHeight(std::max(rect.height(), button->sizeHint().height()));
    button->setGeometry(rect);
    group->addButton(button, kChoices[i].id);
    choices_[i] = button;
  }

  QPushButton* ok = AddPushButton(this, du, kCmdOk, QStringLiteral("&OK"), 12, 84, 37, 14, true);
  connect(ok, &QPushButton::clicked, this, &CopyDialog::accept);
  QPushButton* cancel = AddPushButton(this, du, kCmdCancel, QStringLiteral("О&тмена"), 57, 84, 37, 14);
  connect(cancel, &QPushButton::clicked, this, &CopyDialog::reject);
  AddPushButton(this, du, kCmdHelp, QStringLiteral("Сп&равка"), 102, 84, 37, 14);
  ConnectHelpButton(this, kHelpCopy);

  setWindowTitle(InterfaceCaptions[kCaptionCopy]);
  // Found verses take precedence over a selection as the default. With neither, all four buttons
  // are disabled and none is checked, and BuildText then returns an empty text.
  const bool hasSelection = view_ != nullptr && view_->HasSelection();
  const bool hasVerses = found_.Count() >= 1;
  choices_[kCopySelection]->setEnabled(hasSelection);
  choices_[kCopySelectionWithChapter]->setEnabled(hasSelection);
  choices_[kCopyReferences]->setEnabled(hasVerses);
  choices_[kCopyVersesWithText]->setEnabled(hasVerses);
  if (hasVerses) {
    choices_[kCopyReferences]->setChecked(true);
  } else if (hasSelection) {
    choices_[kCopySelection]->setChecked(true);
  }

  setFixedSize(du.Size(152, 103));
  ok->setFocus();
}

// Maps a control number to its button: 302 - 300 = 2 gives the third one. Numbers outside the four
// rows give null.
QRadioButton* CopyDialog::choice(int control) const {
  const int i = control - kCtlCopyReferences;
  return i >= 0 && i < 4 ? choices_[i] : nullptr;
}

int CopyDialog::Run() { return exec() == QDialog::Accepted ? kCmdOk : kCmdCancel; }

std::string CopyDialog::BuildText() {
  int choice = -1;
  for (int i = 0; i < 4; ++i) {
    if (choices_[i]->isChecked()) choice = i;
  }
  // Converted to code page 1251 here because the copy_text functions work on such bytes; without a
  // view it is empty.
  const std::string selection = view_ != nullptr ? ToWindows(view_->SelectedLines()) : std::string();
  switch (choice) {
    case kCopyReferences:
      if (!GoOnBeyondLimit(this, found_.Count(), kCopyReferenceLimit, ReferenceLimitQuestion())) return {};
      {
        // The wait cursor starts only after the question has been answered and ends when the block
        // returns its text.
        const WaitCursor wait;
        return CopyReferences(found_, kCopyReferenceLimit);
      }
    case kCopyVersesWithText:
      if (!GoOnBeyondLimit(this, found_.Count(), kCopyTextLimit, TextLimitQuestion())) return {};
      {
        const WaitCursor wait;
        return CopyVersesWithText(found_, kCopyTextLimit);
      }
    case kCopySelection: return CopySelection(selection);
    case kCopySelectionWithChapter: return CopySelectionWithChapter(selection, current_);
    default: return {};
  }
}

// The clipboard is replaced on every way through OK: a Cancel in a limit question
// leaves it holding an empty text.
void CopyDialog::accept() {
  const std::string text = BuildText();
  // copied_ is set before the clipboard is asked for, so copiedText() holds the result even if
  // there is no clipboard.
  copied_ = WithPlatformLineEnds(FromWindows(text));
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(copied_);
  QDialog::accept();
}

}  // namespace zelmar
