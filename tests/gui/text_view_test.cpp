// The chapter text view: highlight kinds in their colours, the selection, showing a
// verse at the top, the top line offset, copying lines, and a font change.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "tests/gui/gui_support.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;

namespace {

// A prepared chapter of 40 verses: "1 Слово свет и тьма ..." with "\r\n" between
// verses, verse labels as markup and every "свет" found.
struct Chapter {
  QString text;
  std::vector<HilitedEdit::Highlight> highlights;
  std::vector<int> verseStart;
};

Chapter MakeChapter(int verses) {
  Chapter c;
  for (int v = 1; v <= verses; ++v) {
    if (v > 1) c.text += QStringLiteral("\r\n");
    c.verseStart.push_back(static_cast<int>(c.text.size()));
    const QString label = QString::number(v);
    c.highlights.push_back({static_cast<int>(c.text.size()), static_cast<int>(c.text.size() + label.size()),
                            HilitedEdit::kMarkup});
    c.text += label + QStringLiteral(" И сказал Бог: да будет ");
    c.highlights.push_back({static_cast<int>(c.text.size()), static_cast<int>(c.text.size() + 4),
                            HilitedEdit::kFound});
    c.text += QStringLiteral("свет. И стал день и ночь.");
  }
  return c;
}

}  // namespace

class TextViewTest : public QObject {
  Q_OBJECT

 private slots:
  void coloursFollowTheTable() {
    HilitedEdit view;
    const QColor highlight = QApplication::palette(&view).color(QPalette::Active, QPalette::Highlight);
    struct Row {
      int kind;
      bool selected;
      QColor text;
      QColor background;
    };
    const Row rows[] = {
        {HilitedEdit::kPlain, false, QColor(0, 0, 0), QColor(0xC0, 0xC0, 0xC0)},
        {HilitedEdit::kMarkup, false, QColor(0x7F, 0x7F, 0x7F), QColor(0xC0, 0xC0, 0xC0)},
        {HilitedEdit::kMarkup, true, QColor(0x7F, 0x7F, 0x7F), highlight},
        {HilitedEdit::kFound, false, QColor(0xFF, 0, 0), QColor(0xC0, 0xC0, 0xC0)},
        {HilitedEdit::kFound, true, QColor(0xFF, 0xFF, 0), highlight},
    };
    for (const Row& row : rows) {
      const auto colours = view.ColoursOf(row.kind, row.selected);
      QCOMPARE(colours.text, row.text);
      QCOMPARE(colours.background, row.background);
    }
  }

  void kindsLandOnTheGivenOffsets() {
    HilitedEdit view;
    const Chapter c = MakeChapter(3);
    view.SetChapterText(c.text, c.highlights);
    // "\r\n" is one separator in the view, so every verse is one block.
    QCOMPARE(view.document()->blockCount(), 3);
    for (const auto& h : c.highlights) {
      QCOMPARE(view.KindAt(h.start), h.kind);
      QCOMPARE(view.KindAt(h.end - 1), h.kind);
      QCOMPARE(view.KindAt(h.end), int(HilitedEdit::kPlain));
    }
    // Offsets survive the trip through the view's positions.
    for (const int start : c.verseStart) QCOMPARE(view.OffsetOfPosition(view.PositionOfOffset(start)), start);
  }

  void foundWordsAreDrawnRedAndYellowWhenSelected() {
    HilitedEdit view;
    view.resize(500, 200);
    const Chapter c = MakeChapter(2);
    view.SetChapterText(c.text, c.highlights);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Glyphs are smoothed: count the pixels close to the colour.
    auto countColour = [&](const QColor& colour) {
      const QImage image = view.viewport()->grab().toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor pixel(image.pixel(x, y));
          if (std::abs(pixel.red() - colour.red()) < 60 && std::abs(pixel.green() - colour.green()) < 60 &&
              std::abs(pixel.blue() - colour.blue()) < 60)
            ++n;
        }
      }
      return n;
    };
    QVERIFY(countColour(QColor(0xFF, 0, 0)) > 10);
    QCOMPARE(countColour(QColor(0xFF, 0xFF, 0)), 0);
    view.SetSelection(0, static_cast<int>(c.text.size()));
    QVERIFY(countColour(QColor(0xFF, 0xFF, 0)) > 10);
    QCOMPARE(countColour(QColor(0xFF, 0, 0)), 0);
  }

  void showVersePutsItAtTheTopWithTheCaretAtItsStart() {
    HilitedEdit view;
    view.resize(400, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const Chapter c = MakeChapter(40);
    view.SetChapterText(c.text, c.highlights);
    for (const int verse : {0, 17, 39}) {  // the last verse too: it reaches the top
      view.ShowVerse(c.verseStart[verse], c.verseStart[verse] + 5);
      QCOMPARE(view.TopLineOffset(), c.verseStart[verse]);
      QCOMPARE(view.SelectionStart(), c.verseStart[verse]);
      QVERIFY(!view.HasSelection());
    }
    const int top = view.TopLineOffset();
    view.ShowVerse(-1, -1);
    QCOMPARE(view.TopLineOffset(), top);
  }

  void scrollingReportsTheNewTopLine() {
    HilitedEdit view;
    view.resize(400, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const Chapter c = MakeChapter(40);
    view.SetChapterText(c.text, c.highlights);
    QSignalSpy moved(&view, &HilitedEdit::topLineMoved);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 5);
    QVERIFY(moved.count() >= 1);
    QVERIFY(view.TopLineOffset() > c.verseStart[0]);
  }

  void fontChangeKeepsTheTopLine() {
    HilitedEdit view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const Chapter c = MakeChapter(40);
    view.SetChapterText(c.text, c.highlights);
    view.ShowVerse(c.verseStart[20], c.verseStart[21]);
    QFont big = view.font();
    big.setPointSize(big.pointSize() * 2);
    view.SetViewFont(big);
    QCOMPARE(view.TopLineOffset(), c.verseStart[20]);
  }

  void selectedLinesJoinWithCrLf() {
    HilitedEdit view;
    view.resize(2000, 300);  // wide: no verse wraps
    const Chapter c = MakeChapter(3);
    view.SetChapterText(c.text, c.highlights);
    view.SetSelection(c.verseStart[1], c.verseStart[2] + 1);
    QCOMPARE(view.SelectedLines(), c.text.mid(c.verseStart[1], c.verseStart[2] + 1 - c.verseStart[1]));
    view.SetSelection(3, 3);
    QCOMPARE(view.SelectedLines(), QString());
  }
};

QTEST_MAIN(TextViewTest)
#include "text_view_test.moc"
