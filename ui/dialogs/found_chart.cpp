/*
 * Counts found verses per book and draws the counts as a bar chart with a tooltip and a click for
 * each column. FoundChartWindow::SetFound turns a bit vector into a FoundPerBook, and the chart
 * keeps that copy and repaints from it. Painting, tooltips and clicks share BarRect, so what is
 * drawn and what the mouse hits stay in step. The language is asked through a callback at the time
 * of use, so after a change of language UpdateCaption is enough to refresh the window.
 */
#include "ui/dialogs/found_chart.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/search/book_groups.h"
#include "ui/shell/codepage.h"

namespace zelmar {

namespace {

// Rows of BookGroupTable, from which ChartPartOf decides the part of a book.
constexpr int kOldTestamentRow = 2;
constexpr int kNewTestamentRow = 3;
constexpr int kCanonicalRow = 13;
// Empty columns between the Old and the New Testament.
constexpr int kPartGap = 2;

// Indexed by the result of ChartPartOf, as is the second index of kPartNames; the order of the
// three must stay the same.
const QColor kPartColours[3] = {QColor(0x2F, 0x5F, 0x9F), QColor(0xB0, 0x6A, 0x10), QColor(0x2E, 0x7D, 0x32)};

const char* const kPartNames[2][3] = {
    {"Ветхий Завет", "неканонические", "Новый Завет"},
    {"Old Testament", "non-canonical", "New Testament"},
};

bool InGroup(int row, int book) { return BookGroupTable[static_cast<size_t>(row)].books[static_cast<size_t>(book)] != 0; }

QString PartName(int part, bool russian) { return QString::fromUtf8(kPartNames[russian ? 0 : 1][part]); }

}  // namespace

// Works from running totals instead of testing every verse: Rank(v) is used as the number of found
// verses before v, and Select counts from 0. If a book spans verses 100 to 149 with Rank(100) = 7
// and Rank(150) = 10, its count is 3 and its first found verse is Select(7).
FoundPerBook FoundPerBook::Of(const BitVector& verses) {
  FoundPerBook figures;
  figures.firstVerse.fill(-1);
  for (int b = 0; b < kBookCount; ++b) {
    const BookEntry& entry = BookTable()[b];
    // A book without chapters keeps count 0 and first verse -1.
    if (entry.chapters <= 0) continue;
    const int first = ChapterStart()[static_cast<size_t>(entry.firstChapter)];
    const int endChapter = entry.firstChapter + entry.chapters;
    // The book ends where the next chapter starts; after the last chapter there is none, so the
    // total number of verses closes it.
    const int end = endChapter < ChapterCount() ? ChapterStart()[static_cast<size_t>(endChapter)] : TotalVerses();
    const int32_t below = verses.Rank(first);
    const int32_t upTo = verses.Rank(end);
    // A negative or falling rank gives no usable count, so the book stays at 0 and -1.
    if (below < 0 || upTo < below) continue;
    figures.count[static_cast<size_t>(b)] = upTo - below;
    if (upTo > below) figures.firstVerse[static_cast<size_t>(b)] = verses.Select(below);
  }
  return figures;
}

// The New Testament row is tested first. Of the rest, only a book that is in the Old Testament row
// but not in the canonical row is part 1; a book in none of the three rows falls to part 0. An
// index out of range gives -1, which must not be used to index the colours.
int ChartPartOf(int book) {
  if (book < 0 || book >= kBookCount) return -1;
  if (InGroup(kNewTestamentRow, book)) return 2;
  return InGroup(kCanonicalRow, book) || !InGroup(kOldTestamentRow, book) ? 0 : 1;
}

FoundChart::FoundChart(QWidget* parent, std::function<bool()> russian)
    : QWidget(parent), russian_(std::move(russian)) {
  setObjectName(QStringLiteral("foundChart"));
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The default of 0 would be a valid verse number; -1 marks a book with nothing to open.
  figures_.firstVerse.fill(-1);
}

void FoundChart::SetFound(const FoundPerBook& figures) {
  figures_ = figures;
  update();
}

// Leaves room on the left for a five-digit scale number, above for the heading, and below for the
// book names and two text lines. With height 360, text height 16 and label height 60 the plot runs
// from 26 to 254; the part names then start at 320 and the legend text at 337.
QRect FoundChart::PlotArea() const {
  const int textHeight = fontMetrics().height();
  return QRect(QPoint(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 10, textHeight + 10),
               QPoint(width() - 10, height() - 2 * textHeight - 14 - LabelHeight()));
}

QFont FoundChart::LabelFont() const {
  QFont small = font();
  // Four fifths of the widget's size but never under 6 points: 10 becomes 8, while 7 would be 5.6
  // and becomes 6.
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
  return small;
}

int FoundChart::LabelHeight() const {
  const QFontMetrics metrics(LabelFont());
  int longest = 0;
  // The names are drawn turned by 90 degrees, so the widest one decides the height.
  for (int b = 0; b < kBookCount; ++b) longest = std::max(longest, metrics.horizontalAdvance(FromWindows(bookShortNames[b])));
  return longest + 6;
}

// The division rounds down, so a few pixels can stay free on the right: a plot 841 wide with 79
// columns gives 10 each and leaves 51. The minimum of 2 keeps one pixel of bar and one of space.
int FoundChart::ColumnWidth() const { return std::max(2, PlotArea().width() / (kBookCount + kPartGap)); }

int FoundChart::ColumnLeft(int book) const {
  // Moves the New Testament books right by the empty columns: book 50 stands in column 52.
  const int gap = InGroup(kNewTestamentRow, book) ? kPartGap : 0;
  return PlotArea().left() + (book + gap) * ColumnWidth();
}

QRect FoundChart::BarRect(int book) const {
  if (book < 0 || book >= kBookCount) return {};
  const QRect plot = PlotArea();
  // One pixel narrower than the column, which separates neighbouring bars; BookAt gives -1 for a
  // point in that space.
  return QRect(ColumnLeft(book), plot.top(), std::max(1, ColumnWidth() - 1), plot.height());
}

int FoundChart::BookAt(const QPoint& point) const {
  for (int b = 0; b < kBookCount; ++b) {
    if (BarRect(b).contains(point)) return b;
  }
  return -1;
}

void FoundChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Base));
  const QRect plot = PlotArea();
  const int32_t most = *std::max_element(figures_.count.begin(), figures_.count.end());
  int32_t total = 0;
  int books = 0;
  for (const int32_t n : figures_.count) {
    total += n;
    books += n > 0 ? 1 : 0;
  }
  painter.setPen(colours.color(QPalette::Text));
  const bool russian = Russian();
  const QString heading = russian ? QStringLiteral("Найдено стихов: %1, книг: %2")
                                  : QStringLiteral("Found verses: %1, books: %2");
  painter.drawText(QRect(plot.left(), 4, plot.width(), fontMetrics().height()), Qt::AlignLeft,
                   heading.arg(total).arg(books));

  // The scale: 0 and the largest count.
  painter.drawText(QRect(0, plot.bottom() - fontMetrics().height() / 2, plot.left() - 6, fontMetrics().height()),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
  if (most > 0) {
    painter.drawText(QRect(0, plot.top() - fontMetrics().height() / 2, plot.left() - 6, fontMetrics().height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(most));
  }
  QColor grid = colours.color(QPalette::Text);
  grid.setAlpha(60);
  painter.setPen(grid);
  painter.drawLine(plot.left(), plot.top(), plot.right(), plot.top());
  painter.setPen(colours.color(QPalette::Text));
  painter.drawLine(plot.left() - 3, plot.bottom() + 1, plot.right(), plot.bottom() + 1);

  for (int b = 0; b < kBookCount; ++b) {
    const int32_t n = figures_.count[static_cast<size_t>(b)];
    if (n <= 0 || most <= 0) continue;
    // The bar gets its share of the full height: 30 verses against a largest count of 120 in a
    // column of 229 pixels give 57. The product is formed in 64 bits so that it cannot overflow.
    const QRect column = BarRect(b);
    // A book with few verses found is still seen: at least two pixels.
    const int height = std::max(2, static_cast<int>(static_cast<int64_t>(n) * column.height() / most));
    // QRect::bottom is the last row inside the rectangle, hence the + 1: with bottom 254 and
    // height 20 the bar fills rows 235 to 254, directly on the base line.
    painter.fillRect(QRect(column.left(), column.bottom() - height + 1, column.width(), height),
                     kPartColours[ChartPartOf(b)]);
  }

  // Under each bar with verses, the book's short name, upwards.
  painter.save();
  painter.setFont(LabelFont());
  const int labelTop = plot.bottom() + 4;
  for (int b = 0; b < kBookCount; ++b) {
    if (figures_.count[static_cast<size_t>(b)] <= 0) continue;
    const QRect column = BarRect(b);
    // Undoes the shift and rotation after each name, so the next one starts from widget
    // coordinates.
    painter.save();
    painter.translate(column.center().x() + painter.fontMetrics().ascent() / 2 - 1, labelTop);
    painter.rotate(90);
    painter.setPen(kPartColours[ChartPartOf(b)]);
    painter.drawText(QPoint(0, 0), FromWindows(bookShortNames[b]));
    painter.restore();
  }
  painter.restore();

  // Under the names: the Old and the New Testament's spans, then the legend of the
  // non-canonical colour.
  const int line = plot.bottom() + 6 + LabelHeight();
  const int textHeight = fontMetrics().height();
  // These fixed indexes take book 50 as the first of the New Testament; they must agree with the
  // table row that ColumnLeft uses for the gap.
  const QRect oldSpan(BarRect(0).left(), line, BarRect(49).right() - BarRect(0).left(), textHeight);
  const QRect newSpan(BarRect(50).left(), line, BarRect(kBookCount - 1).right() - BarRect(50).left(), textHeight);
  painter.setPen(kPartColours[0]);
  painter.drawText(oldSpan, Qt::AlignCenter, PartName(0, russian));
  painter.setPen(kPartColours[2]);
  painter.drawText(newSpan, Qt::AlignCenter, PartName(2, russian));
  const QRect swatch(oldSpan.left(), line + textHeight + 4, textHeight - 4, textHeight - 4);
  painter.fillRect(swatch, kPartColours[1]);
  painter.setPen(colours.color(QPalette::Text));
  painter.drawText(QRect(swatch.right() + 6, line + textHeight + 1, plot.width(), textHeight), Qt::AlignLeft,
                   PartName(1, russian));
}

void FoundChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const int book = BookAt(event->position().toPoint());
  // A click on a column without found verses is accepted but sends no signal.
  if (book >= 0 && figures_.firstVerse[static_cast<size_t>(book)] >= 0) {
    emit bookChosen(book, figures_.firstVerse[static_cast<size_t>(book)]);
  }
  event->accept();
}

