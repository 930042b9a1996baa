// The main window driven as a reader drives it: mouse clicks at the rows of the
// lists, keys through the window (completion pop-up, shortcuts, menus), and checks
// of what the reader sees: the verse at the top of the text, the tool bar boxes,
// the status bar, the colours in a picture of the text.
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/chapter_prep.h"
#include "engine/text/reference.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/message.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;
using zelmar::testing::LinkDatabase;
using zelmar::testing::OnNextModal;
using zelmar::testing::PressKey;
using zelmar::testing::RunningProgram;
using zelmar::testing::TypeKeys;

namespace {

// The topic dialog's lists.
constexpr int kCtlTopicListId = 500;
constexpr int kCtlTopicVersesId = 501;

int FoundCount(const QString& query) {
  BitVector verses(TotalVerses());
  Hits hits;
  DatabaseQueryIndex index;
  return SearchWith(index, query.toStdString(), verses, hits, '=').ok() ? verses.Count() : -1;
}

QString Printed(const TVerse& verse) { return QString::fromStdString(ReferenceText(verse)); }

// The verse whose line is at the top of the text view.
TVerse VerseAtTop(ZelmarDialog* dialog) {
  const int top = dialog->textView()->TopLineOffset();
  TVerse verse;
  VerseAtRange(verse, dialog->currentVerse().chapter, TextRange{uint32_t(top), uint32_t(top + 1)});
  return verse;
}

// What the reader sees of the current place: the verse at the top of the text,
// the three tool bar boxes and the chapter in the status bar.
QString Shown(const RunningProgram& p) {
  const TVerse top = VerseAtTop(p.dialog);
  return QStringLiteral("%1 | %2 %3:%4 | %5")
      .arg(Printed(top), p.frame->bookBox()->currentText(), p.frame->chapterBox()->currentText(),
           p.frame->verseBox()->currentText(), p.frame->StatusField(3));
}

QString Expected(const TVerse& verse) {
  TBook book;
  book.Set(verse.chapter.book.bookIndex);
  const QString label = QString::number(verse.numberInChapter) +
                        (verse.letter != 0 ? FromWindows(std::string(1, char(verse.letter))) : QString());
  return QStringLiteral("%1 | %2 %3:%4 | %5")
      .arg(Printed(verse), FromWindows(book.FullName()), QString::number(verse.chapter.chapterNumber), label,
           FromWindows(verse.chapter.ShortName()));
}

// A left click at the middle of a row, in the list's viewport.
void ClickRow(QAbstractItemView* list, int row) {
  const QModelIndex index = list->model()->index(row, 0);
  list->scrollTo(index);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
}

int RowOf(const QAbstractItemView* list, const QString& text) {
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    if (list->model()->index(row, 0).data().toString() == text) return row;
  }
  return -1;
}

// Pixels of a picture of the text view by what they can be: dark enough for black
// text (grey labels, even anti-aliased on the light grey ground, never are), the
// grey of labels, the red of found words.
struct TextColours {
  int black = 0;
  int grey = 0;
  int red = 0;
};

TextColours ColoursOfText(HilitedEdit* view) {
  const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  TextColours c;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
      if (r < 0x50 && g < 0x50 && b < 0x50) ++c.black;
      if (r == 0x7F && g == 0x7F && b == 0x7F) ++c.grey;
      if (r > 0xD0 && g < 0x60 && b < 0x60) ++c.red;
    }
  }
  return c;
}

// Chooses a place in the tool bar's book, chapter and verse boxes (indices from 0).
void ChooseInBoxes(const RunningProgram& p, int book, int chapter, int verse) {
  p.frame->bookBox()->setCurrentIndex(book);
  p.dialog->ToolBarBoxChosen(kCmdBookBox);
  p.Idle();
  p.frame->chapterBox()->setCurrentIndex(chapter);
  p.dialog->ToolBarBoxChosen(kCmdChapterBox);
  p.Idle();
  p.frame->verseBox()->setCurrentIndex(verse);
  p.dialog->ToolBarBoxChosen(kCmdVerseBox);
  p.Idle();
}

