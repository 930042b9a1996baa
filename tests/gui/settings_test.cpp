// Settings kept between runs: two runs of the program on one settings file, with
// the option that keeps the history and the books off and on, and damaged files
// that must give the defaults. The settings live in a temporary folder: the user's
// own file is never read or written.
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include "engine/search/chapter_prep.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/gui_support.h"
#include "ui/main/program_settings.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/textview/hilited_edit.h"

using namespace zelmar;
using zelmar::testing::LinkDatabase;
using zelmar::testing::RunningProgram;

namespace {

// One run of the program that keeps its settings in file: started, changed by
// change, closed (the offer to save the found list answered No).
template <typename Change>
void RunOnce(const QString& data, const QString& file, Change change) {
  RunningProgram p(true, data);
  QVERIFY(p.ok());
  p.app->KeepSettingsIn(new QSettings(file, QSettings::IniFormat));
  p.Idle();
  change(p);
  p.Execute(kCmdExit, kCmdNo);
  QVERIFY(!p.frame->isVisible());
}

int Verse(int book, int chapter, int verse) {
  TBook b;
  TChapter c;
  TVerse v;
  b.Set(book);
  b.Child(c, chapter);
  c.Child(v, verse);
  return v.verseNumber;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }
  void init() { ZELMAR_QREQUIRE_DATABASE(); }

  // The user's settings file follows XDG_CONFIG_HOME, so that a test or a scenario
  // run with a folder of its own never touches the user's file.
  void userSettingsFollowTheConfigFolder() {
    std::unique_ptr<QSettings> settings(OpenUserSettings());
    QVERIFY2(settings->fileName().startsWith(config_.path() + QLatin1Char('/')), qPrintable(settings->fileName()));
  }

  void windowVerseFontAndOptionsComeBack() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    const QString file = data.filePath(QStringLiteral("zelmar.conf"));
    int john316 = -1;
    QSize size;
    QList<int> panes;
    QFont font = ProgramFont(14);
    font.setBold(true);
    RunOnce(data.path(), file, [&](RunningProgram& p) {
      p.frame->resize(900, 650);
      p.dialog->splitter()->setSizes({260, 600});
      p.Idle();
      size = p.frame->size();
      panes = p.dialog->splitter()->sizes();
      SetUserFont(font);
      p.dialog->textView()->SetViewFont(*UserFont);
      p.Execute(kCmdSystemColours);
      p.Execute(kCmdLanguageSwitch);  // to English
      QCOMPARE(p.Search(QStringLiteral("свет")), QString());
      p.Execute(kCmdNewTestament);
      john316 = Verse(53, 2, 15);
      QVERIFY(john316 > 0);
      p.dialog->ShowVerseNumber(john316);
      p.Idle();
      QCOMPARE(p.dialog->currentVerse().verseNumber, john316);
    });

