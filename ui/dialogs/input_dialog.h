#pragma once
// A one-line text prompt that widens itself to show a long prompt whole and
// refuses an empty or blank answer.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace zelmar {

class RubberInputDialog : public QDialog {
  Q_OBJECT

 public:
  // buffer: the caller's text, shown at start and written on OK; bufferSize counts
  // a terminator as the callers' buffers always did, so the field takes
  // bufferSize - 1 characters.
  RubberInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                    QString* buffer, int bufferSize = 99);

  // 1 (OK, the buffer holds the typed text) or 2 (Cancel).
  int Run();

  QLineEdit* edit() const { return edit_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  QString* buffer_;
  QLabel* prompt_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace zelmar