// Opens a popup of the menu bar and clicks an item of it, with the mouse.
void ClickMenuItem(const RunningProgram& p, int popup, int command) {
  QMenuBar* bar = p.frame->menuBar();
  QAction* popupAction = bar->actions().at(popup);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(popupAction).center());
  QMenu* menu = popupAction->menu();
  QTRY_VERIFY(menu->isVisible());
  QAction* item = p.frame->commands().Action(command);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
}

}  // namespace

class ReaderInputTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ZELMAR_QREQUIRE_DATABASE(); }

  // A book with a chapter and maybe a verse goes there, as a jump that back
  // undoes; anything else is a query. On a Latin layout the ':' after a digit
  // stays a colon.
  void typedReferencesGoToTheirVerses() {
    RunningProgram p;
    QVERIFY(p.ok());
    struct Case {
      const char* typed;
      const char* shownInBox;
      const char* verse;
    };
    const Case cases[] = {
        {"Ин 3:16", "Ин 3:16", "Ин 3:16"},
        {"Быт 1", "Быт 1", "Быт 1:1"},
        {"1 Кор 13:4-7", "1 Кор 13:4-7", "1 Кор 13:4"},
        {"От Иоанна 3 16", "От Иоанна 3 16", "Ин 3:16"},
        {"Сир 0:2", "Сир 0:2", "Сир 0:2"},
        {"2 Пар 36:23б", "2 Пар 36:23б", "2 Пар 36:23б"},
        {"By 3:16", "Ин 3:16", "Ин 3:16"},      // Latin keys
        {"1 Rjh 13,4", "1 Кор 13,4", "1 Кор 13:4"},
    };
    for (const Case& c : cases) {
      // From Откр 22:1, so that each jump moves.
      p.Search(QStringLiteral("Откр 22:1"));
      const TVerse before = p.dialog->currentVerse();
      const int backs = p.dialog->backHistory().Size();
      const QString message = p.Search(QString::fromUtf8(c.typed));
      QCOMPARE(p.dialog->queryEdit()->text(), QString::fromUtf8(c.shownInBox));
      QCOMPARE(message, QString());
      TVerse target;
      QVERIFY2(FirstVerseOfReference(c.verse, &target), c.verse);
      QCOMPARE(Shown(p), Expected(target));
      QCOMPARE(p.dialog->backHistory().Size(), backs + 1);
      QCOMPARE(p.dialog->foundList().Count(), 0);  // no search ran
      p.Execute(kCmdBack);
      QCOMPARE(p.dialog->currentVerse().verseNumber, before.verseNumber);
    }
    // A place the text does not have says so, and nothing moves.
    const int at = p.dialog->currentVerse().verseNumber;
    QCOMPARE(p.Search(QStringLiteral("Ин 30:1")), QStringLiteral("В тексте нет такой главы или стиха: Ин 30:1"));
    QCOMPARE(p.dialog->currentVerse().verseNumber, at);
    QCOMPARE(p.dialog->queryBox()->findText(QStringLiteral("Ин 30:1")), -1);
    // Not references: a query as before.
    QCOMPARE(p.Search(QStringLiteral("Иов")), QString());
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("Иов")));
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("свет тьма")));
  }

  // A click on a row of the found list shows that row's verse, every time.
  void clickingAFoundVerseShowsIt() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.frame->resize(1000, 700);
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    VListBox* list = p.dialog->foundListBox();
    QCOMPARE(Shown(p), Expected(p.dialog->foundList().VerseAt(0)));
    for (const char* name : {"Быт 1 18", "Тов 14 10", "Ин 1 5", "Быт 1 4"}) {
      const int row = RowOf(list, QString::fromUtf8(name));
      QVERIFY2(row >= 0, name);
      ClickRow(list, row);
      p.Idle();
      QCOMPARE(list->SelectedData(), row);
      QCOMPARE(Shown(p), Expected(p.dialog->foundList().VerseAt(row)));
    }
  }

  // After any step to another chapter the text is black, the verse numbers grey and
  // the found words red, as in the first chapter shown.
  void aNewChapterKeepsItsColours() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    p.frame->resize(1000, 700);
    p.Window();
    ZELMAR_CHILD(nextChapter, QWidget, p.frame->toolBar(), QStringLiteral("button%1").arg(kCmdNextChapter));
    HilitedEdit* view = p.dialog->textView();
    auto check = [&](const char* step, bool found) {
      p.Idle();
      const TextColours c = ColoursOfText(view);
      QVERIFY2(c.black > 1000, qPrintable(QStringLiteral("%1: %2 black").arg(step).arg(c.black)));
      QVERIFY2(c.grey > 20, qPrintable(QStringLiteral("%1: %2 grey").arg(step).arg(c.grey)));
      if (found) QVERIFY2(c.red > 20, qPrintable(QStringLiteral("%1: %2 red").arg(step).arg(c.red)));
    };
    check("the first chapter", false);
    // Быт 2:16, then the next-chapter arrow.
    ChooseInBoxes(p, 0, 1, 15);
    check("the verse box", false);
    QTest::mouseClick(nextChapter, Qt::LeftButton);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 3"));
    check("the next-chapter arrow", false);
    ClickMenuItem(p, 4, kCmdNextChapter);  // Просмотр, Следующая глава
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 4"));
    check("the menu", false);

    // Down in the found list across a chapter boundary.
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    VListBox* list = p.dialog->foundListBox();
    const int last = RowOf(list, QStringLiteral("Быт 1 18"));
    QVERIFY(last >= 0);
    ClickRow(list, last);
    p.Idle();
    PressKey(p.Window(), Qt::Key_Down);
    QVERIFY(p.dialog->currentVerse().chapter.chapterIndex != 0);
    check("Down in the found list", true);

    // A topic run, then a chapter step.
    TopicsCatalog* catalogue = Topics();
    QVERIFY(catalogue != nullptr);
    Topic topic(TotalVerses());
    topic.SetName(ToWindows(QStringLiteral("Тема")));
    topic.Set(100);
    topic.Set(2000);
    QCOMPARE(testing::CreateTopicAt(*catalogue, topic), 0);
    p.dialog->RunTopicSearch(0);
    p.Idle();
    check("a topic run", false);
    QTest::mouseClick(nextChapter, Qt::LeftButton);
    p.Idle();
    check("a topic run and the next-chapter arrow", false);
  }

  // Enter searches what was typed; the history offers its entries in the case
  // typed and takes one only when it is chosen; a refused query is not kept.
  void theHistoryOffersButNeverReplacesTheQuery() {
    RunningProgram p;
    QVERIFY(p.ok());
    QLineEdit* edit = p.dialog->queryEdit();
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    QCOMPARE(p.Search(QStringLiteral("СВЕТ")), QString());
    QCOMPARE(edit->text(), QStringLiteral("СВЕТ"));
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("СВЕТ")));
    QCOMPARE(p.Search(QStringLiteral("свет")), QString());
    QCOMPARE(edit->text(), QStringLiteral("свет"));
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("свет")));
    QVERIFY(FoundCount(QStringLiteral("свет")) != FoundCount(QStringLiteral("СВЕТ")));

    // Offered in the case typed.
    QCompleter* completer = edit->completer();
    QVERIFY(completer != nullptr);
    edit->clear();
    edit->setFocus();
    TypeKeys(p.Window(), QStringLiteral("св"));
    QTRY_VERIFY(completer->popup()->isVisible());
    QStringList offered;
    for (int i = 0; i < completer->completionCount(); ++i) {
      completer->setCurrentRow(i);
      offered << completer->currentCompletion();
    }
    QCOMPARE(offered, (QStringList{"свет", "свет тьма"}));
    QCOMPARE(edit->text(), QStringLiteral("св"));
    // Chosen with Down and Enter: that one is searched.
    completer->popup()->setCurrentIndex(QModelIndex());
    PressKey(p.Window(), Qt::Key_Down);
    PressKey(p.Window(), Qt::Key_Down);
    PressKey(p.Window(), Qt::Key_Return);
    p.Idle();
    QCOMPARE(edit->text(), QStringLiteral("свет тьма"));
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("свет тьма")));

    // A refused query shows its message and stays out of the history.
    QVERIFY(!p.Search(QStringLiteral("свет & & тьма")).isEmpty());
    QCOMPARE(p.dialog->queryBox()->findText(QStringLiteral("свет & & тьма")), -1);
    QCOMPARE(p.dialog->queryBox()->count(), 3);
  }

  // Page Down, Page Up and the arrows in the text view make the verse at the top
  // current, as the scroll bar does.
  void keyboardScrollingMovesTheCurrentVerse() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.frame->resize(1000, 700);
    ChooseInBoxes(p, 21, 117, 0);  // Пс 118:1
    HilitedEdit* view = p.dialog->textView();
    p.Window();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    p.Idle();
    QVERIFY(view->hasFocus());
    struct Step {
      Qt::Key key;
      int times;
    };
    const Step steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_Down, 60},
                          {Qt::Key_Up, 80}};
    int lastTop = VerseAtTop(p.dialog).verseNumber;
    for (const Step& step : steps) {
      for (int i = 0; i < step.times; ++i) PressKey(p.Window(), step.key);
      p.Idle();
      const TVerse top = VerseAtTop(p.dialog);
      QVERIFY2(top.verseNumber != lastTop, qPrintable(Printed(top)));
      QCOMPARE(p.dialog->currentVerse().verseNumber, top.verseNumber);
      QCOMPARE(Shown(p), Expected(top));
      lastTop = top.verseNumber;
    }
  }

  // The keyboard alone: the query box has the focus at start, the shortcuts shown
  // in the menus reach the query box, the history, the chapters and the dialogs,
  // and the Russian menu's letters work from a Latin layout.
  void theKeyboardReachesEverything() {
    RunningProgram p;
    QVERIFY(p.ok());
    QWindow* window = p.Window();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.dialog->queryBox()));
    TypeKeys(window, QStringLiteral("свет"));
    PressKey(window, Qt::Key_Return);
    p.Idle();
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("свет")));
    QVERIFY(p.dialog->foundListBox()->hasFocus());

    const struct {
      int command;
      QKeySequence shown;
    } shortcuts[] = {
        {kCmdFocusQuery, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {kCmdBack, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {kCmdForward, QKeySequence(Qt::ALT | Qt::Key_Right)},
        {kCmdPreviousChapter, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {kCmdNextChapter, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {kCmdChosenBooks, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {kCmdInsertVerse, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {kCmdSaveFound, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {kCmdTopicCatalogue, QKeySequence(Qt::CTRL | Qt::Key_T)},
        {kCmdCopy, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {kCmdJumpToVerse, QKeySequence(Qt::CTRL | Qt::Key_G)},
        {kCmdDictionary, QKeySequence(Qt::CTRL | Qt::Key_D)},
    };
    for (const auto& s : shortcuts) {
      QAction* action = p.frame->commands().Action(s.command);
      QVERIFY(action != nullptr);
      QCOMPARE(action->shortcut(), s.shown);  // what the menu item shows
      bool inMenu = false;
      for (QAction* popup : p.frame->menuBar()->actions()) inMenu = inMenu || popup->menu()->actions().contains(action);
      QVERIFY2(inMenu, qPrintable(s.shown.toString()));
    }

    // Ctrl+L and Ctrl+F to the query box, from the list and from the text.
    PressKey(window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.dialog->queryBox()));
    p.dialog->textView()->setFocus();
    PressKey(window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.dialog->queryBox()));

    // The chapters, and back and forward over a jump.
    const QString start = p.frame->StatusField(3);
    PressKey(window, Qt::Key_PageDown, Qt::ControlModifier);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 2"));
    PressKey(window, Qt::Key_PageUp, Qt::ControlModifier);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), start);
    p.Search(QStringLiteral("Ин 3:16"));
    PressKey(window, Qt::Key_Left, Qt::AltModifier);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), start);
    PressKey(window, Qt::Key_Right, Qt::AltModifier);
    p.Idle();
    QCOMPARE(Shown(p), QStringLiteral("Ин 3:16 | От Иоанна 3:16 | Ин 3"));

    // One for each dialog.
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* caption;
    } dialogs[] = {
        {Qt::Key_B, Qt::ControlModifier, "Книги"},
        {Qt::Key_I, Qt::ControlModifier, "Добавить стих в найденное"},
        {Qt::Key_S, Qt::ControlModifier, "Сохранение найденного"},
        {Qt::Key_T, Qt::ControlModifier, "Тематический указатель"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "Копирование"},
        {Qt::Key_G, Qt::ControlModifier, "Перейти к стиху"},
        {Qt::Key_D, Qt::ControlModifier, "Словарь"},
    };
    for (const auto& d : dialogs) {
      QString caption;
      auto watch = OnNextModal([&caption](QWidget* dialog) {
        caption = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
      });
      PressKey(p.Window(), d.key, d.modifiers);
      *watch = false;
      p.Idle();
      QCOMPARE(caption, QString::fromUtf8(d.caption));
    }

    // The Russian menu from a Latin layout: Alt+H is Alt+Р, "П&росмотр"; C is С,
    // "&Следующая глава". Alt+A (Ф) opens "&Файл".
    // From the query box, whose Latin-to-Cyrillic typing leaves them alone.
    const QString before = p.frame->StatusField(3);
    PressKey(p.Window(), Qt::Key_L, Qt::ControlModifier);
    const QString typed = p.dialog->queryEdit()->text();
    PressKey(p.Window(), Qt::Key_H, Qt::AltModifier);
    QMenu* browse = p.frame->menuBar()->actions().at(4)->menu();
    QTRY_VERIFY(browse->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), browse);
    QTest::keyClick(browse->windowHandle(), 'c');
    p.Idle();
    QVERIFY(!browse->isVisible());
    QVERIFY(p.frame->StatusField(3) != before);
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Ин 4"));
    QCOMPARE(p.dialog->queryEdit()->text(), typed);
    PressKey(p.Window(), Qt::Key_A, Qt::AltModifier);
    QMenu* file = p.frame->menuBar()->actions().at(0)->menu();
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), file);
    QTest::keyClick(file->windowHandle(), Qt::Key_Escape);
  }

  // The about box shows its text whole, the last character of each line too.
  void theAboutBoxShowsItsWholeText() {
    RunningProgram p;
    QVERIFY(p.ok());
    QStringList cut;
    QString text;
    OnNextModal([&](QWidget* about) {
      ZELMAR_CHILD(label, QLabel, about, QStringLiteral("aboutText"));
      text = label->text();
      const QFontMetrics metrics(label->font());
      const QRect room = label->contentsRect();
      for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) > room.width()) cut << line;
      }
      if (metrics.lineSpacing() * text.count(QLatin1Char('\n')) + metrics.height() > room.height()) cut << "height";
      if (!about->rect().contains(label->geometry())) cut << "outside";
      QTest::keyClick(about, Qt::Key_Return);
    });
    ClickMenuItem(p, 6, kCmdAbout);
    p.Idle();
    QVERIFY(text.contains(QLatin1Char(':')));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|'))));
  }

  // The hint of the book box shows while the mouse is over it and goes once a
  // book has been chosen in its list.
  void theBookBoxHintGoesWhenABookIsChosen() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.Window();
    // At the top of the screen, so that the list drops down below the box and the
    // release lands away from it (the window opens centred, and on a small screen
    // the list would open over the box).
    p.frame->move(0, 0);
    QComboBox* books = p.frame->bookBox();
    const QPoint middle = books->rect().center();
    QTest::mouseMove(books, middle);
    QTRY_COMPARE(p.frame->StatusField(0), QStringLiteral("Выбор книги"));
    // Pressed on the box, dragged down the list that opens, let go on Иисус Навин,
    // well below the box.
    QTest::mousePress(books, Qt::LeftButton, Qt::NoModifier, middle);
    QAbstractItemView* view = books->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex joshua = view->model()->index(5, 0);
    const QPoint onJoshua = view->visualRect(joshua).center();
    QMouseEvent drag(QEvent::MouseMove, QPointF(onJoshua), view->viewport()->mapToGlobal(QPointF(onJoshua)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drag);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCursor::setPos(view->viewport()->mapToGlobal(onJoshua));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, onJoshua);
    p.Idle();
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Нав 1"));
    QCOMPARE(p.frame->StatusField(0), QString());
  }

  // Deleting a verse with the Delete key selects the row before it in the found
  // list (the new first row when it was the first), and the same row, or the new
  // last one, among a topic's verses.
  void deletingAVerseSelectsItsNeighbour() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    p.frame->resize(1000, 700);
    p.dialog->queryEdit()->setText(QStringLiteral("свет тьма"));
    QCOMPARE(p.Execute(kCmdSearch), QString());
    VListBox* list = p.dialog->foundListBox();
    const int count = p.dialog->foundList().Count();
    QVERIFY(count > 5);
    auto deleteRow = [&](QAbstractItemView* view, int row) {
      ClickRow(view, row);
      p.Idle();
      auto watch = OnNextModal([](QWidget* box) {
        ZELMAR_CHILD(button, QPushButton, box, QStringLiteral("6"));
        button->click();
      });
      // As X11 sends it, with the DEL character for its text.
      QTest::sendKeyEvent(QTest::Click, view->window()->windowHandle(), Qt::Key_Delete, QString(QChar(0x7F)),
                          Qt::NoModifier);
      *watch = false;
      p.Idle();
    };
    deleteRow(list, 3);
    QCOMPARE(p.dialog->foundList().Count(), count - 1);
    QCOMPARE(list->SelectedData(), 2);
    QCOMPARE(Shown(p), Expected(p.dialog->foundList().VerseAt(2)));
    deleteRow(list, 0);
    QCOMPARE(list->SelectedData(), 0);
    QCOMPARE(Shown(p), Expected(p.dialog->foundList().VerseAt(0)));

    // A topic of the list's first five verses.
    TopicsCatalog* catalogue = Topics();
    QVERIFY(catalogue != nullptr);
    Topic topic(TotalVerses());
    topic.SetName(ToWindows(QStringLiteral("Свет")));
    for (int i = 0; i < 5; ++i) topic.Set(p.dialog->foundList().VerseAt(i).verseNumber);
    QCOMPARE(testing::CreateTopicAt(*catalogue, topic), 0);
    QList<int> selected;
    OnNextModal([&](QWidget* dialog) {
      ZELMAR_CHILD(topics, VListBox, dialog, QString::number(kCtlTopicListId));
      ZELMAR_CHILD(verses, VListBox, dialog, QString::number(kCtlTopicVersesId));
      const QPoint first = topics->visualRect(topics->model()->index(0, 0)).center();
      QTest::mousePress(topics->viewport(), Qt::LeftButton, Qt::NoModifier, first);
      QTest::mouseRelease(topics->viewport(), Qt::LeftButton, Qt::NoModifier, first);
      QTest::mouseDClick(topics->viewport(), Qt::LeftButton, Qt::NoModifier, first);
      QCOMPARE(verses->Count(), 5);
      for (const int row : {1, 3}) {  // a middle row, then the last
        deleteRow(verses, row);

        selected << verses->SelectedData();
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    p.frame->Execute(kCmdTopicCatalogue);
    p.Idle();
    QCOMPARE(selected, (QList<int>{1, 2}));
  }
};

QTEST_MAIN(ReaderInputTest)
#include "reader_input_test.moc"