    const ProgramSettings read = [&file] {
      QSettings settings(file, QSettings::IniFormat);
      return ProgramSettings::Read(settings);
    }();
    QCOMPARE(read.russianMenu, std::optional<bool>(false));
    RunningProgram p(*read.russianMenu, data.path());
    QVERIFY(p.ok());
    p.app->KeepSettingsIn(new QSettings(file, QSettings::IniFormat));
    p.Idle();
    QCOMPARE(p.frame->windowTitle(), QStringLiteral("Zelmar Guide - Synodal Edition"));
    QCOMPARE(p.frame->size(), size);
    QCOMPARE(p.dialog->splitter()->sizes(), panes);
    QCOMPARE(p.dialog->currentVerse().verseNumber, john316);
    QCOMPARE(p.dialog->textView()->TopLineOffset(), int(VerseRange(p.dialog->currentVerse()).start));
    QCOMPARE(p.frame->verseBox()->currentText(), QStringLiteral("16"));
    QVERIFY(UserFont != nullptr);
    QCOMPARE(p.dialog->textView()->font().pointSize(), 14);
    QVERIFY(p.dialog->textView()->font().bold());
    QVERIFY(p.dialog->systemColours());
    QVERIFY(p.frame->IsChecked(kCmdSystemColours));
    // Without the option the history and the books lived for one run only.
    QVERIFY(!p.dialog->remembersSession());
    QVERIFY(!p.frame->IsChecked(kCmdRememberSession));
    QCOMPARE(p.dialog->QueryHistory(), QStringList());
    QVERIFY(p.dialog->bookSet() == AllBooks());
  }

  void theOptionKeepsHistoryBooksAndRecentTopics() {
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    const QString file = data.filePath(QStringLiteral("zelmar.conf"));
    BookSet books{};
    RunOnce(data.path(), file, [&](RunningProgram& p) {
      p.Execute(kCmdRememberSession);
      QVERIFY(p.frame->IsChecked(kCmdRememberSession));
      QCOMPARE(p.Search(QStringLiteral("тьма")), QString());
      QCOMPARE(p.Search(QStringLiteral("свет")), QString());
      QCOMPARE(p.Search(QStringLiteral("СВЕТ")), QString());
      p.Execute(kCmdGospels);
      p.Idle();
      books = p.dialog->bookSet();
      TopicsCatalog* catalogue = Topics();
      QVERIFY(catalogue != nullptr);
      for (const char* name : {"Вера", "Надежда"}) {
        Topic topic(TotalVerses());
        topic.SetName(ToWindows(QString::fromUtf8(name)));
        topic.Set(7);
        QVERIFY(catalogue->CreateTopic(topic).ok());
        p.dialog->AddRecentTopic(ToWindows(QString::fromUtf8(name)));
      }
    });
    QVERIFY(books != AllBooks());

    RunningProgram p(true, data.path());
    QVERIFY(p.ok());
    p.app->KeepSettingsIn(new QSettings(file, QSettings::IniFormat));
    p.Idle();
    QVERIFY(p.dialog->remembersSession());
    const QStringList history{QStringLiteral("СВЕТ"), QStringLiteral("свет"), QStringLiteral("тьма")};
    QCOMPARE(p.dialog->QueryHistory(), history);
    // The kept history is offered again, in the case typed.
    QLineEdit* edit = p.dialog->queryEdit();
    edit->setFocus();
    edit->clear();
    zelmar::testing::TypeText(edit, QStringLiteral("СВ"));
    QCompleter* completer = p.dialog->queryBox()->completer();
    QVERIFY(completer != nullptr);
    QCOMPARE(completer->completionCount(), 1);
    QCOMPARE(completer->currentCompletion(), QStringLiteral("СВЕТ"));
    QVERIFY(p.dialog->bookSet() == books);
    QCOMPARE(p.frame->StatusField(1), QStringLiteral("Евангелия"));
    QCOMPARE(p.frame->commands().Action(kCmdRecentTopic1)->text(), QStringLiteral("Надежда"));
    QCOMPARE(p.frame->commands().Action(kCmdRecentTopic2)->text(), QStringLiteral("Вера"));
    QVERIFY(!p.frame->commands().Action(kCmdRecentTopic3)->isVisible());
  }

  // Whatever the file holds, the program starts with the defaults for what it
  // cannot use, and its next close writes a file that reads back whole.
  void damagedFilesGiveTheDefaults_data() {
    QTest::addColumn<QByteArray>("contents");
    QByteArray noise;
    for (int i = 0; i < 4096; ++i) noise.append(static_cast<char>((i * 7919 + 13) % 256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("not an ini file") << QByteArray("\x00\x01[[[=\n==]\n[window\ngeometry=@ByteArray(\n");
    QTest::newRow("values of the wrong kind") << QByteArray(
        "[window]\ngeometry=not a geometry\nsplitter=@ByteArray(\\0\\0\\xff)\n"
        "[reading]\nverse=abc\nfont=@Invalid()\n[menu]\nrussian=perhaps\n"
        "[options]\nsystemColours=2\nrememberHistoryAndBooks=true\n"
        "[session]\nbooks=0120\nrecentTopics=@Variant(\\0\\0\\0\\x7f)\nqueries=@ByteArray(xyz)\n");
    QTest::newRow("values out of range") << QByteArray(
        "[window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0)\n[reading]\nverse=99999999\n"
        "font=\"DejaVu Sans,-5,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n[options]\nrememberHistoryAndBooks=true\n"
        "[session]\nbooks=" + QByteArray(76, '1') + "\n");
  }
  void damagedFilesGiveTheDefaults() {
    QFETCH(QByteArray, contents);
    QTemporaryDir data;
    QVERIFY(LinkDatabase(data));
    const QString file = data.filePath(QStringLiteral("zelmar.conf"));
    {
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(contents);
    }
    {
      RunningProgram p(true, data.path());
      QVERIFY(p.ok());
      const QSize firstSize = p.frame->size();
      const QList<int> firstPanes = p.dialog->splitter()->sizes();
      p.app->KeepSettingsIn(new QSettings(file, QSettings::IniFormat));
      p.Idle();
      QCOMPARE(p.frame->size(), firstSize);
      QCOMPARE(p.dialog->splitter()->sizes(), firstPanes);
      QCOMPARE(p.dialog->currentVerse().verseNumber, 0);
      QVERIFY(UserFont == nullptr);
      QVERIFY(!p.dialog->systemColours());
      QCOMPARE(p.dialog->QueryHistory(), QStringList());
      QVERIFY(p.dialog->bookSet() == AllBooks());
      QCOMPARE(p.dialog->recentTopics().Count(), 0);
      p.dialog->ShowVerseNumber(100);
      p.Idle();
      p.Execute(kCmdExit, kCmdNo);
    }
    RunningProgram again(true, data.path());
    QVERIFY(again.ok());
    auto* settings = new QSettings(file, QSettings::IniFormat);
    QCOMPARE(settings->status(), QSettings::NoError);
    again.app->KeepSettingsIn(settings);
    again.Idle();
    QCOMPARE(again.dialog->currentVerse().verseNumber, 100);
  }

 private:
  QTemporaryDir config_;
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
