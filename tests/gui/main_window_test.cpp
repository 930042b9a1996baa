// The main window on the real database, driven by command identifiers and keys:
// start-up, the search and its modes, the found list, navigation and history, the
// tool bar boxes, the language switch, help and closing.
#include <QComboBox>
#include <QFontDialog>
#include <QMenu>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/search/chapter_prep.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/message.h"
#include "ui/main/dialog_registry.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/shell/help.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;
using zelmar::testing::LinkDatabase;
using zelmar::testing::OnNextModal;
using zelmar::testing::RunningProgram;

namespace {

// The verse set that a query finds alone, from the engine directly.
BitVector FoundBy(const QString& query) {
  // FoundBy passes '=' as the mode, so the engine's result does not depend on the mode or the old
  // list of the running program. The tests take their expected counts from it instead of fixed
  // numbers.
  BitVector verses(TotalVerses());
  Hits hits;
  DatabaseQueryIndex index;
  const Status error = SearchWith(index, query.toStdString(), verses, hits, '=');
  // A refused query gives an empty set of the usual size and no error. A test that relies on the
  // set therefore checks Count() > 0 first, as the first search test does, or two empty results
  // would agree.
  return error.ok() ? verses : BitVector(TotalVerses());
}

// The three arguments are positions counted from 0, not printed numbers: VerseOf(53, 2, 15) is
// John 3:16 and VerseOf(21, 22, 0) is the first verse of Psalm 23. The verse is reached from the
// book through its chapter, so b and c must be filled before v.
TVerse VerseOf(int book, int chapter, int verse) {
  TBook b;
  TChapter c;
  TVerse v;
  b.Set(book);
  b.Child(c, chapter);
  c.Child(v, verse);
  return v;
}

QString Name(const TVerse& verse) { return FromWindows(verse.FullName()); }

// A choose-verse dialog that answers at once with the verses given, one per call.
struct ScriptedChooser {
  // Used up in order. A test that wants a cancelled dialog gives one answer fewer than the number
  // of commands it runs.
  std::vector<TVerse> answers;
  // The position of the next answer. It grows only when an answer is handed out, so it stops at
  // answers.size() and later calls are refused too.
  int calls = 0;
  QString lastCaption;
};

// The hook keeps the pointer and not a copy, so chooser must stay alive while commands that choose
// a verse may still run. Answers can be filled in before or after the hook is installed.
void InstallChooser(ZelmarDialog& dialog, ScriptedChooser* chooser) {
  dialog.dialogs().chooseVerse = [chooser](ZelmarDialog&, const QString& caption, TVerse& verse) {
    // Stored before the check for a remaining answer, so the caption is recorded for a cancelled
    // call as well.
    chooser->lastCaption = caption;
    // 2 stands for Cancel and leaves verse untouched; 1 below stands for OK with verse filled in.
    if (chooser->calls >= static_cast<int>(chooser->answers.size())) return 2;
    verse = chooser->answers[static_cast<std::size_t>(chooser->calls++)];
    return 1;
  };
}

}  // namespace

