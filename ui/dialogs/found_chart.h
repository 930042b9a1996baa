#pragma once
// A picture of the found list: one bar per book, the 77 books in book order, the
// canonical Old Testament books, the non-canonical books and the New Testament
// apart from each other; a bar's height is the number of found verses in its book.
// Hovering over a bar tells its book and count; a click on a bar asks for the first
// found verse of that book.
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "engine/search/bit_vector.h"
#include "engine/text/bible.h"

namespace zelmar {

// The per-book figures of a verse set.
struct FoundPerBook {
  std::array<int32_t, kBookCount> count{};
  std::array<int32_t, kBookCount> firstVerse{};  // -1 when the book has none

  static FoundPerBook Of(const BitVector& verses);
};

// The three parts of the chart, in order: 0 the canonical Old Testament books,
// 1 the non-canonical books, 2 the New Testament.
int ChartPartOf(int book);

class FoundChart : public QWidget {
  Q_OBJECT

 public:
  // russian: whether the owner's menu is Russian now (null: English).
  explicit FoundChart(QWidget* parent = nullptr, std::function<bool()> russian = {});

  void SetFound(const FoundPerBook& figures);
  const FoundPerBook& figures() const { return figures_; }

  // The rectangle of the book's bar (its full column, also when the count is 0,
  // so that an empty book can be pointed at too); empty for a book index outside
  // 0..76.
  QRect BarRect(int book) const;
  // The column under a point, or -1.
  int BookAt(const QPoint& point) const;

  QSize sizeHint() const override { return {900, 360}; }
  QSize minimumSizeHint() const override { return {400, 220}; }

 signals:
  // A bar with found verses was clicked: the first of them.
  void bookChosen(int book, int32_t firstVerse);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect PlotArea() const;
  QFont LabelFont() const;
  int LabelHeight() const;
  int ColumnLeft(int book) const;
  int ColumnWidth() const;

  bool Russian() const { return russian_ && russian_(); }

  FoundPerBook figures_;
  std::function<bool()> russian_;
};

// The window that holds the chart, captioned in the menu's language; it follows the
// found list while it is open.
class FoundChartWindow : public QWidget {
  Q_OBJECT

 public:
  // russian: whether the owner's menu is Russian now (null: English).
  explicit FoundChartWindow(QWidget* parent, std::function<bool()> russian = {});
  FoundChart* chart() const { return chart_; }
  void SetFound(const BitVector& verses);
  // The caption in the menu's current language.
  void UpdateCaption();

 signals:
  void bookChosen(int book, int32_t firstVerse);

 protected:
  // Escape closes the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FoundChart* chart_ = nullptr;
  std::function<bool()> russian_;
};

}  // namespace zelmar
