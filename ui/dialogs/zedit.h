#pragma once
// An edit field that types Russian on a Latin keyboard layout: the letter keys and
// the keys [ ] ; ' , . give the Cyrillic letters of the same keys, in the case
// that was typed. Characters that are already Cyrillic pass unchanged.
#include <QLineEdit>

namespace zelmar {

// The Cyrillic letter that a character typed on a letter key stands for; ch itself
// when the key carries no letter or the character is not one of a Latin layout.
QChar CyrillicOfTypedKey(int virtualKey, QChar ch);

class ZEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ZEdit(QWidget* parent = nullptr);

  bool lastKeyWasLetter() const { return lastKeyWasLetter_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool lastKeyWasLetter_ = false;
};

}  // namespace zelmar
