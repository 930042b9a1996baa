/*
 * Draws the pictures with QPainter as vectors instead of loading bitmaps. Render makes a
 * transparent pixmap, scales the painter so that its width is 20 units, and calls a drawing
 * function that knows nothing of the final size. ToolBarIcon passes it Draw, which picks the
 * picture by number and builds it from small helpers such as Page, Lines and Venn; the window and
 * message icons pass it DrawOpenBook. The helpers set the pen and brush they need, so what one
 * leaves behind does not matter to the next.
 */
#include "ui/shell/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace zelmar {

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kBlue(0x1f, 0x4e, 0x9a);
const QColor kLightBlue(0x8f, 0xb4, 0xe8);
const QColor kRed(0xc0, 0x1c, 0x1c);
const QColor kGreen(0x1e, 0x7a, 0x2e);
const QColor kPaper(0xff, 0xff, 0xf4);
const QColor kLeather(0x7a, 0x3b, 0x12);
const QColor kGold(0xd8, 0xa0, 0x20);

// Pictures are drawn on a 20 by 20 grid; the painter is scaled for larger sizes.
void Page(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
}

// Draws up to count text lines, 3 units apart, and stops 2 units short of the bottom. For the page
// at top 1.5 and height 16, y runs 4.5, 7.5, 10.5, 13.5; the fifth, 16.5, is past 15.5, so a count
// of 5 gives four lines.
void Lines(QPainter& p, QRectF r, int count) {
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
  for (int i = 0; i < count; ++i) {
    const qreal y = r.top() + 3 + i * 3;
    if (y > r.bottom() - 2) break;
    p.drawLine(QPointF(r.left() + 2.5, y + 0.5), QPointF(r.right() - 2.5, y + 0.5));
  }
}

// The left circle stands for the verses found before and the right one for the new search; they
// overlap from x 7.5 to 12.5. The filled part is what the search mode keeps.
void Venn(QPainter& p, int mode) {
  const QRectF a(1.5, 4.5, 11, 11);
  const QRectF b(7.5, 4.5, 11, 11);
  QPainterPath left;
  left.addEllipse(a);
  QPainterPath right;
  right.addEllipse(b);
  QPainterPath filled;
  switch (mode) {
    case 0: filled = right; break;                    // replace: the new set
    case 1: filled = left.intersected(right); break;  // refine
    case 2: filled = left.united(right); break;       // include
    default: filled = left.subtracted(right); break;  // exclude
  }
  // The fill is painted first without a pen, and both outlines go over it, so the circles stay
  // whole whichever part is filled.
  p.setPen(Qt::NoPen);
  p.setBrush(kLightBlue);
  p.drawPath(filled);
  p.setBrush(Qt::NoBrush);
  // In replace mode the old set is dropped, so its circle is only grey.
  p.setPen(QPen(mode == 0 ? QColor(0x90, 0x90, 0x90) : kInk, 1));
  p.drawEllipse(a);
  p.setPen(QPen(kInk, 1));
  p.drawEllipse(b);
}

// The two shapes mirror each other about x = 10 (3 becomes 17), so a change to one needs the same
// change in the other. The points end at y = 16, which leaves room for the outline in the 19 units
// of an arrow picture.
void Arrow(QPainter& p, bool forward) {
  QPainterPath path;
  if (forward) {
    path.moveTo(3, 7);
    path.lineTo(10, 7);
    path.lineTo(10, 3);
    path.lineTo(17, 9.5);
    path.lineTo(10, 16);
    path.lineTo(10, 12);
    path.lineTo(3, 12);
  } else {
    path.moveTo(17, 7);
    path.lineTo(10, 7);
    path.lineTo(10, 3);
    path.lineTo(3, 9.5);
    path.lineTo(10, 16);
    path.lineTo(10, 12);
    path.lineTo(17, 12);
  }
  path.closeSubpath();
  p.setPen(QPen(kInk, 1));
  p.setBrush(kGreen);
  p.drawPath(path);
}

void Book(QPainter& p, QRectF r, const QColor& cover) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(cover);
  p.drawRect(r);
  p.setPen(QPen(kGold, 1));
  p.drawLine(QPointF(r.left() + 2, r.top() + 2.5), QPointF(r.right() - 2, r.top() + 2.5));
}

