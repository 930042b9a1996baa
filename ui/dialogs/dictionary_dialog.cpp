/*
 * Ties together a list of dictionary lines, an edit field and the caller's query field. A changed
 * text is looked up and moves the list, and a moved selection writes its word back into the field.
 * The list pulls its rows through AnswerVListRequest, and a letter typed in it passes through
 * VListKey and then VListCharacter. One static record carries the state to the next opening: the
 * text is stored at every change, the line and scroll position once, at closing.
 */
#include "ui/dialogs/dictionary_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "engine/search/query_error.h"
#include "engine/search/word_index.h"
#include "engine/text/charset.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/zedit.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"

namespace zelmar {

namespace {

constexpr int kEditLength = 50;  // with the terminator: 49 characters

// A line of a block that cannot be read (the file is damaged) shows the file.
QString LineText(int line) {
  const std::optional<std::string> text = DictionaryLine(line);
  if (text) return FromWindows(*text);
  // Only an index from 0 to count - 1 yields the error text; outside that range the result is an
  // empty string.
  return line >= 0 && line < DictionaryLineCount() ? QStringLiteral("word.d2: ") + FromWindows(ErrorMessageOf(kQueryReadError))
                                                   : QString();
}

}  // namespace

DictionaryMemory& RememberedDictionary() {
  static DictionaryMemory memory;
  return memory;
}

DictionaryDlg::DictionaryDlg(QWidget* parent, QLineEdit* queryField, QuerySelection* savedSelection)
    : QDialog(parent), queryField_(queryField), savedSelection_(savedSelection) {
  setObjectName(QStringLiteral("DictionaryDlg"));
  const DialogUnits du = UseDialogFont(this);

  AddFrame(this, du, 5, 7, 130, 188);
  edit_ = new ZEdit(this);
  edit_->setObjectName(QString::number(kCtlDictionaryEdit));
  edit_->setMaxLength(kEditLength - 1);
  QRect editRect = du.Rect(11, 21, 118, 12);
  // Twelve units can be less than the field needs with its font and style, so the larger height
  // wins.
  editRect.setHeight(std::max(editRect.height(), edit_->sizeHint().height()));
  edit_->setGeometry(editRect);

  list_ = new VListBox(kCtlDictionaryList, this, this);
  list_->setGeometry(du.Rect(11, 41, 118, 147));
  list_->setFont(SmallFont != nullptr ? *SmallFont : ProgramFont(8));
  list_->SetBoldFont(SmallBoldFont != nullptr ? *SmallBoldFont : ProgramFont(8, QFont::Bold));
  // Lines are drawn on the button face, as the dialog around them.
  QPalette colours = list_->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Button));
  colours.setColor(QPalette::Text, colours.color(QPalette::ButtonText));
  list_->setPalette(colours);

  QPushButton* ok = AddPushButton(this, du, kCmdOk, QStringLiteral("&OK"), 144, 41, 37, 14, true);
  connect(ok, &QPushButton::clicked, this, &DictionaryDlg::accept);
  QPushButton* cancel = AddPushButton(this, du, kCmdCancel, QStringLiteral("О&тмена"), 144, 88, 37, 14);
  connect(cancel, &QPushButton::clicked, this, &DictionaryDlg::reject);
  AddPushButton(this, du, kCmdHelp, QStringLiteral("Сп&равка"), 144, 135, 37, 14);
  ConnectHelpButton(this, kHelpDictionary);

  list_->Open();
  list_->SetCacheSize(50);
  connect(edit_, &QLineEdit::textChanged, this, &DictionaryDlg::TextChanged);
  connect(list_, &VListBox::selectionMoved, this, &DictionaryDlg::SelectionMoved);
  connect(list_, &VListBox::itemDoubleClicked, this, &DictionaryDlg::accept);

  // A copy, because the delayed call below still needs the values from opening time even if the
  // record has changed by then.
  const DictionaryMemory memory = RememberedDictionary();
  if (memory.text.isEmpty()) {
    TextChanged();  // setText would not report a text that does not change
  } else {
    edit_->setText(memory.text);
  }
  // Must follow the text: the lookup in TextChanged selects the line it finds, and the remembered
  // line has to replace that one.
  SelectLine(memory.line);
  list_->RestoreScrollPosition(memory.scroll);
  // The list knows its scroll range only once it is laid out on the screen.
  QTimer::singleShot(0, this, [this, memory] {
    SelectLine(memory.line);
    list_->RestoreScrollPosition(memory.scroll);
  });

  setWindowTitle(InterfaceCaptions[kCaptionDictionary]);
  list_->SetTabStops({70, 80});
  setFixedSize(du.Size(189, 204));
  edit_->setFocus();
}

