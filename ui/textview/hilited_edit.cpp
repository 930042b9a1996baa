/*
 * Keeps two maps between offsets in the text as given and positions in the control's document;
 * SetChapterText builds them together, and the methods that take or return offsets go through
 * them. The kind of a stretch lives in its character format, where KindAt, ApplyColours and the
 * painting read it back. ColoursOf picks the colours for a kind, from a fixed table or from
 * system_, which ReadSystemColours fills. Scrolling works in laid-out lines, and the scroll range
 * is widened so that the last line can reach the top.
 */
#include "ui/textview/hilited_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "ui/textview/contrast.h"

namespace zelmar {

namespace {

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QColor kGrey(0x7F, 0x7F, 0x7F);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// The kind of a stretch is kept in its character format.
constexpr int kKindProperty = QTextFormat::UserProperty + 1;

// A format without the property gives 0, which is kPlain, so unmarked text needs no property.
int KindOf(const QTextCharFormat& format) { return format.intProperty(kKindProperty); }

}  // namespace

HilitedEdit::HilitedEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("506"));
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setUndoRedoEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  ReadSystemColours();
  ApplyColours();
  // Even the empty text has one entry in each map, because the mapping methods read back() for a
  // position or offset past the end.
  offsetOfPosition_ = {0};
  positionOfOffset_ = {0};

  // The flash time covers one on and off cycle, so half of it is one phase: 1000 ms gives 500. It
  // is 0 when blinking is switched off, and the floor of 100 keeps the timer from firing without
  // pause.
  caretTimer_.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
  connect(&caretTimer_, &QTimer::timeout, this, [this] {
    caretOn_ = !caretOn_;
    viewport()->update(cursorRect().adjusted(-2, -2, 2, 2));
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &HilitedEdit::topLineMoved);
  // Keys scroll the text without a word from the scroll bar (the edit control sets
  // it quietly); the scrolled view says so here.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
    if (dy != 0) emit topLineMoved();
  });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &HilitedEdit::LetLastLineReachTop);
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] { viewport()->update(); });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    caretOn_ = true;
    viewport()->update();
  });
}

void HilitedEdit::ReadSystemColours() {
  // Asks the application and not palette(), since ApplyColours has put the view's own colours in
  // there.
  const QPalette system = QApplication::palette(this);
  highlight_ = system.color(QPalette::Active, QPalette::Highlight);
  highlightText_ = system.color(QPalette::Active, QPalette::HighlightedText);

  // The desktop's ground and text; labels between the text and the ground, found
  // words red (lighter on a dark ground), each moved towards the text colour as
  // far as it takes to be read.
  const QColor base = system.color(QPalette::Active, QPalette::Base);
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  // The theme's text, unless it is hard to read on its ground: then black or white,
  // whichever stands out more, which leaves room for the labels' shade between.
  const QColor themeText = system.color(QPalette::Active, QPalette::Text);
  const QColor farthest = ContrastRatio(black, base) >= ContrastRatio(white, base) ? black : white;
  const QColor text = ContrastRatio(themeText, base) >= kReadableContrast ? themeText : farthest;
  // The ground counts as dark when white stands out from it more than black does; this picks the
  // lighter red for found words.
  const bool dark = farthest == white;
  // The label starts halfway between text and ground. Black on white gives a grey of about 128,
  // which at some 3.9 to 1 is too faint, so two steps darken it to about 115, some 4.7 to 1.
  const QColor label = WithContrast(QColor::fromRgbF((text.redF() + base.redF()) / 2, (text.greenF() + base.greenF()) / 2,
                                                     (text.blueF() + base.blueF()) / 2),
                                    base, text);
  const QColor found = WithContrast(dark ? QColor(0xFF, 0x70, 0x70) : QColor(0xC0, 0x00, 0x00), base, text);
  const QColor farthestOnHighlight =
      ContrastRatio(black, highlight_) >= ContrastRatio(white, highlight_) ? black : white;
  const QColor onHighlight =
      ContrastRatio(highlightText_, highlight_) >= kReadableContrast ? highlightText_ : farthestOnHighlight;
  const QColor foundSelected =
      WithContrast(farthestOnHighlight == white ? QColor(0xFF, 0xFF, 0x80) : QColor(0x80, 0x00, 0x00),
                   highlight_, onHighlight);
  // The shade was chosen against the ground, so it is measured again here: a colour readable there
  // may be lost on the highlight.
  const QColor labelSelected = WithContrast(label, highlight_, onHighlight);
  system_[kPlain][0] = {text, base};
  system_[kPlain][1] = {onHighlight, highlight_};
  system_[kMarkup][0] = {label, base};
  system_[kMarkup][1] = {labelSelected, highlight_};
  system_[kFound][0] = {found, base};
  system_[kFound][1] = {foundSelected, highlight_};
}