void Draw(QPainter& p, int id) {
  switch (id) {
    case kPictureSearch: {
      p.setPen(QPen(kInk, 2));
      p.setBrush(QColor(0xd8, 0xea, 0xff));
      p.drawEllipse(QRectF(3, 3, 9, 9));
      p.setPen(QPen(kLeather, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
      break;
    }
    case kPictureModeReplace: Venn(p, 0); break;
    case kPictureModeRefine: Venn(p, 1); break;
    case kPictureModeInclude: Venn(p, 2); break;
    case kPictureModeExclude: Venn(p, 3); break;
    case kPictureBooks: {
      Book(p, QRectF(2.5, 3.5, 4, 14), kLeather);
      Book(p, QRectF(7.5, 5.5, 4, 12), kBlue);
      Book(p, QRectF(12.5, 2.5, 5, 15), kGreen);
      break;
    }
    case kPictureInsertVerse:
    case kPictureDeleteVerse:
    case kPictureClearList: {
      const QRectF page(2.5, 1.5, 12, 16);
      Page(p, page);
      Lines(p, page, 5);
      // The three list pictures share the page and differ in the sign over its lower right corner:
      // a green plus, a red minus or a red cross.
      p.setPen(QPen(id == kPictureInsertVerse ? kGreen : kRed, 2.2));
      if (id == kPictureInsertVerse) {
        p.drawLine(QPointF(14, 10), QPointF(14, 18));
        p.drawLine(QPointF(10, 14), QPointF(18, 14));
      } else if (id == kPictureDeleteVerse) {
        p.drawLine(QPointF(10, 14), QPointF(18, 14));
      } else {
        p.drawLine(QPointF(10.5, 10.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 10.5), QPointF(10.5, 17.5));
      }
      break;
    }
    case kPictureSaveFound: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kBlue);
      p.drawRect(QRectF(2.5, 2.5, 15, 15));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 2.5, 9, 6));
      p.setBrush(QColor(0xc8, 0xc8, 0xc8));
      p.drawRect(QRectF(5.5, 11.5, 9, 6));
      p.setBrush(kBlue);
      p.drawRect(QRectF(11.5, 3.5, 2, 4));
      break;
    }
    case kPictureTopics: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kGold);
      p.drawRect(QRectF(1.5, 5.5, 17, 12));
      p.drawRect(QRectF(1.5, 3.5, 7, 2));
      Page(p, QRectF(4.5, 7.5, 11, 8));
      // The rectangle starts one unit above the page drawn before it, which moves the lines up by
      // one, to 10 and 13.
      Lines(p, QRectF(4.5, 6.5, 11, 9), 3);
      break;
    }
    case kPicturePreviousChapter: Arrow(p, false); break;
    case kPictureNextChapter: Arrow(p, true); break;
    case kPictureCopy: {
      const QRectF back(2.5, 1.5, 10, 12);
      Page(p, back);
      Lines(p, back, 3);
      const QRectF front(7.5, 6.5, 10, 12);
      Page(p, front);
      Lines(p, front, 3);
      break;
    }
    case kPictureHelp: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(0xff, 0xe0, 0x60));
      p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
      QFont font(QStringLiteral("DejaVu Sans"));
      // The size is in grid units, as the painter's scale applies to text too: 14 becomes 28
      // pixels in the double-size picture.
      font.setPixelSize(14);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kBlue);
      p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    default: break;
  }
}

// An open book with a cross on its left page: the program's own mark.
void DrawOpenBook(QPainter& p) {
  p.setPen(QPen(kInk, 0.6));
  p.setBrush(kLeather);
  p.drawRoundedRect(QRectF(1, 4, 18, 13), 1.5, 1.5);
  p.setBrush(kPaper);
  // The pages meet at x = 10, and the right one mirrors the left (2.2 becomes 17.8), so their
  // curves must be changed together.
  QPainterPath left;
  left.moveTo(10, 6);
  left.cubicTo(7, 4.2, 4, 4.2, 2.2, 5);
  left.lineTo(2.2, 15.4);
  left.cubicTo(4, 14.6, 7, 14.6, 10, 16.2);
  left.closeSubpath();
  QPainterPath right;
  right.moveTo(10, 6);
  right.cubicTo(13, 4.2, 16, 4.2, 17.8, 5);
  right.lineTo(17.8, 15.4);
  right.cubicTo(16, 14.6, 13, 14.6, 10, 16.2);
  right.closeSubpath();
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(QPen(kGold.darker(130), 1.1));
  p.drawLine(QPointF(6, 6.8), QPointF(6, 13.2));
  p.drawLine(QPointF(4.2, 8.8), QPointF(7.8, 8.8));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.6));
  for (int i = 0; i < 4; ++i) {
    const qreal y = 7.3 + i * 2;
    p.drawLine(QPointF(11.5, y), QPointF(16.5, y));
  }
}

// Both axes are scaled by side alone, so height cuts the picture and does not squash it: side 40
// and height 38 give a scale of 2 and show the top 19 units. A negative height means a square.
QPixmap Render(int side, const std::function<void(QPainter&)>& draw, int height = -1) {
  if (height < 0) height = side;
  QPixmap pixmap(side, height);
  // A new QPixmap has undefined contents, so it must be cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / 20.0, side / 20.0);
  draw(painter);
  return pixmap;
}

}  // namespace

QIcon ToolBarIcon(int pictureId) {
  // Draw paints nothing for a number it does not know, which would give a blank picture and not a
  // null icon, so such numbers are turned away here. That includes 701 and 702, which have
  // functions of their own. A new tool bar picture needs a case both here and in Draw.
  switch (pictureId) {
    case kPictureSearch: case kPictureModeReplace: case kPictureModeRefine:
    case kPictureModeInclude: case kPictureModeExclude: case kPictureBooks:
    case kPictureInsertVerse: case kPictureDeleteVerse: case kPictureClearList:
    case kPictureSaveFound: case kPictureTopics: case kPicturePreviousChapter:
    case kPictureNextChapter: case kPictureCopy: case kPictureHelp:
      break;
    default:
      return {};
  }
  const bool arrow = pictureId == kPicturePreviousChapter || pictureId == kPictureNextChapter;
  QIcon icon;
  for (const int scale : {1, 2}) {
    const int side = 20 * scale;
    icon.addPixmap(Render(side, [pictureId](QPainter& p) { Draw(p, pictureId); },
                          arrow ? 19 * scale : side));
  }
  return icon;
}

QIcon MainWindowIcon() {
  QIcon icon;
  // Each size is drawn anew from the vectors, with a scale from 0.8 at 16 pixels to 3.2 at 64, so
  // none is a resampled copy.
  for (const int side : {16, 32, 48, 64}) icon.addPixmap(Render(side, DrawOpenBook));
  return icon;
}

QPixmap MessagePicture(int side) { return Render(side, DrawOpenBook); }

}  // namespace zelmar
