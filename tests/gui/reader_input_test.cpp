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
#include "engine/text/chapter_prep.h"
#include "engine/text/reference.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/gui_support.h"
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

int FoundCount(const QString& query) {
  BitVector verses(totalVerses);
  Hits hits;
  std::unique_ptr<tRequest> request = MakeSearchRequest(ToWindows(query));
  return SearchWith(*request, verses, hits, '=').ok() ? verses.Count() : -1;
}

QString Reference(const TVerse& verse) { return FromWindows(ReferenceText(verse)); }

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
      .arg(Reference(top), p.frame->bookBox()->currentText(), p.frame->chapterBox()->currentText(),
           p.frame->verseBox()->currentText(), p.frame->StatusField(3));
}

QString Expected(const TVerse& verse) {
  TBook book;
  book.Set(verse.chapter.book.bookIndex);
  const QString label = QString::number(verse.numberInChapter) +
                        (verse.letter != 0 ? FromWindows(std::string(1, char(verse.letter))) : QString());
  return QStringLiteral("%1 | %2 %3:%4 | %5")
      .arg(Reference(verse), FromWindows(book.FullName()), QString::number(verse.chapter.chapterNumber), label,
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
    // Not references: a query as before.
    QCOMPARE(p.Search(QStringLiteral("Иов")), QString());
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("Иов")));
    QCOMPARE(p.Search(QStringLiteral("свет тьма")), QString());
    QCOMPARE(p.dialog->foundList().Count(), FoundCount(QStringLiteral("свет тьма")));
  }
};

QTEST_MAIN(ReaderInputTest)
#include "reader_input_test.moc"
