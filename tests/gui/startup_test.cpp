// Start-up and shutdown: the data directory rule, the database and font failures
// with their messages and exit code, the face "ZM Font", and one copy per user.
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "engine/database.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/message.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/shell/single_instance.h"
#include "ui/shell/zelmar_app.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;
using zelmar::testing::RunningProgram;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void dataDirectoryIsTheArgumentElseTheProgramFolder() {
    QCOMPARE(DataDirectoryFromArguments({QStringLiteral("zelmar")}), QCoreApplication::applicationDirPath());
    QCOMPARE(DataDirectoryFromArguments({QStringLiteral("zelmar"), QStringLiteral("/data/with/slash/")}),
             QStringLiteral("/data/with/slash/"));
    QCOMPARE(DataDirectoryFromArguments({QStringLiteral("zelmar"), QStringLiteral("rel dir")}),
             QStringLiteral("rel dir"));
  }

  void missingDatabaseShowsItsErrorAndEndsWithMinusOne() {
    QTemporaryDir empty;
    // The text that the database itself gives for the first file it misses.
    const QString expected = QString::fromLocal8Bit(OpenDatabase(QFile::encodeName(empty.path()).constData()));
    CloseDatabase();
    QVERIFY(!expected.isEmpty());
    QString text, title;
    bool seen = false;
    OnNextModal(
        [&](QWidget* box) {
          ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
          text = label->text();
          title = box->windowTitle();
          QTest::keyClick(box, Qt::Key_Return);
        },
        &seen);
    QCOMPARE(RunZelmar({QStringLiteral("zelmar"), empty.path()}), -1);
    QVERIFY(seen);
    QCOMPARE(text, expected);
    QCOMPARE(title, QString());  // before the main window there is no name
    // The font that start-up added is removed again on the way out.
    QCOMPARE(AddedProgramFontFile(), QString());
    QVERIFY(SmallFont == nullptr && TextFont == nullptr);
  }

  // A FIFO would block the opening for ever, before any window: it is refused by
  // name instead, as any file that is not a regular one.
  void aFifoInPlaceOfADatabaseFileIsReportedByName() {
    ZELMAR_QREQUIRE_DATABASE();
    QTemporaryDir folder;
    QVERIFY(zelmar::testing::LinkDatabase(folder));
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("word.d2"))));
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("word.d2"))).constData(), 0600), 0);
    QString text;
    bool seen = false;
    OnNextModal(
        [&](QWidget* box) {
          ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
          text = label->text();
          QTest::keyClick(box, Qt::Key_Return);
        },
        &seen);
    QCOMPARE(RunZelmar({QStringLiteral("zelmar"), folder.path()}), -1);
    QVERIFY(seen);
    QVERIFY2(text.startsWith(QStringLiteral("word.d2: Not a regular file")), qPrintable(text));
  }

  void missingFontIsReportedAfterTheDatabase() {
    ZELMAR_QREQUIRE_DATABASE();
    QTemporaryDir noFont;
    {
      ZelmarApp app(zelmar::testing::TestDatabase(), {noFont.path()});
      QVERIFY(app.databaseError() == nullptr);
      QVERIFY(!app.fontResourceAdded());
      QString text;
      OnNextModal([&](QWidget* box) {
        ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
        text = label->text();
        QTest::keyClick(box, Qt::Key_Return);
      });
      QCOMPARE(app.ReportSetupFailure(), -1);
      QCOMPARE(text, QStringLiteral("Не корректно установлена программа (шрифт)!"));
    }
    // Both missing: only the database is reported.
    ZelmarApp both(noFont.path(), {noFont.path()});
    QString text;
    OnNextModal([&](QWidget* box) {
      ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
      text = label->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(both.ReportSetupFailure(), -1);
    QCOMPARE(text, QString::fromLocal8Bit(both.databaseError()));
    QVERIFY(text != QStringLiteral("Не корректно установлена программа (шрифт)!"));
  }

  void theProgramFaceResolvesToTheInstalledFile() {
    QTemporaryDir empty;
    ZelmarApp app(empty.path());
    QVERIFY(app.fontResourceAdded());
    QVERIFY(AddedProgramFontFile().endsWith(QStringLiteral("zmfont.ttf")));
    const QFontInfo info(*TextFont);
    QCOMPARE(info.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(info.pointSize(), 10);
    QCOMPARE(QFontInfo(*SmallBoldFont).bold(), true);
    QVERIFY(QFontMetrics(*TextFont).inFont(QChar(0x0416)));  // Ж
  }

  void aSecondStartBringsTheFirstToTheFrontAndEndsWithOne() {
    ZELMAR_QREQUIRE_DATABASE();
#ifndef ZELMAR_PROGRAM
    QSKIP("the program is not built");
#else
    RunningProgram first;
    QVERIFY(first.ok());
    QSignalSpy fronted(first.frame, &ZelmarFrameWindow::broughtToFront);
    // Also while the first copy shows the English menu.
    for (int round = 0; round < 2; ++round) {
      QProcess second;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      second.setProcessEnvironment(environment);
      second.start(QStringLiteral(ZELMAR_PROGRAM), {zelmar::testing::TestDatabase()});
      QVERIFY(second.waitForStarted(10000));
      // The first copy answers from its event loop while the second waits.
      QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
      QCOMPARE(second.exitStatus(), QProcess::NormalExit);
      QCOMPARE(second.exitCode(), 1);
      QTRY_COMPARE(fronted.count(), round + 1);
      first.Execute(kCmdLanguageSwitch);
    }
#endif
  }

  void withoutARunningCopyNothingAnswers() {
    const QByteArray saved = qgetenv("ZELMAR_INSTANCE_KEY");
    qputenv("ZELMAR_INSTANCE_KEY", saved + "-nobody-listens-here");
    QVERIFY(!ActivateRunningCopy(200));
    SingleInstanceServer server;
    QVERIFY(server.Listen());
    QSignalSpy asked(&server, &SingleInstanceServer::activationRequested);
    QVERIFY(ActivateRunningCopy(2000));
    QTRY_COMPARE(asked.count(), 1);
    qputenv("ZELMAR_INSTANCE_KEY", saved);
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
