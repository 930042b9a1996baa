// The dialogs as the running program opens them: the topic catalogue from its menu
// command, its "Поиск" running the topic into the found list and the recent topics.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/topics_dialog.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/frame_window.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;
using zelmar::testing::RunningProgram;

class DialogWiringTest : public QObject {
  Q_OBJECT

 private slots:
  void topicRunFromTheCatalogueCommand() {
    ZELMAR_QREQUIRE_DATABASE();
    // The test database's files with a topic folder of this test's own.
    QTemporaryDir folder;
    QVERIFY(zelmar::testing::LinkDatabase(folder));
    RunningProgram p(true, folder.path());
    QVERIFY(p.ok());
    TopicsCatalog* catalog = Topics();
    QVERIFY(catalog != nullptr);
    Topic topic(TotalVerses());
    topic.SetName(Win1251("Начало"));
    topic.Set(20);
    topic.Set(30);
    QCOMPARE(testing::CreateTopicAt(*catalog, topic), 0);

    bool seen = false;
    OnNextModal([](QWidget* dialog) {
      ZELMAR_WINDOW_AS(topics, TopicsDlg, dialog);
      topics->topicList()->SelectAround(0);
      ZELMAR_CHILD(button, QPushButton, topics, QString::number(kCtlRunTopic));
      button->click();
    }, &seen);
    p.frame->Execute(kCmdTopicCatalogue);
    p.Idle();
    QVERIFY(seen);
    QList<int> found;
    for (int v = p.dialog->foundList().FirstSet(); v >= 0; v = p.dialog->foundList().NextSet(v)) found << v;
    QCOMPARE(found, (QList<int>{20, 30}));
    QCOMPARE(p.dialog->recentTopics().Resolve(*catalog, 0), 0);
    QAction* recent = p.frame->commands().Action(kCmdRecentTopic1);
    QVERIFY(recent != nullptr && recent->isVisible());
    QCOMPARE(recent->text(), QStringLiteral("Начало"));
  }
};

QTEST_MAIN(DialogWiringTest)
#include "dialog_wiring_test.moc"
