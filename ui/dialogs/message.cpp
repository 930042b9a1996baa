/*
 * Shows a modal message box with an icon, a wrapped text and two or three buttons, and returns the
 * chosen answer. ShowMessage picks the parent, runs the box and reads answer(). Buttons and Escape
 * go through Answer, while reject records kAnswerNone, so a caller can tell a closed frame from
 * Cancel.
 */
#include "ui/dialogs/message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/shell/captions.h"
#include "ui/shell/dialog_units.h"
#include "ui/shell/fonts.h"
#include "ui/shell/icons.h"

namespace zelmar {

namespace {

// Template sizes in dialog units: the box, the icon, the text, the buttons.
constexpr int kBoxWidth = 194;
constexpr int kBoxHeight = 54;
constexpr int kTextX = 29, kTextY = 7, kTextWidth = 160, kTextHeight = 25;
// Three buttons start at 12, 72 and 132 and end at 182, which leaves 12 units on both sides of the
// box width of 194; two start at 42 and 102 and leave 42.
constexpr int kButtonY = 36, kButtonWidth = 50, kButtonHeight = 14;

QPixmap IconPixmap(int icon, int side) {
  QStyle* style = QApplication::style();
  switch (icon) {
    case kIconExclamation: return style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side);
    case kIconQuestion: return style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(side, side);
    // Any icon number other than the two above gets the program's own picture.
    default: return MessagePicture(side);
  }
}

}  // namespace

ZMMessage::ZMMessage(QWidget* parent, const QString& text, const QString& title, int style, int icon)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ZMMessage"));
  setWindowTitle(title);
  const QFont font = ProgramFont(8);
  setFont(font);
  const DialogUnits du(font);

  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("1000"));
  // One side length serves both directions; horizontal and vertical units differ in pixels, and
  // the picture would not stay square otherwise.
  const int iconSide = du.Y(20);
  iconLabel->setPixmap(IconPixmap(icon, iconSide));
  iconLabel->setGeometry(du.X(6), du.Y(7), iconSide, iconSide);

  textLabel_ = new QLabel(text, this);
  textLabel_->setObjectName(QStringLiteral("1001"));
  textLabel_->setTextFormat(Qt::PlainText);
  textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  textLabel_->setWordWrap(true);
  QRect textRect = du.Rect(kTextX, kTextY, kTextWidth, kTextHeight);
  // A long text (a database error names a file and the system's reason) grows the
  // box downwards instead of being cut off.
  const int needed = textLabel_->heightForWidth(textRect.width());
  const int extra = needed > textRect.height() ? needed - textRect.height() : 0;
  textRect.setHeight(textRect.height() + extra);
  textLabel_->setGeometry(textRect);

  if (style == kStyleYesNoCancel) {
    AddButton(kAnswerYes, QStringLiteral("Да"), 12, true);
    AddButton(kAnswerNo, QStringLiteral("Нет"), 72, false);
    AddButton(kAnswerCancel, QStringLiteral("Отмена"), 132, false);
  } else {
    AddButton(kAnswerOk, QStringLiteral("&OK"), 42, true);
    AddButton(kAnswerCancel, QStringLiteral("О&тмена"), 102, false);
  }
  // Runs after the buttons were added at their template places, and moves them down by what the
  // text grew.
  for (QPushButton* button : findChildren<QPushButton*>()) button->move(button->x(), button->y() + extra);
  setFixedSize(du.X(kBoxWidth), du.Y(kBoxHeight) + extra);
}

QPushButton* ZMMessage::AddButton(int id, const QString& text, int x, bool isDefault) {
  // Computed from the dialog's font, so the constructor has to set that font before it adds
  // buttons.
  const DialogUnits du(font());
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  button->setGeometry(du.Rect(x, kButtonY, kButtonWidth, kButtonHeight));
  button->setAutoDefault(false);
  button->setDefault(isDefault);
  if (isDefault) button->setFocus();
  connect(button, &QPushButton::clicked, this, [this, id] { Answer(id); });
  return button;
}

QString ZMMessage::text() const { return textLabel_->text(); }

void ZMMessage::Answer(int answer) {
  // Kept in its own field for ShowMessage, which reads answer() after exec has returned.
  answer_ = answer;
  done(answer);
}

void ZMMessage::keyPressEvent(QKeyEvent* event) {
  // QDialog would turn Escape into reject and so into no answer; caught here, it counts as Cancel.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Answer(kAnswerCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing the box by its frame answers nothing.
void ZMMessage::reject() {
  answer_ = kAnswerNone;
  done(kAnswerNone);
}

int ShowMessage(QWidget* owner, const QString& text, const QString& title, int style, int icon) {
  // An open modal dialog comes before the given owner, so that the box appears above it. Without
  // either the box has no parent.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr && owner != nullptr) parent = owner->window();
  ZMMessage box(parent, text, title.isEmpty() ? applicationName : title, style, icon);
  box.exec();
  return box.answer();
}

}  // namespace zelmar
