/*
 * Translates letters and digits by arithmetic, since both code sets run in step there, and the
 * rest by a switch. Key_C, two past Key_A, gives 0x43. The shifted and plain characters of a
 * punctuation key share one case.
 */
#include "ui/shell/virtual_keys.h"

#include <Qt>

namespace zelmar {

int VirtualKeyOfQtKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_F1: return kVkF1;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
  }
}

}  // namespace zelmar
