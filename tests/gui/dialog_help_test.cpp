// Every dialog's help button and F1 open the help window at the dialog's context.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "engine/search/bit_vector.h"
#include "engine/text/bible.h"
#include "engine/topics/topics_catalog.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/books_dialog.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/copy_dialog.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/dialogs/topics_dialog.h"
#include "ui/shell/commands.h"
#include "ui/shell/help.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

using MakeDialog = std::function<QDialog*()>;
// Lets the factory function travel through the test data table, whose cells are stored as
// QVariant.
Q_DECLARE_METATYPE(MakeDialog)

class DialogHelpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelmar::testing::UseProgramFonts();
    HelpKeyRouter::Install();
  }

  // The rows hold factories, not dialogs, because this function runs before the test slot has
  // opened the database and made found_ and catalog_. The lambdas dereference those two pointers
  // when called, not here.
  void helpButtonAndF1OpenTheContext_data() {
    QTest::addColumn<MakeDialog>("make");
    QTest::addColumn<int>("context");
    QTest::newRow("books") << MakeDialog([this] { return new BooksDlg(nullptr, &books_); }) << int(kHelpBooks);
    QTest::newRow("choose verse") << MakeDialog([this] {
      return new ChooseVerseDialog(nullptr, QStringLiteral("Перейти к стиху"), &verse_);
    }) << int(kHelpChooseVerse);
    QTest::newRow("copy") << MakeDialog([this] { return new CopyDialog(nullptr, *found_, nullptr, verse_); })
                          << int(kHelpCopy);
    QTest::newRow("dictionary") << MakeDialog([this] { return new DictionaryDlg(nullptr, &query_, nullptr); })
                                << int(kHelpDictionary);
    QTest::newRow("topics") << MakeDialog([this] { return new TopicsDlg(nullptr, *catalog_, {}); })
                            << int(kHelpTopics);
  }
  void helpButtonAndF1OpenTheContext() {
    ZELMAR_QREQUIRE_TEST_DATABASE();
    QFETCH(MakeDialog, make);
    QFETCH(int, context);
    // Made by the first row and reused by the rest. It has to wait for the open database, as the
    // vector is sized by the number of verses.
    if (found_ == nullptr) {
      found_ = std::make_unique<BitVector>(TotalVerses());
      catalog_ = std::make_unique<TopicsCatalog>(folder_.filePath(QStringLiteral("DATA")).toStdString());
    }
    std::unique_ptr<QDialog> dialog(make());
    for (const bool byKey : {false, true}) {
      // Clears the context left by the previous pass; otherwise a help request that did nothing
      // could pass on the old value.
      if (HelpWindow* help = HelpWindow::Instance()) help->ShowContext(-1);
      // Tells the failures apart: -2 means the handler did not run, -3 that no help window exists,
      // and -1 that its context was not changed.
      int seen = -2;
      OnNextModal([byKey, &seen](QWidget* modal) {
        if (byKey) {
          // The key goes to the focused control, as in real typing, so F1 must also work from
          // inside an edit field or list.
          QTest::keyClick(modal->focusWidget() != nullptr ? modal->focusWidget() : modal, Qt::Key_F1);
        } else {
          ZELMAR_CHILD(button, QPushButton, modal, QString::number(kCmdHelp));
          button->click();
        }
        seen = HelpWindow::Instance() != nullptr ? HelpWindow::Instance()->context() : -3;
        // Ends exec below; the same dialog object is then run a second time for the key.
        static_cast<QDialog*>(modal)->reject();
      });
      dialog->exec();
      QCOMPARE(seen, context);
    }
  }

 private:
  // The dialogs get pointers or references to these members, which therefore outlive the dialogs
  // made in the slot.
  BookSet books_ = AllBooks();
  TVerse verse_;
  QLineEdit query_;
  QTemporaryDir folder_;
  std::unique_ptr<BitVector> found_;
  std::unique_ptr<TopicsCatalog> catalog_;
};

QTEST_MAIN(DialogHelpTest)
#include "dialog_help_test.moc"
