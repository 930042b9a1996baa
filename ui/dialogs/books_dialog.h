#pragma once
// Book selection: the books dialog with one check box per book and the group
// buttons, the "Книги" menu commands over the main dialog's book set, and the
// refresh that rebuilds the search's book limit and shows the set's label and
// menu mark.
#include <QDialog>

#include "engine/search/book_groups.h"

class QCheckBox;

namespace zelmar {

class ZelmarFrameWindow;

// Controls of the books dialog: check box 250 + b shows book b; button 228 + k sets
// the boxes to row k of the group table; 245 inverts them.
inline constexpr int kFirstBookBox = 250;
inline constexpr int kFirstGroupButton = 228;
inline constexpr int kInvertBooksButton = 245;

class BooksDlg : public QDialog {
  Q_OBJECT

 public:
  // set: the caller's book set, read now and overwritten on OK only.
  BooksDlg(QWidget* parent, BookSet* set, const char* const* bookNames = bookFullNames);

  // 1 after OK (the set holds the boxes' states), 2 after Cancel (set untouched).
  int Run();

  QCheckBox* box(int book) const { return boxes_[book]; }
  // The check states of the 77 boxes, as a set.
  BookSet Checked() const;

 public slots:
  void accept() override;

 private:
  void ApplyGroup(int row);
  void Invert();

  BookSet* set_;
  QCheckBox* boxes_[kBookCount] = {};
};

// The main dialog's handler of the book commands 341 .. 354: a group command
// replaces the set, 342 runs the books dialog over it. False for other commands.
// The caller marks the book set changed in every handled case, Cancel included.
bool ApplyBookCommand(int command, BookSet& set, QWidget* parent);

// Rebuilds the book-limit set of the search from set, shows the set's label in
// status field 1 of frame and checks the one book command that stands for it.
// Returns the label index (0 .. 14). frame may be null (only the limit is built).
int RefreshBookSet(const BookSet& set, ZelmarFrameWindow* frame);

}  // namespace zelmar
