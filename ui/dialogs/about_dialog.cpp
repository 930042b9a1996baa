/*
 * Builds a fixed-size box with a framed text, a picture and an OK button, placed in dialog units.
 * It then measures the text and widens the layout if the longest line does not fit, so the window
 * size is set last.
 */
#include "ui/dialogs/about_dialog.h"

#include <QFrame>
#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QPushButton>

#include "ui/shell/captions.h"
#include "ui/shell/dialog_units.h"
#include "ui/shell/fonts.h"
#include "ui/shell/icons.h"

namespace zelmar {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(QStringLiteral("О программе"));
  const QFont font = ProgramFont(8);
  setFont(font);
  // The units come from the same font the dialog uses, so the layout scales with it.
  const DialogUnits du(font);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(du.Rect(6, 9, 142, 44));

  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("aboutText"));
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setText(QStringLiteral("Зельмар\nСинодальный перевод Библии:\nчтение, поиск, темы"));
  text->setGeometry(du.Rect(13, 14, 102, 34));

  auto* icon = new QLabel(this);
  // Both sides use the vertical unit to keep the picture square; subtracting half of it centres
  // the picture on y 30.
  const int side = du.Y(20);
  icon->setPixmap(MessagePicture(side));
  icon->setGeometry(du.X(121), du.Y(30) - side / 2, side, side);

  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(du.Rect(52, 59, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The template's room is for its own font: in another face the longest line
  // may need more, and the box widens by that much rather than cut it off.
  const QFontMetrics metrics(text->font());
  int widest = 0;
  for (const QString& line : text->text().split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // With a widest line of 200 pixels, no margin and 180 pixels of contents, more is 21; when the
  // text fits, it is 0 and nothing moves.
  const int more = std::max(0, widest + 2 * text->margin() - text->contentsRect().width() + 1);
  text->resize(text->width() + more, text->height());
  frame->resize(frame->width() + more, frame->height());
  icon->move(icon->x() + more, icon->y());
  // Half the extra width keeps the button centred, while the picture moves by all of it to stay at
  // the right.
  ok->move(ok->x() + more / 2, ok->y());
  setFixedSize(du.X(155) + more, du.Y(78));
}

void RunAboutDialog(QWidget* parent) {
  AboutDialog dialog(parent);
  // Replaces the title set in the constructor.
  dialog.setWindowTitle(InterfaceCaptions[kCaptionAbout]);
  dialog.exec();
}

}  // namespace zelmar
