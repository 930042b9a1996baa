// The topic catalogue dialog over a catalogue in a temporary folder, with the real
// text: topics created, filled, renamed and deleted, the current topic and the recent
// topics following their topics as indices move, the catalogue read again as after
// a restart, and a topic run against the found list in each search mode.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "engine/search/search.h"
#include "engine/text/bible.h"
#include "engine/base/file_lock.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/recent_topics.h"
#include "ui/dialogs/topics_dialog.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

namespace {

// Answers the next name prompt with name.
void TypeName(const QString& name) {
  OnNextModal([name](QWidget* input) {
    ZELMAR_CHILD(edit, QLineEdit, input, QStringLiteral("4090"));
    edit->setText(name);
    ZELMAR_CHILD(button, QPushButton, input, QStringLiteral("1"));
    button->click();
  });
}

// Answers the next question with the button id; *text gets the question.
void Answer(int id, QString* text = nullptr) {
  OnNextModal([id, text](QWidget* box) {
    ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
    if (text != nullptr) *text = label->text();
    ZELMAR_CHILD(button, QPushButton, box, QString::number(id));
    button->click();
  });
}

// Chooses book, chapter position and verse position in the next choose-verse dialog.
void ChooseVerse(int book, int chapter, int verse, QString* caption = nullptr) {
  OnNextModal([=](QWidget* dialog) {
    if (caption != nullptr) *caption = dialog->windowTitle();
    ZELMAR_CHILD(bookBox, QComboBox, dialog, QString::number(kCtlVerseBook));
    bookBox->setCurrentIndex(book);
    ZELMAR_CHILD(chapterBox, QComboBox, dialog, QString::number(kCtlVerseChapter));
    chapterBox->setCurrentIndex(chapter);
    ZELMAR_CHILD(verseBox, QComboBox, dialog, QString::number(kCtlVerseNumber));
    verseBox->setCurrentIndex(verse);
    ZELMAR_CHILD(button, QPushButton, dialog, QStringLiteral("1"));
    button->click();
  });
}

QStringList TopicNames(const TopicsCatalog& catalog) {
  QStringList names;
  for (int i = 0; i < catalog.TopicCount(); ++i) names << FromWindows(catalog.TopicName(i));
  return names;
}

QStringList RecentNames(const RecentTopics& recent) {
  QStringList names;
  for (const std::string& name : recent.Names()) names << FromWindows(name);
  return names;
}

QList<bool> MenuEnabling(TopicsDlg& dialog, int list) {
  std::unique_ptr<QMenu> menu(dialog.MakePopupMenu(list));
  QList<bool> enabled;
  for (QAction* action : menu->actions()) enabled << action->isEnabled();
  return enabled;
}

int VerseNumberOf(int book, int chapterPosition, int versePosition) {
  TBook b;
  b.Set(book);
  TChapter c;
  b.Child(c, chapterPosition);
  TVerse v;
  c.Child(v, versePosition);
  return v.verseNumber;
}

}  // namespace

class TopicsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelmar::testing::UseProgramFonts(); }

  void emptyCatalogueAndNoChosenTopic() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    TopicsCatalog catalog(folder.filePath(QStringLiteral("DATA")).toStdString());
    TopicsDlg dialog(nullptr, catalog, {});
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Темы (0)"));
    QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Тема не выбрана"));
    QCOMPARE(dialog.topicList()->Count(), 0);
    QCOMPARE(dialog.verseList()->Count(), 0);
    QCOMPARE(MenuEnabling(dialog, kCtlTopicVerses), (QList<bool>{false, false, false}));
    QCOMPARE(MenuEnabling(dialog, kCtlTopicList), (QList<bool>{true, true, true}));

    // Opened again after another process made a topic, the dialog shows it.
    TopicsCatalog other(folder.filePath(QStringLiteral("DATA")).toStdString());
    Topic topic(TotalVerses());
    topic.SetName(Win1251("Мир"));
    QCOMPARE(testing::CreateTopicAt(other, topic), 0);
    TopicsDlg again(nullptr, catalog, {});
    QCOMPARE(again.countLabel()->text(), QStringLiteral("Темы (1)"));
  }

  // A topic is created, filled verse by verse, renamed while other topics move its
  // index, and read back by a new catalogue over the same folder.
  void topicCreatedFilledRenamedAndReopened() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    const std::string data = folder.filePath(QStringLiteral("DATA")).toStdString();
    RecentTopics recent;
    int menuRebuilds = 0;
    QList<int> expectedVerses;
    {
      TopicsCatalog catalog(data);
      TopicsDlgHooks hooks;
      hooks.recent = &recent;
      hooks.recentTopicsChanged = [&menuRebuilds] { ++menuRebuilds; };
      QList<int> renumbered;
      hooks.topicRenumbered = [&renumbered](int from, int to) { renumbered << from << to; };
      TopicsDlg dialog(nullptr, catalog, hooks);

      TypeName(QStringLiteral("Свет"));
      dialog.Command(kCmdNewTopic);
      QCOMPARE(TopicNames(catalog), QStringList{"Свет"});
      QCOMPARE(dialog.topicList()->SelectedData(), 0);
      QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Темы (1)"));
      dialog.ChooseTopic(0);
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Свет (0)"));
      QCOMPARE(MenuEnabling(dialog, kCtlTopicVerses), (QList<bool>{true, false, false}));

      // From the verse list's selection (none yet: the first verse of the text).
      QString caption;
      ChooseVerse(53, 0, 3, &caption);  // От Иоанна 1:4
      dialog.Command(kCmdInsertTopicVerse);
      QCOMPARE(caption, QStringLiteral("Добавить стих к теме"));
      ChooseVerse(0, 0, 2);  // Бытие 1:3
      dialog.Command(kCmdInsertTopicVerse);
      QCOMPARE(dialog.verseList()->SelectedData(), 0);
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Свет (2)"));
      ChooseVerse(53, 0, 3);  // already there: its row is selected, nothing is added
      dialog.Command(kCmdInsertTopicVerse);
      QCOMPARE(dialog.currentTopic().Count(), 2);
      QCOMPARE(dialog.verseList()->SelectedData(), 1);
      QCOMPARE(dialog.verseList()->model()->index(0, 0).data().toString(),
               QStringLiteral("Быт\t1\t3\t И сказал Бог: да будет свет. И стал свет. "));
      expectedVerses = {VerseNumberOf(0, 0, 2), VerseNumberOf(53, 0, 3)};

      // Topics before and after it in name order move its index.
      TypeName(QStringLiteral("Агнец"));
      dialog.Command(kCmdNewTopic);
      TypeName(QStringLiteral("Яблоко"));
      dialog.Command(kCmdNewTopic);
      QCOMPARE(TopicNames(catalog), (QStringList{"Агнец", "Свет", "Яблоко"}));
      QCOMPARE(dialog.currentTopicIndex(), 1);
      recent.Add(catalog.TopicName(1));
      recent.Add(catalog.TopicName(2));

      dialog.topicList()->SelectAround(1);
      TypeName(QStringLiteral("Ба свет"));
      dialog.Command(kCmdRenameTopic);
      QCOMPARE(TopicNames(catalog), (QStringList{"Агнец", "Ба свет", "Яблоко"}));
      QCOMPARE(dialog.currentTopicIndex(), 1);
      dialog.topicList()->SelectAround(1);
      TypeName(QStringLiteral("Яркий свет"));
      dialog.Command(kCmdRenameTopic);
      QCOMPARE(TopicNames(catalog), (QStringList{"Агнец", "Яблоко", "Яркий свет"}));
      QCOMPARE(dialog.currentTopicIndex(), 2);
      QCOMPARE(dialog.topicList()->SelectedData(), 2);
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Яркий свет (2)"));
      QCOMPARE(dialog.currentTopic().Count(), 2);
      QCOMPARE(RecentNames(recent), (QStringList{"Яблоко", "Яркий свет"}));
      QCOMPARE(recent.Resolve(catalog, 1), 2);
      // Свет was number 1; each rename takes the lowest free number, its own again.
      QCOMPARE(renumbered, (QList<int>{1, 1, 1, 1}));
      QCOMPARE(catalog.TopicNumber(2), 1);
      QVERIFY(menuRebuilds >= 2);

      // Deleting a topic before it moves the index down.
      dialog.topicList()->SelectAround(0);
      QString question;
      Answer(kCmdYes, &question);
      dialog.Command(kCmdDeleteTopic);
      QCOMPARE(question, QStringLiteral("Удалять тему 'Агнец'?"));
      QCOMPARE(dialog.currentTopicIndex(), 1);
      QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Темы (2)"));
    }
    // A restart: a new catalogue over the same folder.
    TopicsCatalog catalog(data);
    QCOMPARE(TopicNames(catalog), (QStringList{"Яблоко", "Яркий свет"}));
    TopicsDlg dialog(nullptr, catalog, {});
    dialog.ChooseTopic(1);
    QList<int> verses;
    for (int v = dialog.currentTopic().FirstSet(); v >= 0; v = dialog.currentTopic().NextSet(v)) verses << v;
    QCOMPARE(verses, expectedVerses);
    QCOMPARE(dialog.verseList()->Count(), 2);
  }

  void versesDeletedWithConfirmation() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    const std::string data = folder.filePath(QStringLiteral("DATA")).toStdString();
    {
      TopicsCatalog catalog(data);
      Topic topic(TotalVerses());
      topic.SetName(Win1251("Тьма"));
      for (const int v : {5, 50, 500}) topic.Set(v);
      QCOMPARE(testing::CreateTopicAt(catalog, topic), 0);
      TopicsDlg dialog(nullptr, catalog, {});
      dialog.ChooseTopic(0);

      dialog.verseList()->SelectAround(2);
      Answer(kCmdNo);
      dialog.Command(kCmdDeleteTopicVerse);
      QCOMPARE(dialog.currentTopic().Count(), 3);

      TVerse last;
      last.Set(500);
      QString question;
      Answer(kCmdYes, &question);
      dialog.Command(kCmdDeleteTopicVerse);
      QCOMPARE(question, QStringLiteral("Удалять стих ") + FromWindows(last.FullName()) +
                             QStringLiteral("\nиз темы 'Тьма'?"));
      QCOMPARE(dialog.currentTopic().Count(), 2);
      QCOMPARE(dialog.verseList()->SelectedData(), 1);  // the row above the deleted last one
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Тьма (2)"));

      Answer(kCmdYes, &question);
      dialog.Command(kCmdDeleteAllTopicVerses);
      QCOMPARE(question, QStringLiteral("Удалять все стихи из темы\n'Тьма'?"));
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Тьма (0)"));
      QCOMPARE(MenuEnabling(dialog, kCtlTopicVerses), (QList<bool>{true, false, false}));
    }
    TopicsCatalog catalog(data);
    Topic reread(TotalVerses());
    QVERIFY(catalog.LoadTopic(0, reread).ok());
    QCOMPARE(reread.Count(), 0);
  }

  void deletingTheCurrentTopicLeavesNoneChosen() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    TopicsCatalog catalog(folder.filePath(QStringLiteral("DATA")).toStdString());
    for (const char* name : {"Вера", "Надежда"}) {
      Topic topic(TotalVerses());
      topic.SetName(Win1251(name));
      topic.Set(7);
      QVERIFY(catalog.CreateTopic(topic).ok());
    }
    RecentTopics recent;
    recent.Add(catalog.TopicName(0));
    recent.Add(catalog.TopicName(1));
    TopicsDlgHooks hooks;
    hooks.recent = &recent;
    QList<int> deletedNumbers;
    hooks.topicDeleted = [&deletedNumbers](int number) { deletedNumbers << number; };
    TopicsDlg dialog(nullptr, catalog, hooks);
    dialog.ChooseTopic(1);
    dialog.topicList()->SelectAround(1);
    Answer(kCmdCancel);
    dialog.Command(kCmdDeleteTopic);
    QCOMPARE(catalog.TopicCount(), 2);
    Answer(kCmdYes);
    dialog.Command(kCmdDeleteTopic);
    QCOMPARE(TopicNames(catalog), QStringList{"Вера"});
    QCOMPARE(dialog.currentTopicIndex(), -1);
    QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Тема не выбрана"));
    QCOMPARE(dialog.verseList()->Count(), 0);
    QCOMPARE(RecentNames(recent), QStringList{"Вера"});
    QCOMPARE(deletedNumbers, QList<int>{2});
  }

  // A name already used is refused; a topic whose file cannot be read says so
  // when chosen, and is not renamed (storing it under the new name would write
  // it empty).
  void refusedNamesAndUnreadableTopics() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("DATA"));
    TopicsCatalog catalog(data.toStdString());
    Topic topic(TotalVerses());
    topic.SetName(Win1251("Мир"));
    topic.Set(9);
    QCOMPARE(testing::CreateTopicAt(catalog, topic), 0);
    TopicsDlg dialog(nullptr, catalog, {});
    QString message;
    TypeName(QStringLiteral("Мир"));
    Answer(kCmdOk, &message);
    dialog.Command(kCmdNewTopic);
    QCOMPARE(message, QStringLiteral("Не могу переименовать тему!"));
    QCOMPARE(catalog.TopicCount(), 1);

    QVERIFY(QFile::remove(data + QStringLiteral("/BIBL_001.LST")));
    // Chosen, it says that it cannot be read rather than show itself empty.
    Answer(kCmdOk, &message);
    dialog.ChooseTopic(0);
    QCOMPARE(message, QStringLiteral("Не могу прочитать тему!"));
    QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Мир (0)"));
    dialog.topicList()->SelectAround(0);
    message.clear();
    TypeName(QStringLiteral("Покой"));
    Answer(kCmdOk, &message);
    dialog.Command(kCmdRenameTopic);
    QCOMPARE(message, QStringLiteral("Не могу переименовать тему!"));
    QCOMPARE(TopicNames(catalog), QStringList{"Мир"});
  }

  // A change of a topic's verses that cannot be stored (another process holds the
  // catalogue's lock) is told, and the verse list shows the verses as stored.
  void aVerseChangeThatCannotBeStoredIsToldAndNotShown() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    const std::string data = folder.filePath(QStringLiteral("DATA")).toStdString();
    TopicsCatalogOptions quick;
    quick.lockTimeout = std::chrono::milliseconds(50);
    quick.lockRetry = std::chrono::milliseconds(10);
    TopicsCatalog catalog(data, quick);
    Topic topic(TotalVerses());
    topic.SetName(Win1251("Мир"));
    topic.Set(9);
    topic.Set(20);
    QCOMPARE(testing::CreateTopicAt(catalog, topic), 0);
    TopicsDlg dialog(nullptr, catalog, {});
    dialog.ChooseTopic(0);
    FileLock other;
    const Status locked = other.Acquire(data + "/DESCRIPT.LCK", std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    QVERIFY2(locked.ok(), locked.message().c_str());

    struct Step {
      int command;
      int firstAnswer;  // to the choose-verse dialog or the question
      const char* message;
    };
    for (const Step& step : {Step{kCmdInsertTopicVerse, kCmdOk, "Не могу добавить стих."},
                             Step{kCmdDeleteTopicVerse, kCmdYes, "Не могу удалить стих."},
                             Step{kCmdDeleteAllTopicVerses, kCmdYes, "Не могу удалить стихи."}}) {
      QString message;
      OnNextModal([&step, &message](QWidget* first) {
        Answer(kCmdOk, &message);  // the failure, shown once the first window is closed
        if (step.command == kCmdInsertTopicVerse) {
          ZELMAR_CHILD(bookBox, QComboBox, first, QString::number(kCtlVerseBook));
          bookBox->setCurrentIndex(0);
          ZELMAR_CHILD(chapterBox, QComboBox, first, QString::number(kCtlVerseChapter));
          chapterBox->setCurrentIndex(0);
          ZELMAR_CHILD(verseBox, QComboBox, first, QString::number(kCtlVerseNumber));
          verseBox->setCurrentIndex(2);
        }
        ZELMAR_CHILD(button, QPushButton, first, QString::number(step.firstAnswer));
        button->click();
      });
      dialog.verseList()->SelectAround(0);
      dialog.Command(step.command);
      QCOMPARE(message, QString::fromUtf8(step.message));
      QCOMPARE(dialog.currentTopic().Count(), 2);
      QCOMPARE(dialog.verseList()->Count(), 2);
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Мир (2)"));
    }
    other.Release();
    dialog.verseList()->SelectAround(0);
    Answer(kCmdYes);
    dialog.Command(kCmdDeleteTopicVerse);
    QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Мир (1)"));
    Topic stored(TotalVerses());
    QVERIFY(catalog.LoadTopic(0, stored).ok());
    QCOMPARE(stored.Count(), 1);
    QVERIFY(stored.Contains(20));
  }

  // With the catalogue's files unwritable (a folder, not empty, stands where each
  // new version is written first: the tests run as root, so permissions would not
  // stop the writes), every change is told and the dialog shows the catalogue as
  // it stays on disk.
  void aCatalogueThatCannotBeWrittenIsTold() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("DATA"));
    TopicsCatalog catalog(data.toStdString());
    for (const char* name : {"Мир", "Свет"}) {
      Topic topic(TotalVerses());
      topic.SetName(Win1251(name));
      topic.Set(9);
      topic.Set(20);
      QVERIFY(catalog.CreateTopic(topic).ok());
    }
    for (const QString& name : {QStringLiteral("DESCRIPT.ION.tmp"), QStringLiteral("BIBL_001.LST.tmp")}) {
      QVERIFY(QDir(data).mkpath(name + QStringLiteral("/in the way")));
    }
    TopicsDlg dialog(nullptr, catalog, {});
    dialog.ChooseTopic(0);

    struct Step {
      int command;
      const char* name;  // typed into the name prompt, or null for a question (Yes)
      const char* message;
    };
    for (const Step& step : {Step{kCmdRenameTopic, "Покой", "Не могу переименовать тему!"},
                             Step{kCmdDeleteTopic, nullptr, "Не могу удалить тему!"},
                             Step{kCmdNewTopic, "Покой", "Не могу переименовать тему!"},
                             Step{kCmdDeleteTopicVerse, nullptr, "Не могу удалить стих."}}) {
      QString message;
      OnNextModal([&step, &message](QWidget* first) {
        Answer(kCmdOk, &message);  // the failure, shown once the first window is closed
        if (step.name != nullptr) {
          ZELMAR_CHILD(edit, QLineEdit, first, QStringLiteral("4090"));
          edit->setText(QString::fromUtf8(step.name));
        }
        ZELMAR_CHILD(button, QPushButton, first, QString::number(step.name != nullptr ? kCmdOk : kCmdYes));
        button->click();
      });
      dialog.topicList()->SelectAround(0);
      dialog.verseList()->SelectAround(0);
      dialog.Command(step.command);
      QVERIFY2(message == QString::fromUtf8(step.message), qPrintable(QString::number(step.command) + message));
      QCOMPARE(TopicNames(catalog), (QStringList{"Мир", "Свет"}));
      QCOMPARE(dialog.topicList()->Count(), 2);
      QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Темы (2)"));
      QCOMPARE(dialog.currentTopicIndex(), 0);
      QCOMPARE(dialog.captionLabel()->text(), QStringLiteral("Мир (2)"));
    }
    Topic stored(TotalVerses());
    QVERIFY(catalog.LoadTopic(0, stored).ok());
    QCOMPARE(stored.Count(), 2);
  }

  // "Поиск" closes the dialog and runs the selected topic against the found list by
  // the mode; the recent topics take it first unless it is already there.
  void topicRunInEachMode_data() {
    QTest::addColumn<char>("mode");
    QTest::addColumn<QList<int>>("result");
    QTest::newRow("replace") << char(kModeReplace) << QList<int>{20, 30};
    QTest::newRow("refine") << char(kModeRefine) << QList<int>{20};
    QTest::newRow("include") << char(kModeInclude) << QList<int>{10, 20, 30};
    QTest::newRow("exclude") << char(kModeExclude) << QList<int>{10};
  }
  void topicRunInEachMode() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QFETCH(char, mode);
    QFETCH(QList<int>, result);
    QTemporaryDir folder;
    TopicsCatalog catalog(folder.filePath(QStringLiteral("DATA")).toStdString());
    for (const char* name : {"Другая", "Тема"}) {
      Topic topic(TotalVerses());
      topic.SetName(Win1251(name));
      topic.Set(20);
      topic.Set(30);
      QVERIFY(catalog.CreateTopic(topic).ok());
    }
    BuildBookLimit(AllBooks());
    Topic found(TotalVerses());
    found.Set(10);
    found.Set(20);
    RecentTopics recent;
    recent.Add(catalog.TopicName(0));
    int menuRebuilds = 0;
    TopicsDlgHooks hooks;
    hooks.recent = &recent;
    hooks.recentTopicsChanged = [&menuRebuilds] { ++menuRebuilds; };
    // The main dialog's part: load the topic and merge it by the mode.
    hooks.runTopic = [&catalog, &found, mode](int t) {
      Topic topic(TotalVerses());
      QVERIFY(catalog.LoadTopic(t, topic).ok());
      QVERIFY(TakeTopicWith(found.Verses(), found.Occurrences(), topic.Verses(), mode).ok());
    };
    for (int run = 0; run < 2; ++run) {
      TopicsDlg dialog(nullptr, catalog, hooks);
      dialog.topicList()->SelectAround(1);
      OnNextModal([](QWidget* d) {
        ZELMAR_CHILD(button, QPushButton, d, QString::number(kCtlRunTopic));
        button->click();
      });
      QCOMPARE(dialog.Run(), int(kCtlRunTopic));
      QVERIFY(!dialog.isVisible());
      if (run == 0) {
        QList<int> verses;
        for (int v = found.FirstSet(); v >= 0; v = found.NextSet(v)) verses << v;
        QCOMPARE(verses, result);
      }
      QCOMPARE(RecentNames(recent), (QStringList{"Тема", "Другая"}));
      QCOMPARE(menuRebuilds, 1);  // the second run of the same topic changes nothing
    }
  }

  void popupMenusFollowTheLanguageAndOpenOnF2() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QCOMPARE(TopicsMenuText(kCmdDeleteAllTopicVerses, true), QStringLiteral("Удалить все стихи"));
    QCOMPARE(TopicsMenuText(kCmdNewTopic, false), QStringLiteral("New topic"));
    QTemporaryDir folder;
    TopicsCatalog catalog(folder.filePath(QStringLiteral("DATA")).toStdString());
    for (const bool russian : {false, true}) {
      TopicsDlgHooks hooks;
      hooks.russian = russian;
      TopicsDlg dialog(nullptr, catalog, hooks);
      dialog.show();
      QStringList items;
      QTimer::singleShot(50, [&items] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          for (QAction* action : menu->actions()) items << action->text();
          menu->close();
        }
      });
      QTest::keyClick(dialog.topicList(), Qt::Key_F2);
      const QStringList expected = russian ? QStringList{"Новая тема", "Переименовать тему", "Удалить тему"}
                                           : QStringList{"New topic", "Rename topic", "Delete topic"};
      QCOMPARE(items, expected);
    }
  }
};

QTEST_MAIN(TopicsTest)
#include "topics_test.moc"
