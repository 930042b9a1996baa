// What helps a reader find their way on the real text: the splitter between the
// found list and the text, the window's first size, the verse text as the tool tip
// of a found row, the unknown word selected in the query box, and the picture of
// the found list by book, driven by mouse presses at its bars.
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/chapter_prep.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/found_chart.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/dialog_units.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;
using zelmar::testing::RunningProgram;

namespace {

const QString kUnknownWord = QStringLiteral("Слово отсутствует в тексте русской Библии");

// The tool tip a widget shows for a pause of the mouse at point.
QString ToolTipAt(QWidget* widget, const QPoint& point) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
  QCoreApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QRect Within(const QWidget* widget, const QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

class ReadingAidsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ZELMAR_QREQUIRE_DATABASE(); }

  // With the splitter where it starts, the controls stand where the dialog's
  // template puts them; dragging its handle widens the list and narrows the text.
  void theSplitterMovesTheBorderBetweenListAndText() {
    RunningProgram p;
    QVERIFY(p.ok());
    ZelmarDialog* dialog = p.dialog;
    const DialogUnits du(dialog->font());
    const int w700 = du.X(91);
    const int h701 = du.Y(22);
    VListBox* list = dialog->foundListBox();
    HilitedEdit* view = dialog->textView();
    QCOMPARE(Within(list, dialog).left(), 12);
    QCOMPARE(Within(list, dialog).width(), w700 - 12);
    QCOMPARE(Within(view, dialog), QRect(w700 + 18, h701 + 18, dialog->width() - w700 - 30, dialog->height() - h701 - 30));
    QCOMPARE(Within(dialog->queryBox(), dialog).right(), dialog->width() - 13);

    ZELMAR_CHILD(listFrame, QWidget, dialog, QStringLiteral("700"));
    const int countGap = Within(listFrame, dialog).right() - Within(dialog->countLabel(), dialog).right();
    QSplitter* splitter = dialog->splitter();
    QWidget* handle = splitter->handle(1);
    QVERIFY(handle != nullptr && handle->isVisible());
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, grip + QPoint(120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(120, 0));
    p.Idle();
    QCOMPARE(Within(list, dialog).width(), w700 - 12 + 120);
    QCOMPARE(Within(view, dialog).left(), w700 + 18 + 120);
    QCOMPARE(Within(view, dialog).right(), dialog->width() - 13);
    // The list's count keeps to the right edge of its frame.
    QCOMPARE(Within(listFrame, dialog).right() - Within(dialog->countLabel(), dialog).right(), countGap);

    // Dragged far to the right the text keeps room of its own.
    const QPoint moved = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, moved);
    QTest::mouseMove(handle, moved + QPoint(5000, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, moved + QPoint(5000, 0));
    p.Idle();
    QVERIFY2(view->width() >= du.X(100) - 30, qPrintable(QString::number(view->width())));
  }

  void theFirstWindowTakesAShareOfTheScreen() {
    RunningProgram p;
    QVERIFY(p.ok());
    const QRect desktop = p.frame->screen()->availableGeometry();
    QVERIFY2(p.frame->width() >= desktop.width() * 3 / 4 && p.frame->width() >= 640,
             qPrintable(QStringLiteral("%1 of %2").arg(p.frame->width()).arg(desktop.width())));
    QVERIFY(p.frame->height() >= std::min(desktop.height(), std::max(480, desktop.height() * 4 / 5)));
    if (p.frame->width() <= desktop.width()) QVERIFY(desktop.contains(p.frame->geometry()));
  }

