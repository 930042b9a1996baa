#pragma once
// The dictionary of the text: every word form in a list with an edit field above
// it. Typing moves the list to the first word that begins with the text; a click
// puts the word into the field; OK or a double click inserts the word in capitals
// and a space into the query field at its caret. Words whose line lists index keys
// are drawn in bold. The dialog reopens with the text, the selected line and the
// scroll position it was left with, for as long as the program runs.
#include <QDialog>
#include <QString>

#include "ui/vlist/vlist.h"

class QLineEdit;

namespace zelmar {

class ZEdit;

enum DictionaryControl : int {
  kCtlDictionaryList = 301,
  kCtlDictionaryEdit = 302,
};

// The main dialog's remembered selection of its query field (start, end).
struct QuerySelection {
  int start = 0;
  int end = 0;
};

// What the dialog keeps between openings; empty text and line 0 at program start.
struct DictionaryMemory {
  QString text;
  int line = 0;
  int scroll = 0;
};
DictionaryMemory& RememberedDictionary();

class DictionaryDlg : public QDialog, public VListOwner {
  Q_OBJECT

 public:
  // queryField: the edit field of the main dialog's query box, which OK inserts
  // into; savedSelection: where the main dialog keeps that field's selection (may
  // be null).
  DictionaryDlg(QWidget* parent, QLineEdit* queryField, QuerySelection* savedSelection);
  ~DictionaryDlg() override;

  // 1 after OK or a double click, 2 after Cancel.
  int Run();

  ZEdit* edit() const { return edit_; }
  VListBox* list() const { return list_; }

  int AnswerVListRequest(int code, VListRequest& request) override;
  int VListKey(int id, int virtualKey) override;
  int VListCharacter(int id, QChar character) override;
  bool VListItemIsBold(int id, int index) override;

 public slots:
  void accept() override;
  void done(int result) override;

 private:
  void TextChanged();
  void SelectionMoved();
  void SelectLine(int line);
  void Remember();

  QLineEdit* queryField_;
  QuerySelection* savedSelection_;
  ZEdit* edit_ = nullptr;
  VListBox* list_ = nullptr;
  bool letterKeyDown_ = false;
  int lastLetterKey_ = 0;
  bool remembered_ = false;
};

}  // namespace zelmar
