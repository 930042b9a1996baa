#pragma once
// The query field. Typing Russian on a Latin keyboard: a letter key (A..Z and
// [ ] ; ' , .) types the Cyrillic letter of the same key of the Russian layout, in
// the case typed. Characters that are already Cyrillic pass unchanged, and so do
// keys with Ctrl, Alt or Meta, which belong to shortcuts and menus. A ':' or ','
// right after a digit stays as typed, so that a reference such as "Ин 3:16" can be
// typed on a Latin layout too.
//
// The conversion sits in the field itself, so that the keys which the history's
// completion pop-up hands on to the field are converted as well.
#include <QLineEdit>

namespace zelmar {

class QueryLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit QueryLineEdit(QWidget* parent = nullptr);

  // The character to type for a key press (Qt key code and its text) after the
  // character before the caret, or the text unchanged.
  static QString Convert(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text, QChar before);

  // The main dialog turns the conversion off when it closes.
  void SetConverting(bool on) { converting_ = on; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool converting_ = true;
};

}  // namespace zelmar