// Covers a dialog destroyed without passing through done; after done the call has no effect.
DictionaryDlg::~DictionaryDlg() { Remember(); }

int DictionaryDlg::Run() { return exec() == QDialog::Accepted ? kCmdOk : kCmdCancel; }

// Accepting and rejecting both end here, so the list's state is taken before the dialog closes.
void DictionaryDlg::done(int result) {
  Remember();
  QDialog::done(result);
}

void DictionaryDlg::Remember() {
  // The first call wins, so the destructor cannot overwrite what done stored.
  if (remembered_ || list_ == nullptr) return;
  remembered_ = true;
  DictionaryMemory& memory = RememberedDictionary();
  memory.line = list_->SelectedData();
  memory.scroll = list_->ScrollPosition();
}

int DictionaryDlg::AnswerVListRequest(int code, VListRequest& request) {
  return AnswerVListFromCount(code, request, DictionaryLineCount(), LineText);
}

bool DictionaryDlg::VListItemIsBold(int, int index) { return DictionaryLineHasEntries(index); }

// A letter key in the list types its letter into the edit field: the character
// that follows it arrives in VListCharacter with the case the user typed.
int DictionaryDlg::VListKey(int, int virtualKey) {
  letterKeyDown_ = IsLetterKey(virtualKey);
  lastLetterKey_ = virtualKey;
  return -1;
}

int DictionaryDlg::VListCharacter(int, QChar character) {
  // A letter key is converted from its key code together with the character, which carries the
  // case; other characters go in unchanged.
  const QChar typed = letterKeyDown_ ? CyrillicOfTypedKey(lastLetterKey_, character) : character;
  // Cleared so that a later character is not converted with this old key code.
  letterKeyDown_ = false;
  edit_->setFocus();
  // insert replaces selected text: after SelectionMoved has selected the whole word, the typed
  // letter starts a new one.
  edit_->insert(QString(typed));
  return -2;
}

void DictionaryDlg::SelectLine(int line) {
  list_->SelectAround(line);
  // Asks a second time if the list did not end on the wanted line.
  if (list_->SelectedData() != line) list_->SelectAround(line);
}

void DictionaryDlg::TextChanged() {
  RememberedDictionary().text = edit_->text();
  // The lookup gets the text after FoldYo and in the Windows code page, while the record above
  // keeps it as typed.
  const int line = DictionaryFind(ToWindows(FoldYo(edit_->text())));
  SelectLine(line);
}

void DictionaryDlg::SelectionMoved() {
  const int line = list_->SelectedData();
  if (line < 0) return;
  const QString text = LineText(line);
  // The word is what precedes the first space: "ABC 12" gives "ABC". Without a space indexOf
  // returns -1, and left(-1) keeps the whole line.
  edit_->setText(text.left(text.indexOf(QLatin1Char(' '))));
  edit_->selectAll();
}

void DictionaryDlg::accept() {
  const int line = list_->SelectedData();
  // With no line selected or no head word the dialog still closes as accepted, but nothing is
  // inserted.
  const std::optional<std::string> word = line >= 0 ? DictionaryHeadWord(line) : std::nullopt;
  if (word && queryField_ != nullptr) {
    queryField_->insert(FromWindows(*word) + QLatin1Char(' '));
    if (savedSelection_ != nullptr) {
      // insert leaves nothing selected, so start and end both become the caret: from caret 3, a
      // word of four letters and its space give 8 and 8.
      const bool selected = queryField_->hasSelectedText();
      savedSelection_->start = selected ? queryField_->selectionStart() : queryField_->cursorPosition();
      savedSelection_->end = selected ? queryField_->selectionEnd() : queryField_->cursorPosition();
    }
  }
  QDialog::accept();
}

}  // namespace zelmar
