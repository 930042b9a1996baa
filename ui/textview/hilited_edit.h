#pragma once
// The chapter text view: a read-only text control that shows one prepared chapter,
// every verse on its own line, with the verse labels, the translators' words and
// the found words in their own colours, also inside the selection.
//
// Offsets in this interface are character offsets in the text as it was given (with
// "\r\n" before every verse but the first), which are the offsets the chapter
// preparation reports; the control maps them to its own positions.
#include <QColor>
#include <QPlainTextEdit>
#include <QTimer>
#include <vector>

namespace zelmar {

class HilitedEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  enum Kind : int { kPlain = 0, kMarkup = 1, kFound = 2 };

  struct Highlight {
    int start = 0;
    int end = 0;  // exclusive
    int kind = kPlain;
  };

  // Colours by kind and selected state.
  struct Colours {
    QColor text;
    QColor background;
  };
  Colours ColoursOf(int kind, bool selected) const;

  explicit HilitedEdit(QWidget* parent = nullptr);

  // Replaces the whole text and its highlights (ascending, not overlapping).
  void SetChapterText(const QString& text, const std::vector<Highlight>& highlights);
  // Puts the line of start at the top and the caret at start without selecting;
  // (-1, -1) does nothing.
  void ShowVerse(int start, int end);
  // The offset of the start of the first visible line.
  int TopLineOffset() const;
  // The kind drawn at an offset (outside the selection).
  int KindAt(int offset) const;

  // The selection as offsets into the given text.
  int SelectionStart() const;
  int SelectionEnd() const;
  bool HasSelection() const { return SelectionStart() < SelectionEnd(); }
  void SetSelection(int start, int end);
  // The selected characters line by line as the view lays them out, with "\r\n"
  // between two lines (also where a long line wraps) and nothing after the last.
  QString SelectedLines() const;

  // Colours: the classic table (light grey ground), or the desktop's palette, light
  // or dark, with the labels and the found words chosen to stay readable on it.
  void SetSystemColours(bool on);
  bool systemColours() const { return systemColours_; }

  // Changes the font and keeps the same text at the top.
  void SetViewFont(const QFont& font);

  // Offsets of the given text and positions of the control, both ways.
  int PositionOfOffset(int offset) const;
  int OffsetOfPosition(int position) const;

 signals:
  // The view scrolled or was laid out anew: the verse at its top may have changed.
  void topLineMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ScrollToPosition(int position);
  void LetLastLineReachTop();
  void ReadSystemColours();
  // Gives the shown text's stretches and the control's palette the colours of
  // their kinds again.
  void ApplyColours();

  std::vector<int> offsetOfPosition_;  // by control position, with one past the end
  std::vector<int> positionOfOffset_;  // by text offset, with one past the end
  QColor highlightText_;
  QColor highlight_;
  // The desktop's colours, used when systemColours_ is set.
  bool systemColours_ = false;
  bool applyingColours_ = false;
  Colours system_[3][2];
  QTimer caretTimer_;
  bool caretOn_ = true;
  bool adjustingRange_ = false;
};

}  // namespace zelmar
