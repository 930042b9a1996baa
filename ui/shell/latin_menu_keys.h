#pragma once
// The Russian menu's accelerators on a Latin keyboard layout: its items are marked
// with Cyrillic letters ("&Файл", "П&росмотр"), which a Latin layout does not
// send. Alt with the key that carries the letter on the Russian layout opens the
// popup of the menu bar, and in an open popup the key alone chooses the item.
#include <QObject>

class QMenuBar;

namespace zelmar {

class ZelmarFrameWindow;

class LatinMenuKeys : public QObject {
  Q_OBJECT

 public:
  // Watches the application's keys for frame, while it shows the Russian menu.
  explicit LatinMenuKeys(ZelmarFrameWindow* frame);

  // The Cyrillic capital of a Latin layout's letter key (a Qt key code), or a
  // null character when the key carries none.
  static QChar CyrillicOfKey(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZelmarFrameWindow* frame_;
};

}  // namespace zelmar
