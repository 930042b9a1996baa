// Book selection: the group commands, the books dialog's boxes and buttons, and what
// the status bar and the "Книги" menu show for the chosen set.
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include "engine/search/search.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/book_commands.h"
#include "ui/dialogs/books_dialog.h"
#include "ui/shell/book_group_texts.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/frame_window.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

namespace {

BookSet Books(int first, int last) {
  BookSet set{};
  for (int b = first; b <= last; ++b) set[static_cast<size_t>(b)] = 1;
  return set;
}

// The book commands whose menu items are checked.
QList<int> CheckedBookCommands(const ZelmarFrameWindow& frame) {
  QList<int> checked;
  for (int command = kFirstBookCommand; command <= kLastBookCommand; ++command) {
    if (frame.IsChecked(command)) checked << command;
  }
  return checked;
}

void Click(QWidget* dialog, int id) {
  ZELMAR_CHILD(button, QPushButton, dialog, QString::number(id));
  button->click();
}

}  // namespace

Q_DECLARE_METATYPE(zelmar::BookSet)

class BooksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelmar::testing::UseProgramFonts();
    frame_ = new ZelmarFrameWindow(nullptr);
    frame_->Setup(true);
  }
  void cleanupTestCase() { delete frame_; }

  // What each kind of set shows: the label in status field 1 and the one checked
  // book command (342 for a set that is no group; 354, which no menu carries, for
  // the canonical books).
  void labelAndMenuMarkOfASet_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<BookSet>("set");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("checked");
    QTest::newRow("all books") << 341 << Books(0, 76) << "Все книги" << 341;
    QTest::newRow("old testament") << 343 << Books(0, 49) << "Ветхий завет" << 343;
    QTest::newRow("new testament") << 344 << Books(50, 76) << "Новый завет" << 344;
    QTest::newRow("historical") << 346 << Books(5, 16) << "Исторические книги ВЗ" << 346;
    QTest::newRow("gospels") << 350 << Books(50, 53) << "Евангелия" << 350;
    QTest::newRow("epistles") << 351 << Books(55, 75) << "Послания" << 351;
    QTest::newRow("catholic") << 352 << Books(55, 61) << "Соборные Послания" << 352;
    QTest::newRow("paul") << 353 << Books(62, 75) << "Послания Павла" << 353;
    QTest::newRow("one book") << 0 << Books(54, 54) << "Выбранные книги" << 342;
    QTest::newRow("no book") << 0 << BookSet{} << "Книги не заданы" << 342;
  }
  void labelAndMenuMarkOfASet() {
    QFETCH(int, command);
    QFETCH(BookSet, set);
    QFETCH(QString, label);
    QFETCH(int, checked);
    BookSet books = Books(0, 76);
    if (command != 0) {
      books = Books(3, 3);
      QVERIFY(ApplyBookCommand(command, books, nullptr));
      QCOMPARE(books, set);
    } else {
      books = set;
    }
    RefreshBookSet(books, frame_);
    QCOMPARE(frame_->StatusField(1), label);
    QCOMPARE(CheckedBookCommands(*frame_), QList<int>{checked});
  }

  // The menu item "Выбранные книги..." carries the check mark of a set that is no
  // group; its tool bar button stays a plain button that opens the dialog.
  void chosenBooksButtonIsNoToggle() {
    BookSet books = Books(54, 54);
    RefreshBookSet(books, frame_);
    QVERIFY(frame_->IsChecked(kCmdChosenBooks));
    ZELMAR_CHILD(button, QToolButton, frame_->toolBar(), QStringLiteral("button%1").arg(kCmdChosenBooks));
    QVERIFY(!button->isCheckable());
    QVERIFY(!button->isChecked());
    QVERIFY(button->isEnabled());
    QSignalSpy executed(&frame_->commands(), &CommandSet::executed);
    button->click();
    QCOMPARE(executed.count(), 1);
    QCOMPARE(executed.at(0).at(0).toInt(), int(kCmdChosenBooks));
    QVERIFY(frame_->IsChecked(kCmdChosenBooks));
    frame_->commands().Action(kCmdChosenBooks)->setEnabled(false);
    QVERIFY(!button->isEnabled());
    frame_->commands().UpdateEnabling();
    QVERIFY(button->isEnabled());
  }

  // Бытие to Второзаконие checked by hand are the Pentateuch, as if its menu
  // command had been used.
  void handMadeSelectionIsRecognisedAsAGroup() {
    BookSet books = Books(0, 76);
    BooksDlg dialog(nullptr, &books);
    Click(&dialog, 229);  // "Исключить все"
    for (int b = 0; b <= 4; ++b) dialog.box(b)->click();
    Click(&dialog, kCmdOk);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(books, Books(0, 4));
    QCOMPARE(RefreshBookSet(books, frame_), 4);
    QCOMPARE(frame_->StatusField(1), QStringLiteral("Пятикнижие"));
    QCOMPARE(CheckedBookCommands(*frame_), QList<int>{345});
  }

  void canonicalBooksLeaveEveryMenuItemUnchecked() {
    BookSet books = Books(0, 76);
    BooksDlg dialog(nullptr, &books);
    Click(&dialog, 241);
    Click(&dialog, kCmdOk);
    QCOMPARE(books, BookGroupTable[13].books);
    QCOMPARE(books[16] + books[17] + books[26] + books[49], 0);
    RefreshBookSet(books, frame_);
    QCOMPARE(frame_->StatusField(1), QStringLiteral("Канонические"));
    for (int command = kFirstBookCommand; command <= kCmdPaulEpistles; ++command) {
      QVERIFY2(!frame_->IsChecked(command), qPrintable(QString::number(command)));
    }
  }

  // The buttons replace the whole selection; inverting twice restores it.
  void groupButtonsReplaceAndInvertRestores() {
    BookSet books = Books(0, 76);
    BooksDlg dialog(nullptr, &books);
    Click(&dialog, 231);  // "Новый завет"
    QCOMPARE(dialog.Checked(), Books(50, 76));
    Click(&dialog, 232);  // "Пятикнижие"
    QCOMPARE(dialog.Checked(), Books(0, 4));
    dialog.box(40)->click();
    const BookSet before = dialog.Checked();
    Click(&dialog, kInvertBooksButton);
    BookSet inverted = before;
    for (auto& flag : inverted) flag = flag == 1 ? 0 : 1;
    QCOMPARE(dialog.Checked(), inverted);
    Click(&dialog, kInvertBooksButton);
    QCOMPARE(dialog.Checked(), before);
    QCOMPARE(books, Books(0, 76));  // nothing reaches the set before OK
  }

  void cancelLeavesTheSetAndItsLabel() {
    BookSet books = Books(50, 53);
    RefreshBookSet(books, frame_);
    bool seen = false;
    OnNextModal([](QWidget* dialog) {
      Click(dialog, 229);
      Click(dialog, 237);
      Click(dialog, 245);
      Click(dialog, kCmdCancel);
    }, &seen);
    QVERIFY(ApplyBookCommand(kCmdChosenBooks, books, frame_));
    QVERIFY(seen);
    QCOMPARE(books, Books(50, 53));
    RefreshBookSet(books, frame_);
    QCOMPARE(frame_->StatusField(1), QStringLiteral("Евангелия"));
  }

  // The boxes show the book names and the caption follows the menu language.
  void boxesNamesAndCaption() {
    BookSet books = Books(26, 26);
    SetInterfaceCaptions(false);
    {
      BooksDlg dialog(nullptr, &books);
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Books"));
      QCOMPARE(dialog.box(0)->text(), QStringLiteral("Бытие"));
      QCOMPARE(dialog.box(76)->text(), QStringLiteral("Откровение"));
      QCOMPARE(dialog.Checked(), Books(26, 26));
      ZELMAR_CHILD(check, QCheckBox, &dialog, QStringLiteral("276"));
      QCOMPARE(check->text(), dialog.box(26)->text());
    }
    SetInterfaceCaptions(true);
    BooksDlg dialog(nullptr, &books);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Книги"));
  }

  // A book list may name a group by any text the program shows for it, except the
  // item that opens the dialog: the menu items (without "..."), the buttons, the labels.
  void everyShownGroupNameIsABookListName() {
    for (int k = 0; k < kBookGroupCount; ++k) {
      const BookGroupTexts& texts = BookGroupTextTable[static_cast<size_t>(k)];
      std::vector<std::string> names = {Win1251(texts.button), BookSetLabels[static_cast<size_t>(k)]};
      if (texts.menuRussian != nullptr && k != 1) {
        names.push_back(Win1251(texts.menuRussian));
        names.push_back(Win1251(texts.menuEnglish));
      }
      for (const std::string& name : names) {
        QVERIFY2(FindBookGroup(name) == k, qPrintable(QStringLiteral("%1: %2").arg(k).arg(FromWindows(name))));
      }
    }
    QCOMPARE(FindBookGroup(Win1251("Выбранные книги")), -1);
    QCOMPARE(FindBookGroup(Win1251("Selected books")), -1);
  }

  void otherCommandsAreNotBookCommands() {
    BookSet books = Books(0, 76);
    QVERIFY(!ApplyBookCommand(340, books, nullptr));
    QVERIFY(!ApplyBookCommand(355, books, nullptr));
    QCOMPARE(books, Books(0, 76));
  }

 private:
  ZelmarFrameWindow* frame_ = nullptr;
};

QTEST_MAIN(BooksTest)
#include "books_test.moc"