// Tooltip requests have no handler of their own in QWidget, so they are caught here; other events
// go on to the base class.
bool FoundChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int book = BookAt(help->pos());
    if (book < 0) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    const QString found = Russian() ? QStringLiteral("найдено стихов: %1") : QStringLiteral("found verses: %1");
    // The bar's rectangle makes Qt hide the tip once the mouse leaves that bar, so the next bar
    // can show its own.
    QToolTip::showText(help->globalPos(),
                       FromWindows(bookFullNames[book]) + QLatin1Char('\n') +
                           found.arg(figures_.count[static_cast<size_t>(book)]),
                       this, BarRect(book));
    return true;
  }
  return QWidget::event(event);
}

FoundChartWindow::FoundChartWindow(QWidget* parent, std::function<bool()> russian)
    : QWidget(parent, Qt::Window), russian_(std::move(russian)) {
  setObjectName(QStringLiteral("foundChartWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Passes the member, as the parameter has already been moved from. The chart must exist before
  // UpdateCaption, which repaints it.
  chart_ = new FoundChart(this, russian_);
  UpdateCaption();
  layout->addWidget(chart_);
  connect(chart_, &FoundChart::bookChosen, this, &FoundChartWindow::bookChosen);
  resize(chart_->sizeHint());
}

void FoundChartWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FoundChartWindow::UpdateCaption() {
  setWindowTitle(russian_ && russian_() ? QStringLiteral("Найденное по книгам") : QStringLiteral("Found verses by book"));
  // The heading and part names are painted text, so they change language only with a repaint.
  chart_->update();
}

void FoundChartWindow::SetFound(const BitVector& verses) { chart_->SetFound(FoundPerBook::Of(verses)); }

}  // namespace zelmar