void HilitedEdit::SetSystemColours(bool on) {
  // An unchanged setting returns early, because ApplyColours walks the whole document.
  if (systemColours_ == on) return;
  systemColours_ = on;
  ReadSystemColours();
  ApplyColours();
}

void HilitedEdit::ApplyColours() {
  if (applyingColours_) return;
  // Set before setPalette, whose palette change reaches changeEvent, which calls this method again
  // while the system colours are on; the flag ends that nested call.
  applyingColours_ = true;
  QPalette colours = palette();
  colours.setColor(QPalette::Base, ColoursOf(kPlain, false).background);
  colours.setColor(QPalette::Text, ColoursOf(kPlain, false).text);
  setPalette(colours);
  // Stretches of a kind carry their colour in their format.
  QTextCursor cursor(document());
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int kind = KindOf(fragment.charFormat());
      // Plain stretches have no colour of their own and follow the palette set above.
      if (kind == kPlain) continue;
      // Starts from a copy of the old format, so that the kind stays with the stretch for later
      // passes and for painting.
      QTextCharFormat format = fragment.charFormat();
      format.setForeground(ColoursOf(kind, false).text);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
  viewport()->update();
  applyingColours_ = false;
}

HilitedEdit::Colours HilitedEdit::ColoursOf(int kind, bool selected) const {
  if (systemColours_) {
    // A kind outside the table is folded to kPlain, which keeps the index within the three rows of
    // system_.
    const int k = kind == kMarkup || kind == kFound ? kind : kPlain;
    return system_[k][selected ? 1 : 0];
  }
  switch (kind) {
    case kMarkup: return {kGrey, selected ? highlight_ : kLightGrey};
    case kFound: return selected ? Colours{kYellow, highlight_} : Colours{kRed, kLightGrey};
    default: return selected ? Colours{highlightText_, highlight_} : Colours{kBlack, kLightGrey};
  }
}