  // The new items stand in both menus: the options under Настройка, off at start,
  // the chart under Поиск.
  void theOptionsAndTheChartAreInBothMenus() {
    RunningProgram p;
    QVERIFY(p.ok());
    const auto itemsOf = [&p](int popup) {
      QStringList items;
      for (QAction* action : p.frame->menuBar()->actions().at(popup)->menu()->actions()) {
        if (!action->isSeparator()) items << action->text();
      }
      return items;
    };
    QAction* colours = p.frame->commands().Action(kCmdSystemColours);
    QAction* remember = p.frame->commands().Action(kCmdRememberSession);
    QVERIFY(colours->isCheckable() && !colours->isChecked());
    QVERIFY(remember->isCheckable() && !remember->isChecked());
    QCOMPARE(itemsOf(5), (QStringList{QStringLiteral("Выбор &шрифта..."), QStringLiteral("&Цвета системы"),
                                      QStringLiteral("&Помнить историю и выбор книг"), QStringLiteral("Меню по-русски")}));
    QVERIFY(itemsOf(3).endsWith(QStringLiteral("&Картина найденного...")));
    p.Execute(kCmdSystemColours);
    QVERIFY(colours->isChecked() && p.dialog->textView()->systemColours());
    p.Execute(kCmdLanguageSwitch);
    QCOMPARE(itemsOf(5), (QStringList{QStringLiteral("Choose &font..."), QStringLiteral("&System colours"),
                                      QStringLiteral("&Remember history and chosen books"), QStringLiteral("Меню по-русски")}));
    QVERIFY(itemsOf(3).endsWith(QStringLiteral("Found verses c&hart...")));
    QVERIFY(colours->isChecked());
    p.Execute(kCmdSystemColours);
    QVERIFY(!colours->isChecked() && !p.dialog->textView()->systemColours());
  }

  void aFoundRowShowsItsVerseAsToolTip() {
    RunningProgram p;
    QVERIFY(p.ok());
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    VListBox* list = p.dialog->foundListBox();
    for (const int row : {0, 2}) {
      const TVerse verse = p.dialog->foundList().VerseAt(row);
      const QRect rect = list->visualRect(list->model()->index(row, 0));
      QVERIFY(!rect.isEmpty());
      const QString tip = ToolTipAt(list->viewport(), rect.center());
      QCOMPARE(tip, FromWindows(verse.ShortName()) + QStringLiteral(": ") + FromDos(verse.Text()).trimmed());
    }
    QVERIFY(ToolTipAt(list->viewport(), QPoint(5, 0)).contains(QStringLiteral("И увидел Бог свет")));
  }

