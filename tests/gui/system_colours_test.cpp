// The text view in the desktop's colours: grabs of the view under a light, a dark
// and a low-contrast palette, in which the text, the verse labels and the found
// words, selected and not, must stand out from their ground by at least 4.5:1 as
// the contrast ratio of web accessibility measures it. The classic colours stay the
// default.
#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QTextBlock>

#include "tests/gui/gui_support.h"
#include "ui/textview/contrast.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;

namespace {

// Two verses: labels, plain words and found words, each stretch long enough to
// hold full-strength pixels of its glyphs.
const QString kText = QStringLiteral("1 В начале сотворил Бог небо и землю.\r\n2 Земля же была безвидна и пуста");
struct Stretch {
  const char* name;
  int start;
  int end;
  int kind;
};
const Stretch kStretches[] = {
    {"label 1", 0, 1, HilitedEdit::kMarkup},
    {"plain", 2, 19, HilitedEdit::kPlain},
    {"found", 20, 23, HilitedEdit::kFound},
    {"label 2", 39, 40, HilitedEdit::kMarkup},
    {"found 2", 41, 46, HilitedEdit::kFound},
};

QPalette Palette(QColor window, QColor base, QColor text, QColor highlight, QColor highlightedText) {
  QPalette palette;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Highlight, highlight);
    palette.setColor(group, QPalette::HighlightedText, highlightedText);
  }
  return palette;
}

// The ground of a stretch is its commonest colour; its text the pixel farthest from
// that ground (glyph stems of this size are drawn at full strength; the edges blend
// towards the ground).
struct Measured {
  QColor ground;
  QColor text;
  double ratio = 0;
};

Measured Measure(const QImage& image, const QRect& area) {
  QHash<QRgb, int> seen;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++seen[image.pixel(x, y)];
  }
  Measured m;
  int most = 0;
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      m.ground = QColor(it.key());
    }
  }
  int farthest = -1;
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    const QColor c(it.key());
    const int dr = c.red() - m.ground.red();
    const int dg = c.green() - m.ground.green();
    const int db = c.blue() - m.ground.blue();
    const int distance = dr * dr + dg * dg + db * db;
    if (distance > farthest) {
      farthest = distance;
      m.text = c;
    }
  }
  m.ratio = ContrastRatio(m.text, m.ground);
  return m;
}

// The rectangle of the characters start..end of one line, in viewport pixels.
QRect StretchRect(const HilitedEdit& view, int start, int end) {
  QTextCursor from(view.document());
  from.setPosition(view.PositionOfOffset(start));
  QTextCursor to(view.document());
  to.setPosition(view.PositionOfOffset(end));
  const QRect a = view.cursorRect(from);
  const QRect b = view.cursorRect(to);
  return QRect(QPoint(a.left() + 2, a.top()), QPoint(b.left() - 1, a.bottom()));
}

int Channel(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}); }

}  // namespace

class SystemColoursTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { original_ = QApplication::palette(); }
  void cleanup() { QApplication::setPalette(original_); }

  void readableInTheDesktopsPalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << Palette(QColor(0xEF, 0xEF, 0xEF), Qt::white, Qt::black, QColor(0x30, 0x8C, 0xC6), Qt::white)
                           << false;
    QTest::newRow("dark") << Palette(QColor(0x35, 0x35, 0x35), QColor(0x1E, 0x1E, 0x1E), QColor(0xE0, 0xE0, 0xE0),
                                     QColor(0x2A, 0x82, 0xDA), Qt::white)
                          << true;
    // A theme whose own text would be hard to read: the view still is not.
    QTest::newRow("low contrast") << Palette(QColor(0x80, 0x80, 0x80), QColor(0x90, 0x90, 0x90),
                                             QColor(0x70, 0x70, 0x70), QColor(0xA0, 0xA0, 0xB0), QColor(0xB0, 0xB0, 0xB0))
                                  << false;
  }
  void readableInTheDesktopsPalette() {
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    QApplication::setPalette(palette);
    HilitedEdit view;
    QFont font = ProgramFontForTest();
    view.SetViewFont(font);
    view.resize(900, 200);
    std::vector<HilitedEdit::Highlight> highlights;
    for (const Stretch& s : kStretches) {
      if (s.kind != HilitedEdit::kPlain) highlights.push_back({s.start, s.end, s.kind});
    }
    view.SetChapterText(kText, highlights);
    view.SetSystemColours(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    for (const bool selected : {false, true}) {
      view.SetSelection(selected ? 0 : 1, selected ? static_cast<int>(kText.size()) : 1);
      const QImage image = view.viewport()->grab().toImage();
      for (const Stretch& s : kStretches) {
        const Measured m = Measure(image, StretchRect(view, s.start, s.end));
        const QString where = QStringLiteral("%1%2: %3 on %4, %5:1")
                                  .arg(QString::fromLatin1(s.name), selected ? QStringLiteral(" selected") : QString(),
                                       m.text.name(), m.ground.name())
                                  .arg(m.ratio, 0, 'f', 2);
        QVERIFY2(m.ratio >= kReadableContrast, qPrintable(where));
        if (qEnvironmentVariableIsSet("ZELMAR_SHOW_CONTRAST")) qInfo("%s", qPrintable(where));
        // What was measured is the colour the view means to draw there.
        const HilitedEdit::Colours meant = view.ColoursOf(s.kind, selected);
        QVERIFY2(m.ground == meant.background, qPrintable(where));
        QVERIFY2(ContrastRatio(m.text, meant.text) < 1.1, qPrintable(where));
        // Drawn in the desktop's palette: its ground, light or dark.
        const QColor ground = palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
        QVERIFY2(m.ground == ground, qPrintable(where));
        if (!selected) QCOMPARE(RelativeLuminance(m.ground) < 0.18, dark);
      }
      // Found words and labels can still be told from the text.
      if (!selected) {
        QVERIFY(view.ColoursOf(HilitedEdit::kFound, false).text != view.ColoursOf(HilitedEdit::kPlain, false).text);
        QVERIFY(view.ColoursOf(HilitedEdit::kMarkup, false).text != view.ColoursOf(HilitedEdit::kPlain, false).text);
      }
    }
  }

  // Off by default: the classic colours, red found words on light grey. Switching
  // the option on and off again gives the shown text its colours each way.
  void theClassicColoursStayTheDefault() {
    QApplication::setPalette(Palette(QColor(0x35, 0x35, 0x35), QColor(0x1E, 0x1E, 0x1E), QColor(0xE0, 0xE0, 0xE0),
                                     QColor(0x2A, 0x82, 0xDA), Qt::white));
    HilitedEdit view;
    view.SetViewFont(ProgramFontForTest());
    view.resize(900, 200);
    view.SetChapterText(kText, {{20, 23, HilitedEdit::kFound}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.systemColours());
    const auto found = [&view] { return Measure(view.viewport()->grab().toImage(), StretchRect(view, 20, 23)); };
    Measured m = found();
    QCOMPARE(m.ground, QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(m.text, QColor(0xFF, 0, 0));
    view.SetSystemColours(true);
    m = found();
    QCOMPARE(m.ground, QColor(0x1E, 0x1E, 0x1E));
    QVERIFY2(m.ratio >= kReadableContrast, qPrintable(m.text.name()));
    view.SetSystemColours(false);
    m = found();
    QCOMPARE(m.ground, QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(m.text, QColor(0xFF, 0, 0));
    QVERIFY(Channel(Measure(view.viewport()->grab().toImage(), StretchRect(view, 2, 19)).text) < 0x20);
  }

  void contrastRatioMatchesTheDefinition() {
    struct Case {
      QColor a, b;
      double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0xFF, 0, 0), Qt::white, 3.998},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.478},
        {QColor(0x7F, 0x7F, 0x7F), QColor(0xC0, 0xC0, 0xC0), 2.201},
        {QColor(0xFF, 0, 0), QColor(0xC0, 0xC0, 0xC0), 2.198},  // the classic found word
    };
    for (const Case& c : cases) {
      QVERIFY2(std::abs(ContrastRatio(c.a, c.b) - c.ratio) < 0.01, qPrintable(c.a.name() + c.b.name()));
      QVERIFY(std::abs(ContrastRatio(c.b, c.a) - c.ratio) < 0.01);
    }
    const QColor moved = WithContrast(QColor(0xFF, 0x80, 0x80), Qt::white, Qt::black);
    QVERIFY(ContrastRatio(moved, Qt::white) >= kReadableContrast);
    QVERIFY(moved.red() > moved.green());  // still a red
  }

 private:
  static QFont ProgramFontForTest() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    return font;
  }

  QPalette original_;
};

QTEST_MAIN(SystemColoursTest)
#include "system_colours_test.moc"
