#pragma once
// Dialog layouts are given in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down. These convert them to
// pixels for a font, so a dialog keeps its proportions in any face and size.
#include <QFont>
#include <QRect>
#include <QSize>

namespace zelmar {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return (units * baseWidth_ + 2) / 4; }
  int Y(int units) const { return (units * baseHeight_ + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }
  QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace zelmar
