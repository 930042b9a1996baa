#include "ui/dialogs/about_dialog.h"

#include <QFrame>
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
  const int side = du.Y(20);
  icon->setPixmap(MessagePicture(side));
  icon->setGeometry(du.X(121), du.Y(30) - side / 2, side, side);

  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(du.Rect(52, 59, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(du.Size(155, 78));
}

void RunAboutDialog(QWidget* parent) {
  AboutDialog dialog(parent);
  dialog.setWindowTitle(InterfaceCaptions[kCaptionAbout]);
  dialog.exec();
}

}  // namespace zelmar