  // Each refused query keeps its message, and the word the text lacks is selected
  // in the box; other refusals select nothing.
  void theUnknownWordIsSelectedInTheQueryBox_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("selected");
    QTest::newRow("in the middle") << QStringLiteral("свет ыщщщ тьма") << kUnknownWord << QStringLiteral("ыщщщ");
    QTest::newRow("alone") << QStringLiteral("ыщщщ") << kUnknownWord << QStringLiteral("ыщщщ");
    QTest::newRow("in parentheses") << QStringLiteral("(свет | ккккк) & тьма") << kUnknownWord << QStringLiteral("ккккк");
    QTest::newRow("exact form") << QStringLiteral("свет СВЕТЫЩ") << kUnknownWord << QStringLiteral("СВЕТЫЩ");
    QTest::newRow("another refusal") << QStringLiteral("(свет | тьма")
                                     << QStringLiteral("Не хватает правой закрывающей скобки ')'") << QString();
  }
  void theUnknownWordIsSelectedInTheQueryBox() {
    QFETCH(QString, query);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    RunningProgram p;
    QVERIFY(p.ok());
    QCOMPARE(p.Search(QStringLiteral("свет")), QString());
    const int count = p.dialog->foundList().Count();
    QCOMPARE(p.Search(query), message);
    QCOMPARE(p.dialog->foundList().Count(), count);
    QLineEdit* edit = p.dialog->queryEdit();
    QCOMPARE(edit->text(), query);
    QCOMPARE(edit->selectedText(), selected);
    if (!selected.isEmpty()) {
      QCOMPARE(edit->selectionStart(), int(query.indexOf(selected)));
      // The selection survives the focus leaving the box and coming back.
      p.dialog->textView()->setFocus();
      edit->setFocus();
      p.Idle();
      QCOMPARE(edit->selectedText(), selected);
    }
  }

  // The picture of the found list: per-book counts as the found list holds them,
  // bars drawn where they are counted, a click at a bar selects that book's first
  // found verse, and it follows the list while it is open.
  void theChartCountsByBookAndAClickSelectsTheBook() {
    RunningProgram p;
    QVERIFY(p.ok());
    QCOMPARE(p.Search(QStringLiteral("свет")), QString());
    p.frame->move(300, 200);
    p.Idle();
    p.Execute(kCmdFoundChart);
    FoundChartWindow* window = p.dialog->foundChart();
    QVERIFY(window != nullptr && window->isVisible());
    // It opens over the main window.
    QVERIFY2((window->frameGeometry().center() - p.frame->frameGeometry().center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("chart at %1,%2").arg(window->x()).arg(window->y())));
    FoundChart* chart = window->chart();
    window->resize(900, 320);
    p.Idle();

    const auto expectedCounts = [&p] {
      std::array<int32_t, kBookCount> counts{};
      const BitVector& found = p.dialog->foundList().Verses();
      for (int32_t v = found.FirstSet(); v >= 0; v = found.NextSet(v)) {
        TVerse verse;
        verse.Set(v);
        ++counts[static_cast<size_t>(verse.chapter.book.bookIndex)];
      }
      return counts;
    };
    QVERIFY(chart->figures().count == expectedCounts());

    // The three parts stand apart: the New Testament after a gap, the
    // non-canonical books (Товит) in their own part.
    QCOMPARE(ChartPartOf(0), 0);
    QCOMPARE(ChartPartOf(16), 1);  // Товит
    QCOMPARE(ChartPartOf(53), 2);  // От Иоанна
    QVERIFY(chart->BarRect(50).left() - chart->BarRect(49).right() > chart->BarRect(49).width());

    // Drawn: the book with the most verses is a bar up to the top, a book with none
    // is bare to the bottom.
    int most = 0;
    int none = -1;
    for (int b = 0; b < kBookCount; ++b) {
      if (chart->figures().count[b] > chart->figures().count[most]) most = b;
      if (chart->figures().count[b] == 0 && none < 0) none = b;
    }
    QVERIFY(none >= 0);
    const QImage picture = chart->grab().toImage();
    const QColor ground = chart->palette().color(QPalette::Base);
    const QRect top = chart->BarRect(most);
    QVERIFY(QColor(picture.pixel(top.center().x(), top.top() + 1)) != ground);
    const QRect bare = chart->BarRect(none);
    QCOMPARE(QColor(picture.pixel(bare.center().x(), bare.bottom() - 1)), ground);

    // The tool tip of a bar names the book and its count.
    const int john = 53;
    QVERIFY(chart->figures().count[john] > 0);
    const QString tip = ToolTipAt(chart, chart->BarRect(john).center());
    QVERIFY2(tip.startsWith(QStringLiteral("От Иоанна")), qPrintable(tip));
    QVERIFY2(tip.endsWith(QString::number(chart->figures().count[john])), qPrintable(tip));

    // A click at John's bar selects John's first found verse and shows it.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->BarRect(john).center());
    p.Idle();
    const TVerse first = p.dialog->currentVerse();
    QCOMPARE(first.chapter.book.bookIndex, john);
    QCOMPARE(first.verseNumber, chart->figures().firstVerse[john]);
    const int row = p.dialog->foundListBox()->SelectedData();
    QCOMPARE(p.dialog->foundList().VerseAt(row).verseNumber, first.verseNumber);
    QVERIFY(row == 0 || p.dialog->foundList().VerseAt(row - 1).chapter.book.bookIndex < john);
    QCOMPARE(p.dialog->textView()->TopLineOffset(), int(VerseRange(first).start));
    QCOMPARE(p.frame->bookBox()->currentText(), QStringLiteral("От Иоанна"));
    // A click at a book without found verses changes nothing.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->BarRect(none).center());
    p.Idle();
    QCOMPARE(p.dialog->currentVerse().verseNumber, first.verseNumber);

    // A new search redraws the open chart.
    QCOMPARE(p.Search(QStringLiteral("тьма")), QString());
    QVERIFY(chart->figures().count == expectedCounts());
    // So does a change to the list that is not a search.
    p.Execute(kCmdClearList);
    int32_t left = 0;
    for (const int32_t n : chart->figures().count) left += n;
    QCOMPARE(left, 0);

    // Its caption follows the menu's language.
    QCOMPARE(window->windowTitle(), QStringLiteral("Найденное по книгам"));
    p.Execute(kCmdLanguageSwitch);
    p.Execute(kCmdFoundChart);
    QCOMPARE(p.dialog->foundChart(), window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Found verses by book"));
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.dialog->foundChart() == nullptr);  // closed and gone
  }
};

QTEST_MAIN(ReadingAidsTest)
#include "reading_aids_test.moc"
