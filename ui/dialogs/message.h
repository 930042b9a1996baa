#pragma once
// The program's message box: one text, an icon, and either OK and Cancel or Yes,
// No and Cancel. Every message and question of the program goes through
// ShowMessage.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zelmar {

enum MessageStyle : int {
  kStyleOkCancel = 1,     // any style but 3
  kStyleYesNoCancel = 3,
};

enum MessageIcon : int {
  kIconNone = 0,              // the program's own icon (702)
  kIconQuestion = 32514,
  kIconExclamation = 32515,
};

enum MessageAnswer : int {
  kAnswerNone = 0,  // closed by other means than the four buttons
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

class ZMMessage : public QDialog {
  Q_OBJECT

 public:
  ZMMessage(QWidget* parent, const QString& text, const QString& title, int style, int icon);

  int answer() const { return answer_; }
  QString text() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void Answer(int answer);
  QPushButton* AddButton(int id, const QString& text, int x, bool isDefault);

  int answer_ = kAnswerNone;
  QLabel* textLabel_ = nullptr;
};

// Shows text modally and returns the answer (1, 2, 6, 7, or 0). title: empty for the
// application's name. style 3: Yes/No/Cancel, else OK/Cancel. icon: kIconNone,
// kIconExclamation or kIconQuestion. The box's parent is the active modal dialog,
// else the window of owner (the widget the message is about), else none.
int ShowMessage(QWidget* owner, const QString& text, const QString& title = QString(),
                int style = kStyleOkCancel, int icon = kIconNone);

}  // namespace zelmar
