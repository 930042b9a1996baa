// The copy dialog on the real text: each choice's text compared character for
// character, the two limits at their boundaries, and which choices it offers.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "engine/text/bible.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/copy_dialog.h"
#include "ui/dialogs/copy_text.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

namespace {

// Walks down from book to chapter to verse, as a chapter or verse can be filled only through its
// parent. The chapter and verse are given by the numbers a reader sees; letter1251 stays 0 for a
// verse without a letter.
TVerse VerseOf(int book, int chapterNumber, int number, unsigned char letter1251 = 0) {
  TBook b;
  b.Set(book);
  TChapter chapter;
  // Child counts positions, so the book's numbering base comes off first: with a base of 1,
  // chapter 3 is child 2.
  b.Child(chapter, chapterNumber - BookTable()[book].numberingBase);
  TVerse verse;
  // The position depends on the letter as well as the number, so it is asked of the chapter, which
  // has to be filled by then.
  chapter.Child(verse, chapter.VersePosition(number, letter1251));
  return verse;
}

// The clipboard holds the platform's line ends.
#ifdef Q_OS_WIN
const QString kEol = QStringLiteral("\r\n");
#else
// Elsewhere than on Windows the copied text must end its lines with a bare LF, even where the
// source text has CR LF.
const QString kEol = QStringLiteral("\n");
#endif

const unsigned char kLetterA = 0xE0;  // а in code page 1251
// The bare verse text, without the blanks that surround it in a copied line; the comparison adds
// those itself.
const QString kJohn316 = QStringLiteral(
    "Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного, дабы всякий, верующий в Него, "
    "не погиб, но имел жизнь вечную.");

// Runs the dialog with the choice checked and presses OK; answer: what a limit
// question is answered with (0: no question may come). Returns the clipboard's text.
QString CopyWith(const BitVector& found, const HilitedEdit* view, const TVerse& current, int choice,
                 int answer, QString* question = nullptr) {
  // A marker text: if the dialog leaves the clipboard alone, the comparison shows "stale" instead
  // of passing on leftovers of an earlier run.
  QApplication::clipboard()->setText(QStringLiteral("stale"));
  CopyDialog dialog(nullptr, found, view, current);
  dialog.choice(choice)->setChecked(true);
  bool seen = false;
  // Set up before OK is pressed, because the limit question is modal and holds up the click until
  // something answers it.
  OnNextModal([answer, question](QWidget* box) {
    ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
    if (question != nullptr) *question = label->text();
    // Buttons are found by their command number as object name. With answer 0 the handler still
    // presses OK, so that an unexpected question is closed and then reported through seen.
    ZELMAR_CHILD(button, QPushButton, box, QString::number(answer == 0 ? kCmdOk : answer));
    button->click();
  }, &seen, answer == 0 ? 0 : 5000);
  // Failures in this function come back as texts in angle brackets, which match no expected text
  // and so show up in the caller's comparison.
  QPushButton* ok = zelmar::testing::NamedChild<QPushButton>(&dialog, QStringLiteral("1"), __FILE__, __LINE__);
  if (ok == nullptr) return QStringLiteral("<no OK button>");
  ok->click();
  // Lets events still queued after the click run before seen and the dialog's result are read.
  QCoreApplication::processEvents();
  // Fails both ways: a question that came though answer is 0, and one that did not come though an
  // answer was given.
  if (seen != (answer != 0)) {
    qWarning("limit question %s", seen ? "asked unexpectedly" : "not asked");
    return QStringLiteral("<question>");
  }
  // Holds for a cancelled question too: Cancel there still closes the copy dialog as accepted,
  // with an empty clipboard text.
  if (dialog.result() != QDialog::Accepted) return QStringLiteral("<not closed>");
  return QApplication::clipboard()->text();
}

}  // namespace

class CopyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelmar::testing::UseProgramFonts();
    // One view serves the whole class. The tests that use it set their own selection first, so
    // they do not depend on the order of the slots.
    view_ = new HilitedEdit();
    view_->resize(1600, 300);
    // The first line has 20 characters, at offsets 0 to 19; CR and LF take 20 and 21, and the
    // second line starts at 22.
    view_->SetChapterText(QStringLiteral("Первая строка текста\r\nВторая строка"), {});
    view_->show();
  }
  void cleanupTestCase() { delete view_; }

  void eachChoiceCopiesItsText() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    BitVector found(TotalVerses());
    const TVerse john = VerseOf(53, 3, 16);
    const TVerse lettered = VerseOf(13, 36, 23, kLetterA);
    const TVerse prologue = VerseOf(26, 0, 2);
    // Added out of Bible order on purpose of the check below: the bit vector keeps verses by
    // index, so the references come out as 2 Пар, Сир, Ин.
    for (const TVerse& verse : {john, lettered, prologue}) QVERIFY(found.AddVerse(verse) >= 0);
    // Offset 2 skips "Пе"; offset 30 is 8 characters into the second line, which ends the
    // selection after "Вторая с".
    view_->SetSelection(2, 30);  // offsets count the CR LF as two

    // The last reference gets a line end too. The verse in chapter 0 is written without a chapter
    // number, as "Сир 2".
    QCOMPARE(CopyWith(found, view_, john, kCtlCopyReferences, 0),
             QStringLiteral("2 Пар 36 23а") + kEol + QStringLiteral("Сир 2") + kEol + QStringLiteral("Ин 3 16") + kEol);

    BitVector one(TotalVerses());
    one.AddVerse(john);
    // A line is the reference, a tab, the verse text with a blank on both sides, and the line end.
    QCOMPARE(CopyWith(one, view_, john, kCtlCopyVersesWithText, 0),
             QStringLiteral("Ин 3 16\t ") + kJohn316 + QStringLiteral(" ") + kEol);

    QCOMPARE(CopyWith(found, view_, john, kCtlCopySelection, 0),
             QStringLiteral("рвая строка текста") + kEol + QStringLiteral("Вторая с") + kEol);
    // Here the chapter in brackets takes the place of the final line end. It comes from the
    // current verse, not from the found list.
    QCOMPARE(CopyWith(found, view_, john, kCtlCopySelectionWithChapter, 0),
             QStringLiteral("рвая строка текста") + kEol + QStringLiteral("Вторая с (От Иоанна 3)"));
    // For chapter 0 the brackets hold the book's name alone.
    QCOMPARE(CopyWith(found, view_, prologue, kCtlCopySelectionWithChapter, 0),
             QStringLiteral("рвая строка текста") + kEol + QStringLiteral("Вторая с (Иисус, сын Сирахов)"));
  }

  // The references of up to 1000 verses and the texts of up to 100 copy without a
  // question; one more asks first, copies the first ones on OK and nothing on
  // Cancel (the clipboard is emptied all the same).
  void limitsAtTheirBoundaries_data() {
    // An answer of 0 means that no question may come, and lines of 0 means that the clipboard must
    // end up empty.
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("verses");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("question");
    const QString refs = QStringLiteral("Копируются только первые 1000 стихов");
    const QString texts = QStringLiteral("Копируются только первые 100 стихов");
    QTest::newRow("1000 references") << int(kCtlCopyReferences) << 1000 << 0 << 1000 << QString();
    QTest::newRow("1001 references, OK") << int(kCtlCopyReferences) << 1001 << int(kCmdOk) << 1000 << refs;
    QTest::newRow("1001 references, Cancel") << int(kCtlCopyReferences) << 1001 << int(kCmdCancel) << 0 << refs;
    QTest::newRow("100 with text") << int(kCtlCopyVersesWithText) << 100 << 0 << 100 << QString();
    QTest::newRow("101 with text, OK") << int(kCtlCopyVersesWithText) << 101 << int(kCmdOk) << 100 << texts;
    QTest::newRow("101 with text, Cancel") << int(kCtlCopyVersesWithText) << 101 << int(kCmdCancel) << 0 << texts;
  }
  void limitsAtTheirBoundaries() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QFETCH(int, choice);
    QFETCH(int, verses);
    QFETCH(int, answer);
    QFETCH(int, lines);
    QFETCH(QString, question);
    // Every third verse from Genesis 1:1 on.
    BitVector found(TotalVerses());
    // Spread indices tell the found verses from a plain run of verses: 1001 of them reach index
    // 3000.
    for (int i = 0; i < verses; ++i) found.Set(3 * i);
    QCOMPARE(found.Count(), verses);
    QString asked;
    // Without a view there is no selection; the two choices tested here need only the list.
    const QString text = CopyWith(found, nullptr, TVerse(), choice, answer, &asked);
    QCOMPARE(asked, question);
    if (lines == 0) {
      QCOMPARE(text, QString());
      return;
    }
    QVERIFY(text.endsWith(kEol));
    if (kEol == QLatin1String("\n")) QVERIFY(!text.contains(QLatin1Char('\r')));
    // The final line end is cut off first, since split would otherwise add an empty row and count
    // 1001 for 1000 lines.
    const QStringList rows = text.chopped(kEol.size()).split(kEol);
    QCOMPARE(rows.size(), lines);
    TVerse last;
    // The last line must be the last verse within the limit: for 1000 lines that is index 2997, so
    // with 1001 found verses index 3000 is the one left out.
    last.Set(3 * (lines - 1));
    const QString lastReference = FromWindows(last.ShortName());
    if (choice == kCtlCopyReferences) {
      QCOMPARE(rows.last(), lastReference);
    } else {
      QVERIFY2(rows.last().startsWith(lastReference + QStringLiteral("\t ")), qPrintable(rows.last()));
      // Only a tab is added here, as Text() brings its own leading blank. It is in the DOS code
      // page, while ShortName is in the Windows one, hence the two conversions.
      QCOMPARE(rows.last(), lastReference + QLatin1Char('\t') + FromDos(last.Text()));
    }
  }

  void offeredChoicesFollowTheListAndTheSelection() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    BitVector empty(TotalVerses());
    BitVector found(TotalVerses());
    found.Set(10);
    struct Case {
      const BitVector* list;
      bool selection;
      QList<bool> enabled;
      int checked;  // 0: none
    };
    // The first two flags follow the list and the last two the selection. With both present the
    // references are checked, so the list goes before the selection.
    const Case cases[] = {
        {&empty, true, {false, false, true, true}, kCtlCopySelection},
        {&found, false, {true, true, false, false}, kCtlCopyReferences},
        {&found, true, {true, true, true, true}, kCtlCopyReferences},
        {&empty, false, {false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
      // Equal offsets make an empty selection. It is set before the dialog is built, because the
      // choices are read without running the dialog.
      if (c.selection) view_->SetSelection(0, 5); else view_->SetSelection(3, 3);
      CopyDialog dialog(nullptr, *c.list, view_, TVerse());
      QList<bool> enabled;
      int checked = 0;
      // Relies on the four choice numbers being consecutive and in the order of the enabled flags.
      for (int id = kCtlCopyReferences; id <= kCtlCopySelectionWithChapter; ++id) {
        enabled << dialog.choice(id)->isEnabled();
        if (dialog.choice(id)->isChecked()) checked = id;
      }
      QCOMPARE(enabled, c.enabled);
      QCOMPARE(checked, c.checked);
    }
    // Nothing to copy: OK still replaces the clipboard, with an empty text.
    view_->SetSelection(3, 3);
    QApplication::clipboard()->setText(QStringLiteral("stale"));
    CopyDialog dialog(nullptr, empty, view_, TVerse());
    ZELMAR_CHILD(button, QPushButton, &dialog, QStringLiteral("1"));
    button->click();
    QCOMPARE(QApplication::clipboard()->text(), QString());
  }

 private:
  HilitedEdit* view_ = nullptr;
};

QTEST_MAIN(CopyTest)
#include "copy_test.moc"
