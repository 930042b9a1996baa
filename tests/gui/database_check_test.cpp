// "Check database" in the Help menu: a sound database says so; a file damaged
// after the start is named, in the menu's language.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/gui/gui_support.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"

using namespace zelmar;
using zelmar::testing::RunningProgram;
using zelmar::testing::TestDatabase;

namespace {

// A copy of the test database's files (not links: the test damages one).
bool CopyDatabase(const QTemporaryDir& folder) {
  // Only plain files are listed, so subfolders of the source are left behind and DATA starts out
  // empty in the copy. After a first failure ok stays false and skips the remaining copies.
  const QDir source(TestDatabase());
  bool ok = folder.isValid();
  for (const QString& name : source.entryList(QDir::Files)) {
    ok = ok && QFile::copy(source.filePath(name), folder.filePath(name));
  }
  return ok && QDir(folder.path()).mkdir(QStringLiteral("DATA"));
}

// Changes one bit of the middle byte and keeps the file's size, so that the contents alone give
// the damage away. A failed QVERIFY leaves just this helper; the caller then fails on its message
// comparison.
void FlipBit(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
  // readAll has moved the position to the end; without going back, the write would append a second
  // copy.
  file.seek(0);
  file.write(bytes);
}

}  // namespace

class DatabaseCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void namesTheDamagedFile_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("damaged");
    QTest::newRow("Russian") << true << QStringLiteral("&Проверка базы данных")
                             << QStringLiteral("Все 13 файлов базы данных целы.")
                             << QStringLiteral("Повреждены файлы базы данных:\ntext.d0: не совпадает контрольная "
                                               "сумма\nПостройте базу данных заново.");
    QTest::newRow("English") << false << QStringLiteral("Check &database")
                             << QStringLiteral("All 13 database files are sound.")
                             << QStringLiteral("Damaged database files:\ntext.d0: checksum differs\nBuild the "
                                               "database again.");
  }

  void namesTheDamagedFile() {
    ZELMAR_QREQUIRE_DATABASE();
    QFETCH(bool, russian);
    QFETCH(QString, item);
    QFETCH(QString, sound);
    QFETCH(QString, damaged);
    QTemporaryDir folder;
    QVERIFY(CopyDatabase(folder));
    // The program runs on the copy, so the damage does not reach the database that other tests
    // share.
    RunningProgram p(russian, folder.path());
    QVERIFY(p.ok());
    // Takes Help to be the last menu of the bar.
    QMenu* help = p.frame->menuBar()->actions().back()->menu();
    QVERIFY(help->actions().contains(p.frame->commands().Action(kCmdCheckDatabase)));
    QCOMPARE(p.frame->commands().Action(kCmdCheckDatabase)->text(), item);

    QCOMPARE(p.Execute(kCmdCheckDatabase), sound);
    // Damaged while the program is running: the second check has to read the file again and cannot
    // repeat its first result.
    FlipBit(folder.filePath(QStringLiteral("text.d0")));
    QCOMPARE(p.Execute(kCmdCheckDatabase), damaged);
  }
};

QTEST_MAIN(DatabaseCheckTest)
#include "database_check_test.moc"