// Each test builds its own RunningProgram and so starts from a fresh window at the first verse in
// replace mode. Captions, the application name, the chosen font and the help window are reached as
// globals, not through the window, so a test should not assume their values from an earlier one.
// Most checks follow a call of Idle(), because the list, boxes and command states are refreshed
// there.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before each test function, and a skip or failure here keeps that function
  // from running. Without the real text the tests are skipped, or fail under CI; with the text but
  // no database that opens they fail.
  void init() { ZELMAR_QREQUIRE_DATABASE(); }

  void startsOnGenesisOneWithReplaceMode() {
    RunningProgram p;
    QVERIFY(p.ok());
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Зельмар"));
    // verseNumber counts from 0 through the whole text, so 0 is Genesis 1:1. The boxes and the
    // status field show printed numbers, which is why they read 1 below.
    QCOMPARE(p.dialog->currentVerse().verseNumber, 0);
    QCOMPARE(p.dialog->countLabel()->text(), QStringLiteral("0"));
    QCOMPARE(p.dialog->foundListBox()->Count(), 0);
    QVERIFY(p.dialog->textView()->toPlainText().startsWith(QStringLiteral("1 В начале сотворил Бог небо и землю.")));
    QCOMPARE(p.dialog->textView()->KindAt(0), int(HilitedEdit::kMarkup));  // the verse label
    QCOMPARE(p.dialog->textView()->TopLineOffset(), 0);
    QCOMPARE(p.dialog->searchOperator(), '=');
    QVERIFY(p.frame->IsChecked(kCmdModeReplace));
    QCOMPARE(p.frame->StatusField(1), QStringLiteral("Все книги"));
    QVERIFY(p.frame->IsChecked(kCmdAllBooks));
    QCOMPARE(p.frame->StatusField(2), QStringLiteral("ЗАМЕНА"));
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 1"));
    QCOMPARE(p.frame->bookBox()->currentText(), QStringLiteral("Бытие"));
    QCOMPARE(p.frame->chapterBox()->currentText(), QStringLiteral("1"));
    QCOMPARE(p.frame->verseBox()->currentText(), QStringLiteral("1"));
    CommandSet& commands = p.frame->commands();
    QVERIFY(!commands.Action(kCmdPreviousChapter)->isEnabled());
    QVERIFY(commands.Action(kCmdNextChapter)->isEnabled());
    QVERIFY(!commands.Action(kCmdBack)->isEnabled());
    QVERIFY(!commands.Action(kCmdForward)->isEnabled());
    QVERIFY(!commands.Action(kCmdDeleteVerse)->isEnabled());
    QVERIFY(!commands.Action(kCmdClearList)->isEnabled());
    QVERIFY(commands.Action(kCmdTopicCatalogue)->isEnabled());
    QVERIFY(commands.Action(kCmdJumpToVerse)->isEnabled());
    QVERIFY(!commands.Action(kCmdCopy)->isEnabled());  // nothing found, nothing selected
  }

  void searchFillsTheListAndShowsTheFoundWords() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    // Search returns the text of the message box that came up, so an empty string means that the
    // query was accepted and found something without a message.
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    const BitVector expected = [] {
      BitVector both = FoundBy(QStringLiteral("свет тьма"));
      return both;
    }();
    QVERIFY(expected.Count() > 0);
    QCOMPARE(p.dialog->countLabel()->text(), QString::number(expected.Count()));
    QCOMPARE(p.dialog->foundListBox()->Count(), expected.Count());
    QCOMPARE(p.dialog->foundListBox()->SelectedData(), 0);
    QVERIFY(p.dialog->foundListBox()->hasFocus());
    const TVerse first = p.dialog->foundList().VerseAt(0);
    // FirstSet gives the lowest verse number in the engine's set. That it equals row 0 of the list
    // shows that the list runs in the order of the text.
    QCOMPARE(p.dialog->currentVerse().verseNumber, expected.FirstSet());
    QCOMPARE(p.dialog->currentVerse().verseNumber, first.verseNumber);
    QCOMPARE(p.frame->StatusField(3), FromWindows(first.chapter.ShortName()));
    // The list row shows the verse's short name.
    QCOMPARE(p.dialog->foundListBox()->model()->data(p.dialog->foundListBox()->model()->index(0, 0)).toString(),
             FromWindows(first.ShortName()));
    // The chapter is shown with the current verse at the top and the found words
    // of that verse marked as found.
    const TextRange range = VerseRange(p.dialog->currentVerse());
    HilitedEdit* view = p.dialog->textView();
    QCOMPARE(view->TopLineOffset(), int(range.start));
    // Verse ranges and KindAt count a line end as two characters, while toPlainText gives one.
    // Without the replacement, text.mid would be off by one for each line end before the verse:
    // after three line ends a word would be cut out three characters too late.
    const QString text = view->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QStringList marked;
    for (int i = int(range.start); i < int(range.end); ++i) {
      // A run of found characters starts where the character before is not marked; the i == 0 test
      // keeps KindAt from being asked about -1. The inner loop then walks to the end of the run
      // but not past the verse, so each run gives one entry in marked.
      if (view->KindAt(i) == HilitedEdit::kFound && (i == 0 || view->KindAt(i - 1) != HilitedEdit::kFound)) {
        int j = i;
        while (j < int(range.end) && view->KindAt(j) == HilitedEdit::kFound) ++j;
        marked << text.mid(i, j - i).toLower();
      }
    }
    // Two query words must leave at least two marked runs. There may be more, since a word can
    // occur several times in the verse.
    QVERIFY2(marked.size() >= 2, qPrintable(marked.join(QLatin1Char(','))));
    for (const QString& word : marked) {
      // Lower-case query words also find other forms, so the beginnings are compared. The second
      // is "тьм" and not "тьма", because forms such as "тьму" and "тьмы" differ in the last
      // letter.
      QVERIFY2(word.startsWith(QStringLiteral("свет")) || word.startsWith(QStringLiteral("тьм")), qPrintable(word));
    }
    QCOMPARE(p.dialog->queryBox()->itemText(0), QStringLiteral("свет тьма"));

    // The next found verse is in the same chapter (Бытие 1:4, 1:5): the view only
    // scrolls, the text is not loaded again.
    const TVerse second = p.dialog->foundList().VerseAt(1);
    // The reload check below depends on this: if the second verse lay in another chapter, the text
    // would have to be loaded again and the count could not stay 0.
    QCOMPARE(second.chapter.chapterIndex, first.chapter.chapterIndex);
    // Created after the first chapter is on the screen, so it counts only the changes of text that
    // the step to the next row causes.
    QSignalSpy reloaded(view, &QPlainTextEdit::textChanged);
    QTest::keyClick(p.dialog->foundListBox(), Qt::Key_Down);
    p.Idle();
    QCOMPARE(reloaded.count(), 0);
    QCOMPARE(p.dialog->currentVerse().verseNumber, second.verseNumber);
    QCOMPARE(view->TopLineOffset(), int(VerseRange(second).start));
    QCOMPARE(p.frame->verseBox()->currentIndex(), second.IndexInParent());
  }

  void aLongVerseMarksTheWordsPastItsSixtyThirdThatWereFound() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    // Words 134 and 135 of Есф 1:1 share one position in the index.
    QCOMPARE(p.Search(QStringLiteral("ВЕЛИКАЯ /+1 РЕКА")), QString());
    QCOMPARE(p.dialog->foundList().Count(), 1);
    QCOMPARE(FromWindows(p.dialog->currentVerse().ShortName()), QStringLiteral("Есф 1 1"));
    const TextRange range = VerseRange(p.dialog->currentVerse());
    HilitedEdit* view = p.dialog->textView();
    const QString text = view->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QStringList marked;
    for (int i = int(range.start); i < int(range.end); ++i) {
      if (view->KindAt(i) == HilitedEdit::kFound && (i == 0 || view->KindAt(i - 1) != HilitedEdit::kFound)) {
        int j = i;
        while (j < int(range.end) && view->KindAt(j) == HilitedEdit::kFound) ++j;
        marked << text.mid(i, j - i);
      }
    }
    // The whole list is compared, so a neighbouring word that was marked just because it shares an
    // index position with a found one would appear as a third entry and fail the test.
    QCOMPARE(marked, (QStringList{QStringLiteral("великая"), QStringLiteral("река")}));
  }

  void enterWithAnEmptyQueryAsksForWordsOnce() {
    RunningProgram p;
    QVERIFY(p.ok());
    // Search clears the field, types nothing and presses Enter, so this is the message for a query
    // without words.
    QCOMPARE(p.Search(QString()), QStringLiteral("Не заданы слова запроса."));
    // One Enter, one search: no second message is waiting.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Escape in the main window does nothing.
    QTest::keyClick(p.dialog->queryEdit(), Qt::Key_Escape);
    QVERIFY(p.frame->isVisible());
  }

  void refusedQueryShowsItsMessageAndKeepsTheList() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    QCOMPARE(p.Search(QStringLiteral("свет")), QString());
    // Kept from the one good search. The three refused queries that follow must leave both the
    // list and the count label at this number.
    const int count = p.dialog->foundList().Count();
    QCOMPARE(p.Search(QStringLiteral("(свет | тьма")), QStringLiteral("Не хватает правой закрывающей скобки ')'"));
    QCOMPARE(p.Search(QStringLiteral("свет /(5 2) тьма")),
             QStringLiteral("В диапазоне поиска первое значение должно быть не больше второго"));
    // A letter that is not Russian is refused, the text cursor before it.
    QCOMPARE(p.Search(QStringLiteral("свет світ")),
             QStringLiteral("В запросе допустимы только русские буквы, цифры и знаки операций"));
    // In "свет світ" the first word takes positions 0 to 3, the space 4, then "с" 5 and "в" 6. The
    // Ukrainian letter stands at 7, and the text cursor is placed just before it.
    QCOMPARE(p.dialog->queryEdit()->cursorPosition(), 7);
    QCOMPARE(p.dialog->foundList().Count(), count);
    QCOMPARE(p.dialog->countLabel()->text(), QString::number(count));
  }

  void modesCombineWithTheOldList() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    const BitVector light = FoundBy(QStringLiteral("свет"));
    const BitVector dark = FoundBy(QStringLiteral("тьма"));
    // Works out the expected count for a mode by applying the set operation to a copy of light, so
    // each row starts from the same set. The order matters for AndNot: the old list is light, and
    // dark is what is taken away from it.
    auto expect = [&](void (BitVector::*op)(const BitVector&)) {
      BitVector v = light;
      (v.*op)(dark);
      return v.Count();
    };
    struct Row {
      int mode;
      const char* status;
      int count;
    };
    const Row rows[] = {
        {kCmdModeRefine, "ПЕРЕСЕЧЕНИЕ", expect(&BitVector::And)},
        {kCmdModeInclude, "ОБЪЕДИНЕНИЕ", expect(&BitVector::Or)},
        {kCmdModeExclude, "ИСКЛЮЧЕНИЕ", expect(&BitVector::AndNot)},
        {kCmdModeReplace, "ЗАМЕНА", dark.Count()},
    };
    for (const Row& row : rows) {
      // The mode stays as the row before left it. Without going back to replace mode, the search
      // for "свет" would be combined with the old list, and the row would not start from light
      // alone.
      p.Execute(kCmdModeReplace);
      QCOMPARE(p.Search(QStringLiteral("свет")), QString());
      QCOMPARE(p.dialog->foundList().Count(), light.Count());
      p.Execute(row.mode);
      QCOMPARE(p.frame->StatusField(2), QString::fromUtf8(row.status));
      QVERIFY(p.frame->IsChecked(row.mode));
      QCOMPARE(p.Search(QStringLiteral("тьма")), QString());
      QCOMPARE(p.dialog->foundList().Count(), row.count);
      QCOMPARE(p.dialog->countLabel()->text(), QString::number(row.count));
    }
    // Refining an empty list leaves nothing: the message, and the list unchanged.
    p.Execute(kCmdClearList);
    // Clearing asks for confirmation, and Execute's default answer gives it. The zero here makes
    // sure that the refine step below really starts from an empty list.
    QCOMPARE(p.dialog->foundList().Count(), 0);
    p.Execute(kCmdModeRefine);
    // The word itself is found, but its intersection with an empty list is empty. This has its own
    // message, different from the one for a faulty query.
    QCOMPARE(p.Search(QStringLiteral("свет")),
             QStringLiteral("Найдено, но ничего не осталось после связывания со старым списком"));
    QCOMPARE(p.dialog->foundList().Count(), 0);
  }

  void queryHistoryKeepsTenDistinctNewestFirst() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    // Eleven different words for a list of ten. After the loop "дух" is at the top, "тьма" is last
    // and "свет" has dropped out. Searching "тьма" again brings it to the top and moves "дух" to
    // index 1, and the count stays at ten.
    const QStringList words = {"свет", "тьма", "земля", "небо", "вода", "день", "ночь",
                               "утро", "вечер", "Бог", "дух"};
    for (const QString& word : words) p.Search(word);
    p.Search(QStringLiteral("тьма"));
    QComboBox* box = p.dialog->queryBox();
    QCOMPARE(box->count(), 10);
    QCOMPARE(box->itemText(0), QStringLiteral("тьма"));
    QCOMPARE(box->findText(QStringLiteral("свет")), -1);  // the oldest went
    QCOMPARE(box->findText(QStringLiteral("тьма"), Qt::MatchFixedString), 0);
    QCOMPARE(box->itemText(1), QStringLiteral("дух"));
  }

  void deleteAsksAndSelectsTheRowAbove() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    p.Search(QStringLiteral("свет тьма"));
    const int count = p.dialog->foundList().Count();
    // The test uses row 2 and deletes two verses, and the second deletion still needs a row below
    // the first to move up.
    QVERIFY(count >= 4);
    VListBox* list = p.dialog->foundListBox();

    list->SelectAround(2);
    // The verse is read before the command, since after the deletion row 2 holds a different one.
    const TVerse third = p.dialog->foundList().VerseAt(2);
    // No keeps the verse; the current verse still follows the selection.
    QCOMPARE(p.Execute(kCmdDeleteVerse, kAnswerNo), QStringLiteral("Удалять стих - %1 ?").arg(Name(third)));
    QCOMPARE(p.dialog->foundList().Count(), count);
    QCOMPARE(p.dialog->currentVerse().verseNumber, third.verseNumber);
    // Yes deletes and selects the row above.
    QVERIFY(!p.Execute(kCmdDeleteVerse, kAnswerYes).isEmpty());
    QCOMPARE(p.dialog->foundList().Count(), count - 1);
    QCOMPARE(p.dialog->countLabel()->text(), QString::number(count - 1));
    // Row 2 was deleted, so the selection goes to row 1.
    QCOMPARE(list->SelectedData(), 1);
    // Delete pressed in the list on the first row selects the new first row.
    list->SelectAround(0);
    // Taken before the key is pressed: this verse is in row 1 now and moves to row 0 when the
    // first one goes.
    const TVerse second = p.dialog->foundList().VerseAt(1);
    // The key goes straight to the list and not through Execute, so the question needs its own
    // answer here. The handler must be in place before the key, because the key press does not
    // return while the box is open. Enter takes the default button, which deletes.
    auto watch = OnNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::keyClick(list, Qt::Key_Delete);
    *watch = false;
    p.Idle();
    QCOMPARE(p.dialog->foundList().Count(), count - 2);
    QCOMPARE(list->SelectedData(), 0);
    QCOMPARE(p.dialog->currentVerse().verseNumber, second.verseNumber);
  }

  void clearAsksOnlyWhenThereIsSomethingToClear() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    p.Search(QStringLiteral("свет"));
    QVERIFY(p.frame->commands().Action(kCmdClearList)->isEnabled());
    // Cancel must leave the verses in place, so the same question can be asked again below and
    // answered with Yes.
    QCOMPARE(p.Execute(kCmdClearList, kAnswerCancel), QStringLiteral("Очистить список найденного ?"));
    QVERIFY(p.dialog->foundList().Count() > 0);
    QCOMPARE(p.Execute(kCmdClearList, kAnswerYes), QStringLiteral("Очистить список найденного ?"));
    QCOMPARE(p.dialog->foundList().Count(), 0);
    QCOMPARE(p.dialog->countLabel()->text(), QStringLiteral("0"));
    QCOMPARE(p.dialog->foundListBox()->Count(), 0);
    // With no rows left both commands must switch themselves off, as they are at start-up.
    QVERIFY(!p.frame->commands().Action(kCmdClearList)->isEnabled());
    QVERIFY(!p.frame->commands().Action(kCmdDeleteVerse)->isEnabled());
    // The found words are no longer marked.
    HilitedEdit* view = p.dialog->textView();
    for (int i = 0; i < view->toPlainText().size(); ++i) QVERIFY(view->KindAt(i) != HilitedEdit::kFound);
  }

  void insertAddsTheChosenVerseAndSelectsIt() {
    RunningProgram p;
    QVERIFY(p.ok());
    ScriptedChooser chooser;
    const TVerse john316 = VerseOf(53, 2, 15);  // От Иоанна 3:16
    // Two answers for three insertions: the first adds the verse, the second gives the same verse
    // again, and the third finds no answer left and counts as Cancel.
    chooser.answers = {john316, john316};
    InstallChooser(*p.dialog, &chooser);
    p.Idle();
    QVERIFY(p.frame->commands().Action(kCmdInsertVerse)->isEnabled());
    p.Search(QStringLiteral("свет тьма"));
    const int count = p.dialog->foundList().Count();
    p.Execute(kCmdInsertVerse);
    QCOMPARE(chooser.lastCaption, QStringLiteral("Добавить стих в найденное"));
    QCOMPARE(p.dialog->foundList().Count(), count + 1);
    // The row is read from the selection and not assumed, because the new verse need not land at
    // the end of the list.
    const int index = p.dialog->foundListBox()->SelectedData();
    QCOMPARE(p.dialog->foundList().VerseAt(index).verseNumber, john316.verseNumber);
    QCOMPARE(p.dialog->currentVerse().verseNumber, john316.verseNumber);
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Ин 3"));
    // The same verse again: nothing added, its row selected.
    p.dialog->foundListBox()->SelectFirst();
    p.Execute(kCmdInsertVerse);
    QCOMPARE(p.dialog->foundList().Count(), count + 1);
    QCOMPARE(p.dialog->foundListBox()->SelectedData(), index);
    // Cancel changes nothing.
    p.Execute(kCmdInsertVerse);
    QCOMPARE(p.dialog->foundList().Count(), count + 1);
  }

  void chapterStepsCrossBooksAndStopAtTheEnds() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.Execute(kCmdNextChapter);
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 2"));
    QVERIFY(p.frame->commands().Action(kCmdPreviousChapter)->isEnabled());
    p.Execute(kCmdPreviousChapter);
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 1"));
    QVERIFY(!p.frame->commands().Action(kCmdPreviousChapter)->isEnabled());

    // From the last chapter of Бытие to the first of Исход.
    p.frame->bookBox()->setCurrentIndex(0);
    // Index 49 is chapter 50. Setting the index only changes what the box shows; ToolBarBoxChosen
    // below makes the dialog go there, and Idle brings the other fields up to date.
    p.frame->chapterBox()->setCurrentIndex(49);
    p.dialog->ToolBarBoxChosen(kCmdChapterBox);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Быт 50"));
    p.Execute(kCmdNextChapter);
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Исх 1"));
    QCOMPARE(p.frame->bookBox()->currentIndex(), 1);
    QCOMPARE(p.dialog->currentVerse().numberInChapter, 1);

    // The last chapter of the text: next is disabled.
    p.frame->bookBox()->setCurrentIndex(76);
    p.dialog->ToolBarBoxChosen(kCmdBookBox);
    p.Idle();
    // The chapter box must first be refilled for the book just chosen, hence the Idle() above.
    // Before that, count() - 1 would be the last chapter of the book shown earlier.
    p.frame->chapterBox()->setCurrentIndex(p.frame->chapterBox()->count() - 1);
    p.dialog->ToolBarBoxChosen(kCmdChapterBox);
    p.Idle();
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Откр 22"));
    QVERIFY(!p.frame->commands().Action(kCmdNextChapter)->isEnabled());
    const int verse = p.dialog->currentVerse().verseNumber;
    // The command is sent directly although its action is disabled, and it still must not move
    // past the end of the text.
    p.frame->Execute(kCmdNextChapter);
    p.Idle();
    QCOMPARE(p.dialog->currentVerse().verseNumber, verse);
  }

  void toolBarBoxesChooseBookChapterAndVerse() {
    RunningProgram p;
    QVERIFY(p.ok());
    QComboBox* books = p.frame->bookBox();
    QComboBox* chapters = p.frame->chapterBox();
    QComboBox* verses = p.frame->verseBox();
    books->setCurrentIndex(18);  // Иудифь
    p.dialog->ToolBarBoxChosen(kCmdBookBox);
    p.Idle();
    TBook book;
    book.Set(18);
    // One entry for each chapter of the book: the chapter box was refilled when the book changed,
    // and both lower boxes went back to their first entry.
    QCOMPARE(chapters->count(), book.ChildCount());
    QCOMPARE(chapters->currentIndex(), 0);
    QCOMPARE(verses->currentIndex(), 0);
    QCOMPARE(p.dialog->currentVerse().chapter.book.bookIndex, 18);

    chapters->setCurrentIndex(2);
    p.dialog->ToolBarBoxChosen(kCmdChapterBox);
    p.Idle();
    QCOMPARE(books->currentIndex(), 18);
    QCOMPARE(p.dialog->currentVerse().chapter.IndexInParent(), 2);
    // Choosing a chapter goes to its first verse; the book stays as it was.
    QCOMPARE(p.dialog->currentVerse().IndexInParent(), 0);

    verses->setCurrentIndex(4);
    p.dialog->ToolBarBoxChosen(kCmdVerseBox);
    p.Idle();
    QCOMPARE(p.dialog->currentVerse().IndexInParent(), 4);
    QCOMPARE(p.dialog->textView()->TopLineOffset(), int(VerseRange(p.dialog->currentVerse()).start));

    // Сирах starts at chapter 0; 2 Паралипоменон 36 ends with lettered verses.
    books->setCurrentIndex(kBookNumberedFromZero);
    p.dialog->ToolBarBoxChosen(kCmdBookBox);
    p.Idle();
    QCOMPARE(chapters->itemText(0), QStringLiteral("0"));
    books->setCurrentIndex(13);
    p.dialog->ToolBarBoxChosen(kCmdBookBox);
    p.Idle();
    chapters->setCurrentIndex(35);
    p.dialog->ToolBarBoxChosen(kCmdChapterBox);
    p.Idle();
    // Looked up by label, because with lettered verses the position in the box no longer follows
    // from the printed number.
    QVERIFY(verses->findText(QStringLiteral("23а")) >= 0);
  }

  void backAndForwardFollowTheJumps() {
    RunningProgram p;
    QVERIFY(p.ok());
    ScriptedChooser chooser;
    const TVerse a = VerseOf(53, 2, 15);
    const TVerse b = VerseOf(21, 22, 0);  // Псалтирь 23
    // The jumps give this path: start, a, b. Two steps back reach a and then verse 0, and one step
    // forward returns to a. The third answer is used by the jump made from there.
    chooser.answers = {a, b, a};
    InstallChooser(*p.dialog, &chooser);
    p.Execute(kCmdJumpToVerse);
    QCOMPARE(chooser.lastCaption, QStringLiteral("Перейти к стиху"));
    QCOMPARE(p.dialog->currentVerse().verseNumber, a.verseNumber);
    QVERIFY(p.frame->commands().Action(kCmdBack)->isEnabled());
    QVERIFY(!p.frame->commands().Action(kCmdForward)->isEnabled());
    p.Execute(kCmdJumpToVerse);
    QCOMPARE(p.dialog->currentVerse().verseNumber, b.verseNumber);

    p.Execute(kCmdBack);
    QCOMPARE(p.dialog->currentVerse().verseNumber, a.verseNumber);
    QVERIFY(p.frame->commands().Action(kCmdForward)->isEnabled());
    p.Execute(kCmdBack);
    QCOMPARE(p.dialog->currentVerse().verseNumber, 0);
    QVERIFY(!p.frame->commands().Action(kCmdBack)->isEnabled());
    p.Execute(kCmdForward);
    QCOMPARE(p.dialog->currentVerse().verseNumber, a.verseNumber);
    // A jump after going back empties the forward history.
    p.Execute(kCmdJumpToVerse);
    // Before this jump b was still waiting in the forward history. The jump goes to a, where the
    // program already stands, and even so the forward history is emptied.
    QVERIFY(!p.frame->commands().Action(kCmdForward)->isEnabled());
    QCOMPARE(p.frame->StatusField(3), QStringLiteral("Ин 3"));
    // A chapter step is no jump.
    const int back = p.dialog->backHistory().Size();
    p.Execute(kCmdNextChapter);
    QCOMPARE(p.dialog->backHistory().Size(), back);
  }

  void historyKeepsSixtyFourJumps() {
    RunningProgram p;
    QVERIFY(p.ok());
    ScriptedChooser chooser;
    // Seventy jumps, more than the history holds, so the oldest are dropped. i % 50 keeps the
    // chapter index within the 50 chapters of Genesis: jump 50 goes to chapter 1 again, and
    // neighbouring jumps always go to different chapters.
    for (int i = 0; i < 70; ++i) chooser.answers.push_back(VerseOf(0, i % 50, 0));
    InstallChooser(*p.dialog, &chooser);
    for (int i = 0; i < 70; ++i) p.frame->Execute(kCmdJumpToVerse);
    p.Idle();
    int backs = 0;
    // Asks the command set directly, so the loop needs no Idle() between the steps.
    while (p.frame->commands().IsEnabled(kCmdBack)) {
      p.frame->Execute(kCmdBack);
      ++backs;
      // Ends the loop with a failure if Back never became disabled; otherwise the test could run
      // forever.
      QVERIFY(backs <= 64);
    }
    QCOMPARE(backs, 64);
    // Each step back puts one verse into the forward history, so the 64 steps fill it to the same
    // size.
    QCOMPARE(p.dialog->forwardHistory().Size(), 64);
  }

  void scrollingTheTextMovesTheCurrentVerse() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.frame->resize(800, 600);
    QVERIFY(QTest::qWaitForWindowExposed(p.frame));
    p.Idle();
    HilitedEdit* view = p.dialog->textView();
    // The vertical scroll bar of a QPlainTextEdit counts lines, so this scrolls six lines down.
    // The window is exposed first, because the scroll range depends on its laid-out size.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 6);
    p.Idle();
    const int top = view->TopLineOffset();
    TVerse atTop;
    // A range of one character at the top of the view is enough to ask which verse stands there.
    QVERIFY(VerseAtRange(atTop, p.dialog->currentVerse().chapter, TextRange{uint32_t(top), uint32_t(top + 1)}));
    // Without this the test would pass even if nothing had scrolled, since the current verse
    // starts as 0.
    QVERIFY(atTop.verseNumber > 0);
    QCOMPARE(p.dialog->currentVerse().verseNumber, atTop.verseNumber);
    QCOMPARE(p.frame->verseBox()->currentIndex(), atTop.IndexInParent());
  }

  void languageSwitchChangesTitlesCaptionsAndMenus() {
    RunningProgram p(true);
    QVERIFY(p.ok());
    // The same action object is used before and after the switch, so its caption and check mark
    // must be changed in place.
    QAction* language = p.frame->commands().Action(kCmdLanguageSwitch);
    QCOMPARE(language->text(), QStringLiteral("Меню по-русски"));
    QVERIFY(language->isChecked());
    QVERIFY(p.dialog->ShowsRussianMenu());
    QCOMPARE(p.frame->menuBar()->actions().front()->text(), QStringLiteral("&Файл"));

    p.Execute(kCmdLanguageSwitch);
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Zelmar Guide - Synodal Edition"));
    QCOMPARE(applicationName, QStringLiteral("Zelmar Guide - Synodal Edition"));
    QVERIFY(!p.dialog->ShowsRussianMenu());
    QVERIFY(!language->isChecked());
    // The caption of this one command does not follow the switch: it stays as chosen at start-up,
    // here in Russian. The next test shows the opposite case, an English start that keeps "Russian
    // Menu".
    QCOMPARE(language->text(), QStringLiteral("Меню по-русски"));
    QCOMPARE(InterfaceCaptions[kCaptionSaveFound], QStringLiteral("Save search result"));
    QStringList popups;
    for (QAction* a : p.frame->menuBar()->actions()) popups << a->text();
    QCOMPARE(popups, (QStringList{"&File", "&Books", "&Topics", "&Search", "Brows&e", "&Options", "&Help"}));
    QCOMPARE(p.frame->commands().Action(kCmdModeReplace)->text(), QStringLiteral("Re&place"));
    QCOMPARE(p.frame->commands().Action(kCmdChosenBooks)->text(), QStringLiteral("Selected books..."));
    QCOMPARE(p.frame->commands().Action(kCmdPaulEpistles)->text(), QStringLiteral("Paul epistoles"));
    // The hints stay Russian.
    QCOMPARE(p.frame->commands().Action(kCmdSearch)->statusTip(), QStringLiteral("Поиск!"));
    // The mode marks survive the switch.
    QVERIFY(p.frame->IsChecked(kCmdModeReplace));

    p.Execute(kCmdLanguageSwitch);
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Зельмар"));
    QCOMPARE(InterfaceCaptions[kCaptionSaveFound], QStringLiteral("Сохранение найденного"));
    QVERIFY(language->isChecked());
    QCOMPARE(p.frame->commands().Action(kCmdHistoricalBooks)->text(), QStringLiteral("Исторические книги ВЗ"));
  }

  void anotherSystemStartsInEnglish() {
    RunningProgram p(false);
    QVERIFY(p.ok());
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Zelmar Guide - Synodal Edition"));
    QAction* language = p.frame->commands().Action(kCmdLanguageSwitch);
    QCOMPARE(language->text(), QStringLiteral("Russian Menu"));
    QVERIFY(!language->isChecked());
    p.Execute(kCmdLanguageSwitch);
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Зельмар"));
    QVERIFY(language->isChecked());
    QCOMPARE(language->text(), QStringLiteral("Russian Menu"));
  }

  void f1AndTheHelpCommandsOpenTheirPages() {
    RunningProgram p;
    QVERIFY(p.ok());
    // F1 is sent to a tool bar box and not to the frame itself, so the page must be found from a
    // child widget of the main window.
    QTest::keyClick(p.frame->bookBox(), Qt::Key_F1);
    QVERIFY(HelpWindow::Instance() != nullptr);
    QCOMPARE(HelpWindow::Instance()->context(), int(kHelpMainWindow));
    QVERIFY(HelpWindow::Instance()->browser()->toPlainText().contains(QStringLiteral("Главное окно")));
    // Puts another page on the screen first. If the window still showed the main page, the next F1
    // could do nothing and the check would pass all the same.
    p.Execute(kCmdHelpContents);
    QCOMPARE(HelpWindow::Instance()->context(), int(kHelpContents));
    QTest::keyClick(p.dialog->queryEdit(), Qt::Key_F1);
    QCOMPARE(HelpWindow::Instance()->context(), int(kHelpMainWindow));
    // With a menu open.
    p.Execute(kCmdHelpContents);
    QMenu* menu = p.frame->menuBar()->actions().front()->menu();
    menu->popup(p.frame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, Qt::Key_F1);
    QCOMPARE(HelpWindow::Instance()->context(), int(kHelpMainWindow));
    menu->hide();
    // In a dialog with a help button: that dialog's page.
    int inDialog = -1;
    // The handler runs inside the dialog's own event loop, while Execute below is still waiting.
    // The page is therefore noted here, and Escape closes the dialog so that Execute can return.
    // No chooser is installed, so the real dialog opens.
    OnNextModal([&inDialog](QWidget* dialog) {
      QTest::keyClick(dialog, Qt::Key_F1);
      inDialog = HelpWindow::Instance() != nullptr ? HelpWindow::Instance()->context() : -1;
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    p.frame->Execute(kCmdJumpToVerse);
    QCOMPARE(inDialog, int(kHelpChooseVerse));
  }

  void savingUnderAnExistingNameAsksAgain() {
    ZELMAR_QREQUIRE_DATABASE();
    // This test writes topics, so it gets a folder of its own with links to the database files and
    // leaves the shared DATA folder alone.
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    p.Search(QStringLiteral("свет"));
    const int found = p.dialog->foundList().Count();
    // Prepares the answer for the name dialog: it fills in the name and clicks OK. It has to be
    // called before the command that opens the dialog, since that command returns only when the
    // dialog is closed.
    auto saveAs = [](const QString& name) {
      OnNextModal([name](QWidget* input) {
        ZELMAR_CHILD(edit, QLineEdit, input, QStringLiteral("4090"));
        edit->setText(name);
        ZELMAR_CHILD(button, QPushButton, input, QStringLiteral("1"));
        button->click();
      });
    };
    saveAs(QStringLiteral("Свет"));
    p.Execute(kCmdSaveFound);
    TopicsCatalog* catalogue = Topics();
    QVERIFY(catalogue != nullptr);
    QCOMPARE(catalogue->TopicCount(), 1);
    QCOMPARE(FromWindows(catalogue->TopicName(0)), QStringLiteral("Свет"));

    // The same name again, or a new name while the catalogue cannot be written (a
    // folder, not empty, where its names are written first: permissions would not
    // stop root): refused, said so, and asked again with the name typed.
    const QString topics = data.filePath(QStringLiteral("DATA"));
    for (const QString& name : {QStringLiteral("Свет"), QStringLiteral("Тьма")}) {
      // Only the second round blocks the writing, and its name is new. So the first refusal comes
      // from the name alone and the second from the failed write alone.
      if (name == QStringLiteral("Тьма")) QVERIFY(QDir(topics).mkpath(QStringLiteral("DESCRIPT.ION.tmp/in the way")));
      QString caption, refusal, askedAgainWith;
      // Three windows follow one another: the name dialog, the refusal, and the name dialog again.
      // Each handler sets the next one before the click or key that leads to the next window,
      // because that window may already be running its loop before the click returns. The captured
      // variables live until Execute is done.
      OnNextModal([&](QWidget* input) {
        caption = input->windowTitle();
        ZELMAR_CHILD(edit, QLineEdit, input, QStringLiteral("4090"));
        edit->setText(name);
        OnNextModal([&](QWidget* box) {
          ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
          refusal = label->text();
          OnNextModal([&](QWidget* again) {
            ZELMAR_CHILD(edit, QLineEdit, again, QStringLiteral("4090"));
            askedAgainWith = edit->text();
            // Gives up at the second asking; otherwise the command would go on waiting for a name.
            QTest::keyClick(again, Qt::Key_Escape);
          });
          QTest::keyClick(box, Qt::Key_Return);
        });
        ZELMAR_CHILD(button, QPushButton, input, QStringLiteral("1"));
        button->click();
      });
      p.frame->Execute(kCmdSaveFound);
      p.Idle();
      QCOMPARE(caption, QStringLiteral("Сохранение найденного"));
      QCOMPARE(refusal, QStringLiteral("Не могу сохранить найденное!"));
      QCOMPARE(askedAgainWith, name);
      QCOMPARE(catalogue->TopicCount(), 1);
      // A second catalogue read from the same folder shows what is on disk. A refused save must
      // add nothing there, nor to the catalogue in memory checked above.
      QCOMPARE(TopicsCatalog(topics.toStdString()).TopicCount(), 1);
    }
    QVERIFY(QDir(topics + QStringLiteral("/DESCRIPT.ION.tmp")).removeRecursively());

    // A topic run from the catalogue becomes a recent topic; the menu runs it.
    p.Execute(kCmdClearList);
    // The list was emptied just before, so the count below comes from the saved topic and shows
    // that it kept every verse that was found.
    p.dialog->RunTopicSearch(0);
    p.dialog->AddRecentTopic(catalogue->TopicName(0));
    p.Idle();
    QCOMPARE(p.dialog->foundList().Count(), found);
    QVERIFY(p.dialog->foundList().Occurrences().Empty());  // a topic marks no words
    QAction* recent = p.frame->commands().Action(kCmdRecentTopic1);
    QVERIFY(recent->isVisible());
    QCOMPARE(recent->text(), QStringLiteral("Свет"));
    // Index 2 is the third menu, the one for topics, after the file and book menus.
    QVERIFY(p.frame->menuBar()->actions().at(2)->menu()->actions().contains(recent));
    p.Execute(kCmdClearList);
    p.Execute(kCmdRecentTopic1);
    QCOMPARE(p.dialog->foundList().Count(), found);
  }

  // The recent topics are kept by name: topics created in front of them move their
  // catalogue indices, and the menu still runs the topic it names.
  void recentTopicsRunTheirTopicsAsIndicesMove() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    TopicsCatalog* catalogue = Topics();
    QVERIFY(catalogue != nullptr);
    // Each topic holds one verse of its own, so the found list tells which ran.
    const auto addTopic = [catalogue](const char* name, int verse) {
      // The topic covers the verses of the whole text, and its name is given in the Windows code
      // page that the catalogue uses. CreateTopicAt returns the position it was given, or -1 on
      // refusal, so the checks below also catch a topic that was not created.
      Topic topic(TotalVerses());
      topic.SetName(Win1251(name));
      topic.Set(verse);
      return testing::CreateTopicAt(*catalogue, topic);
    };
    const auto ranVerse = [&p] { return p.dialog->foundList().Verses().FirstSet(); };
    QCOMPARE(addTopic("Вера", 10), 0);
    QCOMPARE(addTopic("Надежда", 20), 1);
    p.dialog->AddRecentTopic(catalogue->TopicName(1));
    p.dialog->AddRecentTopic(catalogue->TopicName(0));
    // The catalogue sorts by name. "Авва" goes in at 0 and "Бог" at 1, which moves "Вера" from 0
    // to 2 and "Надежда" from 1 to 3. A menu that had kept positions would now run "Бог" for
    // "Надежда" and find verse 40 instead of 20.
    QCOMPARE(addTopic("Авва", 30), 0);
    QCOMPARE(addTopic("Бог", 40), 1);
    QAction* first = p.frame->commands().Action(kCmdRecentTopic1);
    QAction* second = p.frame->commands().Action(kCmdRecentTopic2);
    // The topic added last stands first, so "Вера" is above "Надежда". Running a recent topic also
    // brings it to the top, which is why kCmdRecentTopic2 below means a different topic each time.
    QCOMPARE(first->text(), QStringLiteral("Вера"));
    QCOMPARE(second->text(), QStringLiteral("Надежда"));

    p.Execute(kCmdRecentTopic2);  // Надежда, now fourth in the catalogue
    QCOMPARE(ranVerse(), 20);
    QCOMPARE(p.dialog->foundList().Count(), 1);
    QCOMPARE(first->text(), QStringLiteral("Надежда"));
    QCOMPARE(second->text(), QStringLiteral("Вера"));
    p.Execute(kCmdRecentTopic2);  // Вера, now third
    QCOMPARE(ranVerse(), 10);
    QCOMPARE(first->text(), QStringLiteral("Вера"));
  }

  // A topic whose file is missing or damaged, run from the topic dialog or the
  // recent-topics menu, says it cannot be read and leaves the found list alone.
  void anUnreadableTopicIsSaidAndChangesNothing() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    TopicsCatalog* catalogue = Topics();
    QVERIFY(catalogue != nullptr);
    Topic topic(TotalVerses());
    topic.SetName(Win1251("Мир"));
    topic.Set(9);
    QCOMPARE(testing::CreateTopicAt(*catalogue, topic), 0);
    p.dialog->AddRecentTopic(catalogue->TopicName(0));
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    const BitVector found = p.dialog->foundList().Verses();
    // The topic holds a single verse. With more than one verse in the old list, a topic that was
    // run by mistake would be sure to change it.
    QVERIFY(found.Count() > 1);
    const QString file = data.filePath(QStringLiteral("DATA/BIBL_001.LST"));
    const struct {
      const char* damage;
      std::function<bool()> apply;
    } damages[] = {
        {"missing", [&] { return QFile::remove(file); }},
        {"cut short", [&] {
           // Opening for writing creates the file if it is not there, so this case works although
           // the case before has removed it. Three bytes remain in place of the topic.
           QFile f(file);
           return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("abc", 3) == 3;
         }},
    };
    for (const auto& d : damages) {
      QVERIFY2(d.apply(), d.damage);
      QString message;
      // RunTopicSearch is called directly, so its message needs a handler here. The menu command
      // further down goes through Execute, which answers the box and returns its text.
      OnNextModal([&message](QWidget* box) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("1001"))) message = label->text();
        QTest::keyClick(box, Qt::Key_Return);
      });
      p.dialog->RunTopicSearch(0);
      p.Idle();
      QVERIFY2(message == QStringLiteral("Не могу прочитать тему!"), d.damage);
      QVERIFY2(p.dialog->foundList().Verses() == found, d.damage);
      // In the second round this runs the same menu entry again, so a topic that could not be read
      // must also stay in the recent list.
      QVERIFY2(p.Execute(kCmdRecentTopic1) == QStringLiteral("Не могу прочитать тему!"), d.damage);
      QVERIFY2(p.dialog->foundList().Verses() == found, d.damage);
    }
  }

  void aSelectionInTheTextEnablesCopy() {
    RunningProgram p;
    QVERIFY(p.ok());
    QVERIFY(!p.frame->commands().Action(kCmdCopy)->isEnabled());
    p.dialog->textView()->SetSelection(2, 20);
    // The state of the copy command is worked out while idle, not at the moment the selection
    // changes.
    p.Idle();
    QVERIFY(p.frame->commands().Action(kCmdCopy)->isEnabled());
  }

  void choosingAFontKeepsTheTopVerse() {
    RunningProgram p;
    QVERIFY(p.ok());
    // Goes to a verse in the middle of a long chapter, so there is text above the top line. At the
    // start of a chapter the position would stay at the top whatever the font did.
    p.frame->bookBox()->setCurrentIndex(21);
    p.dialog->ToolBarBoxChosen(kCmdBookBox);
    p.Idle();
    p.frame->chapterBox()->setCurrentIndex(117);  // Псалом 118, 176 verses
    p.dialog->ToolBarBoxChosen(kCmdChapterBox);
    p.Idle();
    p.frame->verseBox()->setCurrentIndex(99);
    p.dialog->ToolBarBoxChosen(kCmdVerseBox);
    p.Idle();
    // This is a position in the text, not a scroll value, so it can be compared although larger
    // letters wrap the lines differently.
    const int top = p.dialog->textView()->TopLineOffset();
    QString sample;
    bool hasHelp = false;
    OnNextModal([&](QWidget* dialog) {
      // The sample field is found by the object name Qt gives it inside its font dialog. If it is
      // not found, sample stays empty and the check below fails.
      if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) sample = edit->text();
      hasHelp = dialog->findChild<QPushButton*>(QStringLiteral("998")) != nullptr;
      ZELMAR_WINDOW_AS(font, QFontDialog, dialog);
      QFont bigger = font->currentFont();
      bigger.setPointSize(bigger.pointSize() + 6);
      font->setCurrentFont(bigger);
      font->accept();
    });
    const int before = p.dialog->textView()->font().pointSize();
    p.Execute(kCmdChooseFont);
    QCOMPARE(sample, QStringLiteral("Библия"));
    QVERIFY(hasHelp);
    QVERIFY(UserFont != nullptr);
    QCOMPARE(p.dialog->textView()->font().pointSize(), before + 6);
    QCOMPARE(p.dialog->textView()->TopLineOffset(), top);
  }

  void theQueryFieldKeepsItsSelectionAcrossFocusChanges() {
    RunningProgram p;
    QVERIFY(p.ok());
    p.frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.frame));
    QLineEdit* edit = p.dialog->queryEdit();
    edit->setFocus();
    edit->setText(QStringLiteral("свет тьма"));
    // Start and length: "свет " takes five characters, so the selection covers the four of "тьма".
    // The saved selection holds start and end instead, which gives 5 and 9.
    edit->setSelection(5, 4);
    p.dialog->foundListBox()->setFocus();
    QCOMPARE(p.dialog->savedQuerySelection()->start, 5);
    QCOMPARE(p.dialog->savedQuerySelection()->end, 9);
    edit->setFocus();
    // The selection may come back only after further events have run, so the check is repeated
    // until it holds or the time is up.
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("тьма"));
  }

  void closingOffersToSaveANonEmptyList() {
    RunningProgram p;
    QVERIFY(p.ok());
    bool asked = false;
    auto watch = OnNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, &asked);
    // close() returns true when the window has agreed to close. The handler is there only so that
    // an unexpected question would be noticed and answered instead of stopping the test.
    QVERIFY(p.frame->close());  // an empty list: no question
    *watch = false;
    QVERIFY(!asked);
  }

  void closingWithFoundVersesCanBeCancelled() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    p.Search(QStringLiteral("свет"));
    QString question;
    auto watch = OnNextModal([&](QWidget* box) {
      ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
      question = label->text();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape at the question means that the window stays open, so close() returns false and the
    // program can be used for the second attempt.
    QVERIFY(!p.frame->close());
    *watch = false;
    QCOMPARE(question, QStringLiteral("Сохранять найденное в виде темы?"));
    // A new handler for the second question. This button closes the window without saving, so no
    // name dialog follows.
    watch = OnNextModal([](QWidget* box) {
      ZELMAR_CHILD(button, QPushButton, box, QStringLiteral("7"));
      button->click();
    });
    QVERIFY(p.frame->close());
    *watch = false;
  }

  void latinKeysTypeRussianInTheQueryField() {
    ZELMAR_QREQUIRE_DATABASE();
    RunningProgram p;
    QVERIFY(p.ok());
    p.frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.frame));
    QLineEdit* edit = p.dialog->queryEdit();
    edit->setFocus();
    QVERIFY(QApplication::focusWidget() != nullptr);
    // The keys are read by their place on a Russian keyboard: C, d, t, n give "Свет" and [, k, t,
    // comma give "хлеб", so punctuation keys can stand for letters. The slash and the digit stay
    // as they are, because queries use them.
    zelmar::testing::TypeText(QApplication::focusWidget(), QStringLiteral("Cdtn nmvf [kt, /3"));
    QCOMPARE(edit->text(), QStringLiteral("Свет тьма хлеб /3"));
    QCOMPARE(p.Search(QStringLiteral("cdtn")), QString());
    QCOMPARE(p.dialog->queryText(), QStringLiteral("свет"));
    // ё is searched as е.
    p.Search(QStringLiteral("идёт"));
    // Both searches run in replace mode, so each count belongs to one spelling alone.
    const int withYo = p.dialog->foundList().Count();
    p.Search(QStringLiteral("идет"));
    QCOMPARE(p.dialog->foundList().Count(), withYo);
    // Two searches that find nothing would also have equal counts, so at least one verse is
    // required.
    QVERIFY(withYo > 0);
  }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
