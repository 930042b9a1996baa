/*
 * Turns Latin letters typed into an edit field into Cyrillic ones by handing QLineEdit a changed
 * copy of the key event. keyPressEvent decides whether a key may be replaced, CyrillicOfTypedKey
 * what it becomes.
 */
#include "ui/dialogs/zedit.h"

#include <QKeyEvent>

#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

QChar CyrillicOfTypedKey(int virtualKey, QChar ch) {
  if (!IsLetterKey(virtualKey) || ch.unicode() >= 128) return ch;
  const int mapped = TypedCharToCyrillic(ch.unicode());
  if (mapped == ch.unicode()) return ch;
  // The mapped value is a byte of code page 1251: 0xE9 becomes U+0439.
  return QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(mapped))));
}

ZEdit::ZEdit(QWidget* parent) : QLineEdit(parent) {}

void ZEdit::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOfQtKey(event->key());
  lastKeyWasLetter_ = IsLetterKey(key);
  const QString text = event->text();
  // Combinations with Ctrl, Alt or Meta are left alone, so shortcuts such as Ctrl+C keep working.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (lastKeyWasLetter_ && plain && text.size() == 1) {
    const QChar mapped = CyrillicOfTypedKey(key, text.front());
    if (mapped != text.front()) {
      QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(mapped),
                         event->isAutoRepeat(), static_cast<ushort>(event->count()));
      QLineEdit::keyPressEvent(&replaced);
      // Qt passes an ignored key on to the parent widget, so the copy's answer must be carried
      // back.
      event->setAccepted(replaced.isAccepted());
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace zelmar
