// The dictionary dialog over the real dictionary of the text: typing positions the
// list, Latin keys type Cyrillic, a click takes the head word, OK inserts it in
// capitals at the query field's caret (and the word then searches as an exact form),
// and the dialog reopens as it was left.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/dialogs/zedit.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

using namespace zelmar;

namespace {

// Types text (Unicode, any letters) into widget as characters of keys that carry
// no Latin letter.
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QString Line(int n) { return FromWindows(DictionaryLine(n).value_or(std::string())); }
QString HeadWord(int n) { return Line(n).section(QLatin1Char(' '), 0, 0); }

void Click(QWidget* dialog, int id) {
  ZELMAR_CHILD(button, QPushButton, dialog, QString::number(id));
  button->click();
}

}  // namespace

class DictionaryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelmar::testing::UseProgramFonts(); }
  void init() { RememberedDictionary() = DictionaryMemory(); }

  void typingPositionsTheList() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QVERIFY(DictionaryLineCount() > 1000);
    QLineEdit query;
    DictionaryDlg dialog(nullptr, &query, nullptr);
    QCOMPARE(dialog.list()->SelectedData(), 0);
    TypeText(dialog.edit(), QStringLiteral("бл"));
    const int n = dialog.list()->SelectedData();
    QVERIFY2(HeadWord(n).startsWith(QStringLiteral("бл")), qPrintable(Line(n)));
    QVERIFY2(!HeadWord(n - 1).startsWith(QStringLiteral("бл")), qPrintable(Line(n - 1)));
    QVERIFY(HeadWord(n - 1) < HeadWord(n));
    QCOMPARE(RememberedDictionary().text, QStringLiteral("бл"));

    dialog.edit()->clear();
    TypeText(dialog.edit(), QStringLiteral("яяяяя"));
    QCOMPARE(dialog.list()->SelectedData(), DictionaryLineCount() - 1);
  }

  // The keys that carry Б and Л on a Latin layout (',' and 'k'), with Shift for
  // capitals, in the edit field and in the list.
  void latinKeysTypeCyrillicLetters() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query;
    DictionaryDlg dialog(nullptr, &query, nullptr);
    dialog.show();
    QTest::keyClicks(dialog.edit(), QStringLiteral(",k"));
    QCOMPARE(dialog.edit()->text(), QStringLiteral("бл"));
    dialog.edit()->clear();
    QTest::keyClicks(dialog.edit(), QStringLiteral("<K;"));
    QCOMPARE(dialog.edit()->text(), QStringLiteral("БЛж"));
    QTest::keyClick(dialog.edit(), Qt::Key_1);
    QCOMPARE(dialog.edit()->text(), QStringLiteral("БЛж1"));

    dialog.edit()->selectAll();
    dialog.list()->setFocus();
    QTest::keyClick(dialog.list(), ',');
    QTest::keyClick(dialog.list(), 'K', Qt::ShiftModifier);
    QCOMPARE(dialog.edit()->text(), QStringLiteral("бЛ"));
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.edit()));
  }

  // A click on a line puts its head word alone into the field, selected whole.
  void clickTakesTheHeadWordSelected() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query;
    DictionaryDlg dialog(nullptr, &query, nullptr);
    int withNote = -1;
    for (int n = 0; n < DictionaryLineCount() && withNote < 0; ++n) {
      if (Line(n).contains(QLatin1Char(' '))) withNote = n;
    }
    for (const int n : {1234, withNote}) {
      if (n < 0) continue;
      dialog.list()->setCurrentIndex(dialog.list()->model()->index(n, 0));
      QCOMPARE(dialog.list()->SelectedData(), n);
      QCOMPARE(dialog.edit()->text(), HeadWord(n));
      QCOMPARE(dialog.edit()->selectedText(), HeadWord(n));
    }
  }

  // The same with the mouse: a click on a row takes that row's word, also when
  // another row was selected before.
  void aMouseClickTakesTheClickedWord() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query;
    DictionaryDlg dialog(nullptr, &query, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TypeText(dialog.edit(), QStringLiteral("мир"));
    const int typed = dialog.list()->SelectedData();
    for (const int row : {typed + 2, typed + 5, typed + 1}) {
      const QModelIndex index = dialog.list()->model()->index(row, 0);
      dialog.list()->scrollTo(index);
      QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                        dialog.list()->visualRect(index).center());
      QCOMPARE(dialog.list()->SelectedData(), row);
      QCOMPARE(dialog.edit()->text(), HeadWord(row));
    }
  }

  // OK inserts the head word in capitals and a space at the caret; a second use
  // goes after the first word. The capitals then search the exact form only.
  void okInsertsTheWordAtTheCaretAndItSearchesAsAnExactForm() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query(QStringLiteral("тьма"));
    query.setCursorPosition(0);
    QuerySelection saved{9, 9};
    {
      DictionaryDlg dialog(nullptr, &query, &saved);
      TypeText(dialog.edit(), QStringLiteral("свет"));
      QCOMPARE(HeadWord(dialog.list()->SelectedData()), QStringLiteral("свет"));
      Click(&dialog, kCmdOk);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(query.text(), QStringLiteral("СВЕТ тьма"));
    QCOMPARE(saved.start, 5);
    QCOMPARE(saved.end, 5);
    {
      DictionaryDlg dialog(nullptr, &query, &saved);
      dialog.edit()->clear();
      TypeText(dialog.edit(), QStringLiteral("тьмы"));
      emit dialog.list()->itemDoubleClicked(kCtlDictionaryList);
    }
    QCOMPARE(query.text(), QStringLiteral("СВЕТ ТЬМЫ тьма"));
    QCOMPARE(saved.start, 10);

    BuildBookLimit(AllBooks());
    BitVector exact(TotalVerses()), forms(TotalVerses());
    Hits exactHits, formHits;
    DatabaseQueryIndex index;
    QVERIFY(SearchWith(index, query.text().left(5).toStdString(), exact, exactHits, kModeReplace).ok());
    QVERIFY(SearchWith(index, "свет", forms, formHits, kModeReplace).ok());
    QVERIFY(exact.Count() > 0);
    QVERIFY2(exact.Count() < forms.Count(), qPrintable(QStringLiteral("%1 %2").arg(exact.Count()).arg(forms.Count())));
    const QRegularExpression word(QStringLiteral("(^|[^а-я])свет([^а-я]|$)"));
    for (int v = exact.FirstSet(); v >= 0; v = exact.NextSet(v)) {
      TVerse verse;
      verse.Set(v);
      const QString text = FromDos(verse.Text()).toLower();
      QVERIFY2(word.match(text).hasMatch(), qPrintable(FromWindows(verse.ShortName()) + text));
    }
  }

  // The text, the selected line and the scroll position come back at the next
  // opening, after Cancel too.
  void reopensAsItWasLeft() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query;
    int line = 0, scroll = 0;
    {
      DictionaryDlg dialog(nullptr, &query, nullptr);
      dialog.show();
      TypeText(dialog.edit(), QStringLiteral("мир"));
      line = dialog.list()->SelectedData() + 3;
      dialog.list()->setCurrentIndex(dialog.list()->model()->index(line, 0));
      QTRY_VERIFY(dialog.list()->verticalScrollBar()->maximum() > 100);
      scroll = dialog.list()->ScrollPosition() + 2;
      dialog.list()->RestoreScrollPosition(scroll);
      Click(&dialog, kCmdCancel);
    }
    QCOMPARE(RememberedDictionary().line, line);
    DictionaryDlg dialog(nullptr, &query, nullptr);
    dialog.show();
    QCOMPARE(dialog.edit()->text(), HeadWord(line));
    QCOMPARE(dialog.list()->SelectedData(), line);
    QTRY_COMPARE(dialog.list()->ScrollPosition(), scroll);
    QCOMPARE(query.text(), QString());  // Cancel inserts nothing
  }

  void linesWithEntriesAreBold() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QLineEdit query;
    DictionaryDlg dialog(nullptr, &query, nullptr);
    int checked[2] = {0, 0};
    for (int n = 0; n < std::min(DictionaryLineCount(), 3000); ++n) {
      const QFont font = dialog.list()->model()->index(n, 0).data(Qt::FontRole).value<QFont>();
      const bool bold = font.bold();
      QCOMPARE(bold, DictionaryLineHasEntries(n));
      ++checked[bold ? 1 : 0];
    }
    QVERIFY(checked[1] > 0);
  }
};

QTEST_MAIN(DictionaryTest)
#include "dictionary_test.moc"