void HilitedEdit::SetChapterText(const QString& text, const std::vector<Highlight>& highlights) {
  // Lines end in "\r\n" in the prepared text; the control keeps one separator.
  QString shown;
  shown.reserve(text.size());
  offsetOfPosition_.clear();
  positionOfOffset_.assign(static_cast<std::size_t>(text.size()) + 1, 0);
  // For "ab\r\ncd", offsets 0 to 6 map to positions 0, 1, 2, 2, 3, 4, 5, and positions 0 to 5 map
  // back to offsets 0, 1, 3, 4, 5, 6. Both halves of a line end share one position, and the way
  // back from it leads to the line feed.
  for (qsizetype i = 0; i < text.size(); ++i) {
    positionOfOffset_[static_cast<std::size_t>(i)] = static_cast<int>(shown.size());
    const QChar c = text[i];
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;
    offsetOfPosition_.push_back(static_cast<int>(i));
    // A carriage return that stands alone becomes a line break too. One character is appended for
    // each entry pushed above, which keeps the maps in step with the document.
    shown.append(c == QLatin1Char('\r') ? QChar(QLatin1Char('\n')) : c);
  }
  positionOfOffset_.back() = static_cast<int>(shown.size());
  offsetOfPosition_.push_back(static_cast<int>(text.size()));

  // Updates stay off until the highlights are in, so the text is not painted in its plain state
  // first.
  setUpdatesEnabled(false);
  setPlainText(shown);
  // The new text takes the format of the character at the old caret, which is
  // often a verse label: everything starts plain, and the highlights follow.
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.setCharFormat(QTextCharFormat());
  cursor.clearSelection();
  for (const Highlight& h : highlights) {
    // An empty or reversed stretch is skipped; the cursor would colour a reversed one all the
    // same.
    if (h.kind == kPlain || h.start >= h.end) continue;
    QTextCharFormat format;
    format.setProperty(kKindProperty, h.kind);
    format.setForeground(ColoursOf(h.kind, false).text);
    cursor.setPosition(PositionOfOffset(h.start));
    cursor.setPosition(PositionOfOffset(h.end), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
  setUpdatesEnabled(true);
  LetLastLineReachTop();
}

int HilitedEdit::PositionOfOffset(int offset) const {
  // Offsets outside the text are clamped to its start or end, so callers need not check them.
  if (offset <= 0) return 0;
  if (offset >= static_cast<int>(positionOfOffset_.size())) return positionOfOffset_.back();
  return positionOfOffset_[static_cast<std::size_t>(offset)];
}

int HilitedEdit::OffsetOfPosition(int position) const {
  // Position 0 is not always offset 0: a text that opens with "\r\n" has offset 1 there.
  if (position <= 0) return offsetOfPosition_.empty() ? 0 : offsetOfPosition_.front();
  if (position >= static_cast<int>(offsetOfPosition_.size())) return offsetOfPosition_.back();
  return offsetOfPosition_[static_cast<std::size_t>(position)];
}

void HilitedEdit::LetLastLineReachTop() {
  // Any line, the last one included, can be scrolled to the top, so that the
  // current verse stands at the top even near the end of a chapter.
  if (adjustingRange_) return;
  // The scroll bar counts laid-out lines from 0, so 40 lines need a maximum of 39. A maximum that
  // is already larger is left alone.
  const int lastLine = std::max(0, document()->lineCount() - 1);
  QScrollBar* bar = verticalScrollBar();
  if (bar->maximum() < lastLine) {
    // setMaximum emits rangeChanged, which is connected to this method; the flag ends the nested
    // call at once.
    adjustingRange_ = true;
    bar->setMaximum(lastLine);
    adjustingRange_ = false;
  }
}

void HilitedEdit::ScrollToPosition(int position) {
  const QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) return;
  int line = block.firstLineNumber();
  if (const QTextLayout* layout = block.layout(); layout != nullptr && layout->lineCount() > 0) {
    const QTextLine inBlock = layout->lineForTextPosition(position - block.position());
    if (inBlock.isValid()) line += inBlock.lineNumber();
  }
  // The range is widened first, because setValue clamps to the maximum and a line near the end
  // would stop short of the top.
  LetLastLineReachTop();
  verticalScrollBar()->setValue(line);
}

void HilitedEdit::ShowVerse(int start, int end) {
  if (start == -1 && end == -1) return;
  const int position = PositionOfOffset(start);
  QTextCursor cursor = textCursor();
  cursor.setPosition(position);
  setTextCursor(cursor);
  // Scrolling comes last, so that moving the caret cannot leave the view at another line.
  ScrollToPosition(position);
}

int HilitedEdit::TopLineOffset() const {
  const int line = verticalScrollBar()->value();
  const QTextBlock block = document()->findBlockByLineNumber(line);
  if (!block.isValid()) return 0;
  int position = block.position();
  if (const QTextLayout* layout = block.layout(); layout != nullptr) {
    const QTextLine inBlock = layout->lineAt(line - block.firstLineNumber());
    if (inBlock.isValid()) position += inBlock.textStart();
  }
  return OffsetOfPosition(position);
}

int HilitedEdit::KindAt(int offset) const {
  const int position = PositionOfOffset(offset);
  const QTextBlock block = document()->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (position >= fragment.position() && position < fragment.position() + fragment.length()) {
      return KindOf(fragment.charFormat());
    }
  }
  // An offset on a line end or past the text lies in no fragment and counts as plain.
  return kPlain;
}

int HilitedEdit::SelectionStart() const { return OffsetOfPosition(textCursor().selectionStart()); }
int HilitedEdit::SelectionEnd() const { return OffsetOfPosition(textCursor().selectionEnd()); }

