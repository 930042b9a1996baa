#pragma once
// Typing Russian on a Latin keyboard: in the field it watches, a letter key (A..Z
// and [ ] ; ' , .) types the Cyrillic letter of the same key of the Russian layout,
// in the case typed. Characters that are already Cyrillic pass unchanged.
#include <QObject>

namespace zelmar {

class LatinToCyrillicTyping : public QObject {
  Q_OBJECT

 public:
  explicit LatinToCyrillicTyping(QObject* parent = nullptr);

  // The character to type for a key press (Qt key code and its text), or the text
  // unchanged.
  static QString Convert(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zelmar
