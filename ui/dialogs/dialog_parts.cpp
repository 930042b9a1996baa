/*
 * Builds the controls of a dialog from coordinates in dialog units and uses the number of a button
 * as its object name. UseDialogFont comes first, because the DialogUnits it returns turn units
 * into pixels for the calls that follow. ConnectHelpButton has to run after the button named
 * kCmdHelp was added, since it looks that name up.
 */
#include "ui/dialogs/dialog_parts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/shell/help.h"

namespace zelmar {

DialogUnits UseDialogFont(QDialog* dialog) {
  const QFont font = ProgramFont(8);
  dialog->setFont(font);
  return DialogUnits(font);
}

QPushButton* AddPushButton(QDialog* dialog, const DialogUnits& du, int id, const QString& text, int x,
                           int y, int width, int height, bool isDefault) {
  auto* button = new QPushButton(text, dialog);
  button->setObjectName(QString::number(id));
  button->setGeometry(du.Rect(x, y, width, height));
  // Without this Qt would make a focused button the default one; so Enter stays with the button
  // marked isDefault.
  button->setAutoDefault(false);
  button->setDefault(isDefault);
  return button;
}

QFrame* AddFrame(QWidget* parent, const DialogUnits& du, int x, int y, int width, int height) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(du.Rect(x, y, width, height));
  // Puts the frame beneath its siblings, so it does not cover controls created before it.
  frame->lower();
  return frame;
}

QFrame* AddSeparator(QWidget* parent, const DialogUnits& du, int x, int y, int width) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(du.X(x), du.Y(y) - 1, du.X(width), 3);
  return line;
}

QLabel* AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y, int width,
                 int height, Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment);
  label->setGeometry(du.Rect(x, y, width, height));
  return label;
}

void ConnectHelpButton(QDialog* dialog, int context) {
  // A dialog without such a button is left as it is.
  if (auto* help = dialog->findChild<QPushButton*>(QString::number(kCmdHelp))) {
    QObject::connect(help, &QPushButton::clicked, dialog, [context] { ShowHelp(context); });
  }
}

}  // namespace zelmar
