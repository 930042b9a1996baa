// The main dialog's commands into the dialogs: a search limited by a book command,
// and the recent topics run from the menu while the catalogue's indices move.
#include <QTemporaryDir>
#include <QTest>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/dialog_test_support.h"
#include "ui/dialogs/books_dialog.h"
#include "ui/dialogs/dialog_commands.h"
#include "ui/dialogs/recent_topics.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

using namespace zelmar;

namespace {

// Goes through the set bits in ascending order and lists each book once, at its first verse. An
// empty vector gives an empty list.
QList<int> BooksOf(const BitVector& verses) {
  QList<int> books;
  for (int v = verses.FirstSet(); v >= 0; v = verses.NextSet(v)) {
    TVerse verse;
    verse.Set(v);
    if (!books.contains(verse.chapter.book.bookIndex)) books << verse.chapter.book.bookIndex;
  }
  return books;
}

// The names alone matter to the callers, which count on the catalogue's alphabetical order for the
// indices; the one verse is just content.
int AddTopic(TopicsCatalog& catalog, const char* name) {
  Topic topic(totalVerses);
  topic.SetName(Win1251(name));
  topic.Set(1);
  return catalog.CreateTopic(topic);
}

}  // namespace

class DialogCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelmar::testing::UseProgramFonts(); }

  void searchLimitedToTheGospelsFindsOnlyGospelVerses() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    BookSet books = AllBooks();
    int changes = 0;
    DialogContext context;
    context.bookSet = &books;
    // Stands in for the main dialog's reaction. The search below is given no book set, so the
    // limit reaches it through RefreshBookSet.
    context.bookSetChanged = [&books, &changes] {
      ++changes;
      RefreshBookSet(books, nullptr);
    };
    // A failed search comes back as a vector of no verses, which the checks on the book lists then
    // turn into a test failure.
    const auto search = [] {
      BitVector found(totalVerses);
      Hits hits;
      std::unique_ptr<tRequest> request = MakeSearchRequest(Win1251("свет"));
      const SearchError error = SearchWith(*request, found, hits, kModeReplace);
      return error.ok() ? found : BitVector(0);
    };
    // The unlimited search comes first, to show that the word occurs well outside the Gospels and
    // that the command is what narrows the result.
    QVERIFY(RunDialogCommand(kCmdAllBooks, context));
    const QList<int> everywhere = BooksOf(search());
    QVERIFY(everywhere.size() > 10);
    QVERIFY(RunDialogCommand(kCmdGospels, context));
    // One call for each command, including the first, which chose all books when all were already
    // chosen.
    QCOMPARE(changes, 2);
    const QList<int> inGospels = BooksOf(search());
    // Without this check an empty result would pass the loop below untested.
    QVERIFY(!inGospels.isEmpty());
    for (const int book : inGospels) QVERIFY2(book >= 50 && book <= 53, qPrintable(QString::number(book)));
    // Lifts the limit again, so that it does not carry over to later searches in this process.
    RunDialogCommand(kCmdAllBooks, context);
  }

  void recentTopicsKeepTheirTopicsAsIndicesMove() {
    QTemporaryDir folder;
    TopicsCatalog catalog(folder.filePath(QStringLiteral("DATA")).toStdString());
    AddTopic(catalog, "Вера");
    AddTopic(catalog, "Надежда");
    RecentTopics recent;
    // A new name goes in front, so adding index 1 (Надежда) and then 0 (Вера) gives Вера, Надежда.
    QVERIFY(recent.Add(catalog.TopicName(1)));
    QVERIFY(recent.Add(catalog.TopicName(0)));
    QVERIFY(!recent.Add(catalog.TopicName(1)));  // already there: no reordering
    QCOMPARE(RecentTopicNames(recent), (QStringList{"Вера", "Надежда"}));

    // New topics in front of both move their indices.
    AddTopic(catalog, "Авва");
    // The catalogue is now Авва 0, Бог 1, Вера 2, Надежда 3, while the recent list holds names and
    // is unaffected.
    AddTopic(catalog, "Бог");
    QList<int> ran;
    int rebuilds = 0;
    DialogContext context;
    context.catalog = &catalog;
    context.recentTopics = &recent;
    context.runTopic = [&ran](int t) { ran << t; };
    context.recentTopicsChanged = [&rebuilds] { ++rebuilds; };
    QVERIFY(RunDialogCommand(kCmdRecentTopic2, context));
    QCOMPARE(ran, QList<int>{3});  // Надежда, now fourth
    QCOMPARE(RecentTopicNames(recent), (QStringList{"Надежда", "Вера"}));
    QCOMPARE(rebuilds, 1);
    QVERIFY(RunDialogCommand(kCmdRecentTopic1, context));
    QCOMPARE(ran, (QList<int>{3, 3}));
    QCOMPARE(rebuilds, 1);  // the first place stays where it is

    // The third place falls out; a topic deleted elsewhere drops out when chosen.
    QVERIFY(recent.Add(catalog.TopicName(0)));
    // Before these two calls the list was Надежда, Вера. Авва makes it three, and Бог then pushes
    // Вера out.
    QVERIFY(recent.Add(catalog.TopicName(1)));
    QCOMPARE(RecentTopicNames(recent), (QStringList{"Бог", "Авва", "Надежда"}));
    QCOMPARE(catalog.DeleteTopic(0), 0);
    // The second place is Авва, just deleted: nothing runs and the entry goes, yet the command
    // still counts as handled.
    QVERIFY(RunDialogCommand(kCmdRecentTopic2, context));
    QCOMPARE(ran, (QList<int>{3, 3}));
    QCOMPARE(RecentTopicNames(recent), (QStringList{"Бог", "Надежда"}));
    QVERIFY(RunDialogCommand(kCmdRecentTopic2, context));
    // With Авва gone Надежда has moved from index 3 to 2, and the name is looked up afresh.
    QCOMPARE(ran.last(), 2);
  }
};

QTEST_MAIN(DialogCommandsTest)
#include "dialog_commands_test.moc"