void HilitedEdit::SetSelection(int start, int end) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(PositionOfOffset(start));
  cursor.setPosition(PositionOfOffset(end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

QString HilitedEdit::SelectedLines() const {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  QString out;
  if (start >= end) return out;
  bool first = true;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
       block = block.next()) {
    const QString text = block.text();
    const QTextLayout* layout = block.layout();
    const int lines = layout != nullptr ? layout->lineCount() : 0;
    // A block without a layout is taken as one row that holds all its text.
    for (int i = 0; i < std::max(1, lines); ++i) {
      int lineStart = block.position();
      int lineEnd = block.position() + static_cast<int>(text.size());
      if (lines > 0) {
        const QTextLine line = layout->lineAt(i);
        lineStart = block.position() + line.textStart();
        lineEnd = lineStart + line.textLength();
      }
      const int from = std::max(start, lineStart);
      const int to = std::min(end, lineEnd);
      // Drops rows outside the selection and a row at whose start the selection ends. With "ab" at
      // 0 to 2 and "cd" from 3, selecting 0 to 3 gives "ab" alone. An empty line inside the
      // selection stays, as an empty row.
      if (lineEnd < start || lineStart > end || (from >= to && lineStart >= end)) continue;
      if (!first) out += QStringLiteral("\r\n");
      first = false;
      if (from < to) out += text.mid(from - block.position(), to - from);
    }
  }
  return out;
}

void HilitedEdit::SetViewFont(const QFont& font) {
  // The top is remembered as a text offset, because another font may wrap the lines elsewhere and
  // a line number would then mean other text.
  const int top = TopLineOffset();
  setUpdatesEnabled(false);
  setFont(font);
  document()->setDefaultFont(font);
  ScrollToPosition(PositionOfOffset(top));
  setUpdatesEnabled(true);
}

void HilitedEdit::paintEvent(QPaintEvent* event) {
  // Painted line by line here, so that a selected stretch keeps the colours of its
  // kind: found words yellow on the highlight, labels grey.
  QPainter painter(viewport());
  const QRect area = event->rect();
  const Colours plain = ColoursOf(kPlain, false);
  painter.fillRect(area, plain.background);
  painter.setPen(plain.text);
  const QTextCursor cursor = textCursor();
  const int selStart = cursor.selectionStart();
  const int selEnd = cursor.selectionEnd();
  const bool caret = hasFocus() && caretOn_ && selStart == selEnd;
  const int rightEdge = viewport()->width();

  QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF bounds = blockBoundingRect(block).translated(offset);
    if (bounds.top() > area.bottom()) break;
    QTextLayout* layout = block.layout();
    const int blockStart = block.position();
    // The block's length counts its separator: "ab" at position 10 has length 3 and ends at 12.
    const int blockEnd = blockStart + block.length() - 1;  // before the separator
    if (bounds.bottom() >= area.top() && layout != nullptr) {
      QList<QTextLayout::FormatRange> selections;
      const int from = std::max(selStart, blockStart);
      const int to = std::min(selEnd, blockEnd);
      if (from < to) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
          const QTextFragment fragment = it.fragment();
          // The selection is cut at fragment borders so that each piece gets the colours of its
          // own kind. With the block at 10, a fragment from 12 to 15 and a selection from 11 to
          // 14, the piece is 12 to 14, passed on as start 2 and length 2 within the block.
          const int a = std::max(from, fragment.position());
          const int b = std::min(to, fragment.position() + fragment.length());
          if (a >= b) continue;
          const Colours colours = ColoursOf(KindOf(fragment.charFormat()), true);
          QTextLayout::FormatRange range;
          range.start = a - blockStart;
          range.length = b - a;
          range.format.setForeground(colours.text);
          range.format.setBackground(colours.background);
          selections << range;
        }
      }
      layout->draw(&painter, offset, selections, area);
      // A selection that goes on past a line's end shows to the right edge.
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int lineEnd = blockStart + line.textStart() + line.textLength();
        // Both comparisons are strict: a selection that ends or begins exactly at the row's end
        // fills nothing beyond it.
        if (selStart < lineEnd && selEnd > lineEnd) {
          const QRectF lineRect = line.naturalTextRect().translated(offset);
          painter.fillRect(QRectF(lineRect.right(), lineRect.top(), rightEdge - lineRect.right(),
                                  lineRect.height()),
                           ColoursOf(kPlain, true).background);
        }
      }
      if (caret && cursor.block() == block) {
        painter.setPen(palette().color(QPalette::Text));
        layout->drawCursor(&painter, offset, cursor.positionInBlock(), cursorWidth());
      }
    }
    // Moves on for blocks that were not drawn as well; otherwise the next block would land in
    // their place.
    offset.ry() += bounds.height();
  }
}

void HilitedEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  caretOn_ = true;
  caretTimer_.start();
}

void HilitedEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  caretTimer_.stop();
  // The stopped timer asks for no more repaints, so this one takes the caret away.
  viewport()->update();
}

void HilitedEdit::keyPressEvent(QKeyEvent* event) {
  caretOn_ = true;
  const int top = verticalScrollBar()->value();
  QPlainTextEdit::keyPressEvent(event);
  // One key can bring this signal more than once, since updateRequest may report the same scroll;
  // receivers must bear repeats.
  if (verticalScrollBar()->value() != top) emit topLineMoved();
}

void HilitedEdit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
      event->type() == QEvent::StyleChange) {
    // Read in the classic table as well, because its selected stretches use the system's highlight
    // colours.
    ReadSystemColours();
    if (systemColours_) ApplyColours();
  }
  QPlainTextEdit::changeEvent(event);
}

}  // namespace zelmar
