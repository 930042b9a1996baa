/*
 * Asks for one line of text in a dialog that is laid out at a fixed size and then widened if the
 * prompt does not fit. The field starts with the caller's buffer, and both accept and reject write
 * it back, so the caller must go by the result of Run and not by a changed buffer. A blank text
 * keeps the dialog open.
 */
#include "ui/dialogs/input_dialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "ui/dialogs/message.h"
#include "ui/shell/dialog_units.h"
#include "ui/shell/fonts.h"

namespace zelmar {

RubberInputDialog::RubberInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                                     QString* buffer, int bufferSize)
    : QDialog(parent), buffer_(buffer) {
  setObjectName(QStringLiteral("RubberInputDialog"));
  setWindowTitle(caption);
  const QFont font = ProgramFont(8);
  setFont(font);
  const DialogUnits du(font);

  prompt_ = new QLabel(prompt, this);
  prompt_->setObjectName(QStringLiteral("4091"));
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setGeometry(du.Rect(10, 8, 160, 10));

  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("4090"));
  // The default size of 99 allows 98 characters; a size of 1 or less still allows one.
  edit_->setMaxLength(bufferSize > 1 ? bufferSize - 1 : 1);
  edit_->setText(buffer_ != nullptr ? *buffer_ : QString());
  edit_->setGeometry(du.Rect(10, 20, 160, 12));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setGeometry(du.Rect(47, 42, 40, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &RubberInputDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("О&тмена"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(93, 42, 40, 14));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &RubberInputDialog::reject);

  QSize size = du.Size(180, 64);
  // Widen by what the prompt lacks; the buttons keep their places.
  const int d = QFontMetrics(prompt_->font()).horizontalAdvance(prompt) - prompt_->width();
  if (d > 0) {
    size.setWidth(size.width() + d);
    prompt_->resize(prompt_->width() + d, prompt_->height());
    edit_->resize(prompt_->width(), edit_->height());
  }
  setFixedSize(size);
  // Only a widened dialog is centred here; otherwise its position is left to Qt.
  if (d > 0) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
  }
  edit_->selectAll();
  edit_->setFocus();
}

int RubberInputDialog::Run() { return exec() == QDialog::Accepted ? 1 : 2; }

void RubberInputDialog::accept() {
  const QString text = edit_->text();
  // Stored before the check, so a refused blank text reaches the buffer as well.
  if (buffer_ != nullptr) *buffer_ = text;
  // An empty text counts as blank, since all_of is true for an empty range; only spaces are
  // tested, so a tab passes.
  const bool blank = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
  if (blank) {
    ShowMessage(this, QStringLiteral("Вводимый текст пуст."), QString(), kStyleOkCancel, kIconExclamation);
    edit_->setFocus();
    return;
  }
  QDialog::accept();
}

void RubberInputDialog::reject() {
  if (buffer_ != nullptr) *buffer_ = edit_->text();
  QDialog::reject();
}

}  // namespace zelmar
