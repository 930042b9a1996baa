// The choose-verse dialog on the real text: its lists, the preview, OK and Cancel,
// a lettered verse, the chapter 0 of Сирах and a book the database lacks.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "engine/text/bible.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/message.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

namespace {

constexpr int kChronicles2 = 13;
constexpr int kSirach = 26;

// The verse shown as number and letter in chapter `number` of book.
TVerse VerseOf(int book, int chapterNumber, int number, const char* letterUtf8 = nullptr) {
  TBook b;
  b.Set(book);
  TChapter chapter;
  b.Child(chapter, chapterNumber - BookTable()[book].numberingBase);
  const std::string letter = letterUtf8 != nullptr ? Win1251(letterUtf8) : std::string();
  TVerse verse;
  chapter.Child(verse, chapter.VersePosition(number, letter.empty() ? 0 : static_cast<unsigned char>(letter[0])));
  return verse;
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

}  // namespace

class ChooseVerseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelmar::testing::UseProgramFonts(); }

  // Opened on 2 Пар 36:23а the lists show that verse, the letter as an entry of its
  // own, and OK without changes writes back the same verse.
  void letteredVerseRoundTrips() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    TVerse verse = VerseOf(kChronicles2, 36, 23, "а");
    QVERIFY(verse.IsValid());
    const TVerse start = verse;
    ChooseVerseDialog dialog(nullptr, InterfaceCaptions[kCaptionJumpToVerse], &verse);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Перейти к стиху"));
    QCOMPARE(dialog.bookList()->currentText(), QStringLiteral("2 Паралипоменон"));
    QCOMPARE(dialog.chapterList()->currentText(), QStringLiteral("36"));
    QCOMPARE(dialog.verseList()->currentText(), QStringLiteral("23а"));
    const QStringList verses = Items(dialog.verseList());
    const int at23 = static_cast<int>(verses.indexOf(QStringLiteral("23")));
    QVERIFY(at23 >= 0);
    QCOMPARE(verses.mid(at23, 4), (QStringList{"23", "23а", "23б", "23в"}));
    QCOMPARE(verses.last(), QStringLiteral("23п"));
    QVERIFY2(dialog.preview()->text().startsWith(QStringLiteral("Господи Вседержителю, Боже отцов наших")),
             qPrintable(dialog.preview()->text()));
    ZELMAR_CHILD(button, QPushButton, &dialog, QStringLiteral("1"));
    button->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(verse.verseNumber, start.verseNumber);
    QCOMPARE(int(verse.letter), int(start.letter));
  }

  // Сирах numbers its chapters from 0; every other book from 1. Choosing a book
  // resets the lists to its first chapter and verse and shows that verse.
  void chosenBookStartsAtItsFirstVerse_data() {
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("firstChapter");
    QTest::addColumn<QString>("opening");
    QTest::newRow("Сирах") << kSirach << "0" << "Многое и великое дано нам через закон";
    QTest::newRow("Бытие") << 0 << "1" << "В начале сотворил Бог небо и землю.";
    QTest::newRow("От Иоанна") << 53 << "1" << "В начале было Слово";
  }
  void chosenBookStartsAtItsFirstVerse() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QFETCH(int, book);
    QFETCH(QString, firstChapter);
    QFETCH(QString, opening);
    TVerse verse = VerseOf(kChronicles2, 36, 23);
    const TVerse start = verse;
    ChooseVerseDialog dialog(nullptr, InterfaceCaptions[kCaptionInsertVerse], &verse);
    dialog.chapterList()->setCurrentIndex(2);
    dialog.bookList()->setCurrentIndex(book);
    QCOMPARE(dialog.chapterList()->currentIndex(), 0);
    QCOMPARE(dialog.chapterList()->itemText(0), firstChapter);
    QCOMPARE(dialog.chapterList()->count(), int(BookTable()[book].chapters));
    QCOMPARE(dialog.verseList()->currentIndex(), 0);
    QVERIFY2(dialog.preview()->text().startsWith(opening), qPrintable(dialog.preview()->text()));
    // Another chapter starts at its first verse too.
    dialog.verseList()->setCurrentIndex(3);
    dialog.chapterList()->setCurrentIndex(1);
    QCOMPARE(dialog.verseList()->currentIndex(), 0);
    QCOMPARE(dialog.verseList()->currentText(), QStringLiteral("1"));

    ZELMAR_CHILD(button, QPushButton, &dialog, QStringLiteral("2"));
    button->click();
    QCOMPARE(verse.verseNumber, start.verseNumber);  // Cancel leaves the caller's verse
  }

  void okWritesTheChosenVerse() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    TVerse verse = VerseOf(0, 1, 1);
    ChooseVerseDialog dialog(nullptr, InterfaceCaptions[kCaptionInsertVerseIntoTopic], &verse);
    dialog.bookList()->setCurrentIndex(kSirach);
    dialog.verseList()->setCurrentIndex(1);
    QVERIFY(dialog.preview()->text().startsWith(QStringLiteral("Прибыв в Египет")));
    ZELMAR_CHILD(button, QPushButton, &dialog, QStringLiteral("1"));
    button->click();
    QCOMPARE(verse.chapter.book.bookIndex, qint16(kSirach));
    QCOMPARE(verse.chapter.chapterNumber, qint16(0));
    QCOMPARE(verse.numberInChapter, qint16(2));
    QCOMPARE(FromWindows(verse.ShortName()), QStringLiteral("Сир 2"));
  }

  // A book that the database lacks disables both number lists; OK then says so and
  // the dialog stays open for another choice.
  void missingBookIsReportedAndTheDialogStaysOpen() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    TVerse verse = VerseOf(0, 1, 1);
    const BookEntry kept = BookTable()[5];
    DefaultTextStore().books_for_testing()[5].chapters = 0;
    ChooseVerseDialog dialog(nullptr, InterfaceCaptions[kCaptionJumpToVerse], &verse);
    dialog.bookList()->setCurrentIndex(5);
    const bool chaptersEnabled = dialog.chapterList()->isEnabled();
    const bool versesEnabled = dialog.verseList()->isEnabled();
    const int chapterCount = dialog.chapterList()->count();
    QString message;
    bool seen = false;
    OnNextModal([&message](QWidget* box) {
      ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
      message = label->text();
      ZELMAR_CHILD(button, QPushButton, box, QStringLiteral("1"));
      button->click();
    }, &seen);
    dialog.open();
    ZELMAR_CHILD(button, QPushButton, &dialog, QStringLiteral("1"));
    button->click();
    DefaultTextStore().books_for_testing()[5] = kept;
    QVERIFY(!chaptersEnabled);
    QVERIFY(!versesEnabled);
    QCOMPARE(chapterCount, 0);
    QVERIFY(seen);
    QCOMPARE(message, QStringLiteral("Книга не доступна."));
    QVERIFY(dialog.isVisible());
    QCOMPARE(verse.verseNumber, 0);
    dialog.reject();
  }

  // The list fillers, as the tool bar uses them too.
  void fillersDisableEmptyLists() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QComboBox chapters, verses;
    TBook none;
    none.Set(-1);
    FillChapterCombo(none, &chapters, &verses);
    QVERIFY(!chapters.isEnabled());
    QVERIFY(!verses.isEnabled());
    TBook sirach;
    sirach.Set(kSirach);
    FillChapterCombo(sirach, &chapters, &verses);
    QVERIFY(chapters.isEnabled());
    QCOMPARE(chapters.itemText(0), QStringLiteral("0"));
    QCOMPARE(chapters.itemText(1), QStringLiteral("1"));
    QCOMPARE(chapters.currentIndex(), -1);  // the callers select
    TChapter noChapter;
    FillVerseCombo(noChapter, &verses);
    QVERIFY(!verses.isEnabled());
    QCOMPARE(verses.count(), 0);
  }
};

QTEST_MAIN(ChooseVerseTest)
#include "choose_verse_test.moc"
