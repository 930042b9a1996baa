// The message box, the input dialog and the about dialog, driven by keys.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/gui/gui_support.h"
#include "tests/gui/named_child.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/input_dialog.h"
#include "ui/dialogs/message.h"
#include "ui/shell/captions.h"

using namespace zelmar;
using zelmar::testing::OnNextModal;

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void messageKeysAndButtons_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    // Enter takes the affirmative button of each style, and Escape answers Cancel.
    QTest::newRow("yes/no/cancel Enter") << int(kStyleYesNoCancel) << int(Qt::Key_Return) << int(kAnswerYes);
    QTest::newRow("yes/no/cancel Escape") << int(kStyleYesNoCancel) << int(Qt::Key_Escape) << int(kAnswerCancel);
    QTest::newRow("ok/cancel Enter") << int(kStyleOkCancel) << int(Qt::Key_Return) << int(kAnswerOk);
    QTest::newRow("ok/cancel Escape") << int(kStyleOkCancel) << int(Qt::Key_Escape) << int(kAnswerCancel);
  }

  void messageKeysAndButtons() {
    QFETCH(int, style);
    QFETCH(int, key);
    QFETCH(int, answer);
    bool seen = false;
    // Prepared before the call, since ShowMessage does not return until the box is closed. The
    // same order is needed throughout this class.
    OnNextModal([key](QWidget* box) { QTest::keyClick(box, static_cast<Qt::Key>(key)); }, &seen);
    QCOMPARE(ShowMessage(nullptr, QStringLiteral("Вопрос?"), QString(), style, kIconNone), answer);
    QVERIFY(seen);
  }

  void messageButtonsAnswerTheirNumbers() {
    for (const int button : {int(kAnswerYes), int(kAnswerNo), int(kAnswerCancel)}) {
      OnNextModal([button](QWidget* box) {
        // The object name of a button is its answer number, so the name clicked and the value
        // returned must agree.
        ZELMAR_CHILD(answer, QPushButton, box, QString::number(button));
        answer->click();
      });
      QCOMPARE(ShowMessage(nullptr, QStringLiteral("Удалять?"), QString(), kStyleYesNoCancel), button);
    }
  }

  // The box stands over the open modal dialog, else over the window of the widget
  // it is about, else over nothing.
  void messageParentIsTheModalDialogElseTheOwnersWindow() {
    QWidget window;
    auto* child = new QLabel(&window);
    window.show();
    QWidget* parent = &window;  // anything but the answers below
    // Opens a box for the given owner, notes the box's parent and closes it with Escape. The
    // variable is shared between calls, so a handler that did not run would leave the previous
    // value.
    const auto parentOf = [&parent](QWidget* owner) {
      OnNextModal([&parent](QWidget* box) {
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
      });
      ShowMessage(owner, QStringLiteral("Вопрос?"));
      return parent;
    };
    // The owner is a label inside the window, yet the parent must be the window itself.
    QCOMPARE(parentOf(child), &window);
    QCOMPARE(parentOf(nullptr), nullptr);
    QDialog modal(&window);
    QWidget* inModal = &window;
    // Two modal levels: this handler runs inside modal.exec() and prepares a second one for the
    // message box. The owner is still the label in the outer window, but the open dialog has to
    // win.
    OnNextModal([&](QWidget* open) {
      ZELMAR_WINDOW_AS(dialog, QDialog, open);
      inModal = parentOf(child);
      // Without this the exec below would not return.
      dialog->reject();
    });
    modal.exec();
    QCOMPARE(inModal, &modal);
  }

  void messageShowsTextTitleAndTheRightButtons() {
    // Becomes the box's title because the call below passes none. It is a global, so it is emptied
    // again at the end.
    applicationName = QStringLiteral("Зельмар");
    QString text, title;
    QStringList buttons;
    OnNextModal([&](QWidget* box) {
      ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
      text = label->text();
      title = box->windowTitle();
      for (QPushButton* b : box->findChildren<QPushButton*>()) buttons << b->objectName();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    ShowMessage(nullptr, QStringLiteral("Не заданы слова запроса."));
    QCOMPARE(text, QStringLiteral("Не заданы слова запроса."));
    QCOMPARE(title, QStringLiteral("Зельмар"));
    buttons.sort();
    // The default style has just OK and Cancel, named "1" and "2". The names are sorted because
    // the order of findChildren is not what is tested.
    QCOMPARE(buttons, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    applicationName.clear();
  }

  void longMessageIsNotCutOff() {
    // The path has no blanks to wrap at, and the text ends in a line break, which adds to the
    // height needed.
    const QString text = QStringLiteral("text.d0: No such file or directory, and a long path "
                                        "/very/long/folder/name/that/goes/on/and/on/data\n");
    bool fits = false;
    OnNextModal([&](QWidget* box) {
      ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
      ZELMAR_CHILD(button, QPushButton, box, QStringLiteral("1"));
      // Two conditions: the label is as tall as its wrapped text needs at its present width, and
      // it ends above the button instead of running under it.
      fits = label->height() >= label->heightForWidth(label->width()) && label->geometry().bottom() < button->y();
      QTest::keyClick(box, Qt::Key_Return);
    });
    ShowMessage(nullptr, text, QString(), kStyleOkCancel, kIconExclamation);
    QVERIFY(fits);
  }

  void inputRefusesBlankAndKeepsTheDialogOpen() {
    QString buffer;
    RubberInputDialog dialog(nullptr, QStringLiteral("Сохранение найденного"), QStringLiteral("Название темы"),
                             &buffer);
    int refusals = 0;
    QString refusal;
    // The steps are nested as they happen: blanks and Enter bring up the refusal box, Enter closes
    // that box, and a zero timer then types a real name into the input dialog, which is still
    // running.
    OnNextModal([&](QWidget* input) {
      ZELMAR_CHILD(edit, QLineEdit, input, QStringLiteral("4090"));
      edit->setText(QStringLiteral("   "));
      // Has to be in place before the Enter that follows at the end of the outer handler, as that
      // key press opens the refusal box.
      OnNextModal([&](QWidget* box) {
        ++refusals;
        ZELMAR_CHILD(label, QLabel, box, QStringLiteral("1001"));
        refusal = label->text();
        QTest::keyClick(box, Qt::Key_Return);
        // Still open with the text as typed: now give it a name.
        QTimer::singleShot(0, [&, input, edit] {
          // Runs from the event loop once the box has been dealt with. The pointers input and edit
          // are captured by value, because the handler they are local to may have returned by
          // then.
          QVERIFY(input->isVisible());
          QCOMPARE(edit->text(), QStringLiteral("   "));
          edit->setText(QStringLiteral("  Свет  "));
          QTest::keyClick(edit, Qt::Key_Return);
        });
      });
      QTest::keyClick(edit, Qt::Key_Return);
    });
    // Run answers 1 for OK, and a single refusal shows that the second text was accepted at once.
    QCOMPARE(dialog.Run(), 1);
    QCOMPARE(refusals, 1);
    QCOMPARE(refusal, QStringLiteral("Вводимый текст пуст."));
    QCOMPARE(buffer, QStringLiteral("  Свет  "));  // leading and trailing blanks stay
  }

  void inputCancelAnswersTwoAndEmptyIsRefused() {
    QString buffer;
    // The buffer is empty and nothing is typed, so Enter is pressed on an empty field.
    RubberInputDialog dialog(nullptr, QStringLiteral("Новая тема"), QStringLiteral("Название новой темы"), &buffer);
    bool refused = false;
    OnNextModal([&](QWidget* input) {
      OnNextModal([&](QWidget* box) {
        refused = true;
        QTest::keyClick(box, Qt::Key_Return);
        // Delayed by a zero timer so that Escape reaches the input dialog after the refusal box
        // has gone.
        QTimer::singleShot(0, [input] { QTest::keyClick(input, Qt::Key_Escape); });
      });
      ZELMAR_CHILD(edit, QLineEdit, input, QStringLiteral("4090"));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    // The refusal does not end the dialog; the later Escape does, with 2 for Cancel.
    QCOMPARE(dialog.Run(), 2);
    QVERIFY(refused);
  }

  void longPromptWidensTheInputDialog() {
    QString buffer;
    // Both dialogs are built but not run: their layout is already settled by the constructor, so
    // the sizes can be compared directly.
    RubberInputDialog shortOne(nullptr, QStringLiteral("Новая тема"), QStringLiteral("Название"), &buffer);
    const QString longPrompt = QStringLiteral(
        "Новое название темы 'Свет и тьма в книгах пророков и в посланиях апостолов'");
    RubberInputDialog longOne(nullptr, QStringLiteral("Переименование темы"), longPrompt, &buffer);
    ZELMAR_CHILD(prompt, QLabel, &longOne, QStringLiteral("4091"));
    QVERIFY(longOne.width() > shortOne.width());
    // The whole prompt must fit on one line in the label's own font.
    QVERIFY(prompt->width() >= prompt->fontMetrics().horizontalAdvance(longPrompt));
    ZELMAR_CHILD(edit, QLineEdit, &longOne, QStringLiteral("4090"));
    // The edit field grows along with the prompt.
    QCOMPARE(edit->width(), prompt->width());
    // The buttons keep their places.
    ZELMAR_CHILD(longOk, QPushButton, &longOne, QStringLiteral("1"));
    ZELMAR_CHILD(shortOk, QPushButton, &shortOne, QStringLiteral("1"));
    QCOMPARE(longOk->x(), shortOk->x());
  }

  void inputTakesAtMostTheBufferLessOne() {
    QString buffer;
    // The last argument is a buffer size, which counts one place more than can be typed: 99 allows
    // 98 characters.
    RubberInputDialog dialog(nullptr, QStringLiteral("x"), QStringLiteral("y"), &buffer, 99);
    ZELMAR_CHILD(edit, QLineEdit, &dialog, QStringLiteral("4090"));
    QCOMPARE(edit->maxLength(), 98);
  }

  void aboutShowsTheTitleAndClosesWithEnter() {
    // The caption language is shared by the whole process, so the test switches to English here
    // and back to Russian at its end.
    SetInterfaceCaptions(false);
    QString caption, text;
    OnNextModal([&](QWidget* about) {
      caption = about->windowTitle();
      ZELMAR_CHILD(label, QLabel, about, QStringLiteral("aboutText"));
      text = label->text();
      QTest::keyClick(about, Qt::Key_Return);
    });
    RunAboutDialog(nullptr);
    QCOMPARE(caption, QStringLiteral("About"));
    // The text opens with the Russian name even under English captions; the window title is what
    // changes language.
    QVERIFY(text.startsWith(QStringLiteral("Зельмар\n")));
    SetInterfaceCaptions(true);
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
