/*
 * Rewrites key presses on their way into the query field. keyPressEvent finds the character before
 * the insertion point, lets the static Convert decide, and hands the base class a substitute event
 * only when the text changed. Convert keeps no state, so it works without a field.
 */
#include "ui/main/query_typing.h"

#include <QKeyEvent>

#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

QueryLineEdit::QueryLineEdit(QWidget* parent) : QLineEdit(parent) {}

QString QueryLineEdit::Convert(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text, QChar before) {
  if (text.size() != 1 || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return text;
  // The key noted going down decides; the character that follows it is converted.
  if (!IsLetterKey(VirtualKeyOfQtKey(qtKey))) return text;
  const char16_t typed = text.front().unicode();
  if (typed >= 128) return text;
  if ((typed == u':' || typed == u',') && before.isDigit()) return text;
  const int converted = TypedCharToCyrillic(typed);
  if (converted == typed) return text;
  return QString(QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(converted)))));
}

void QueryLineEdit::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    // The field says returnPressed, on which the dialog searches; the key goes no
    // further, so that it searches once.
    QLineEdit::keyPressEvent(event);
    event->accept();
    return;
  }
  if (converting_) {
    // Typing replaces a selection, so what will precede the new character stands left of the
    // selection's start. With "abc" selected in "3abc", that is '3' wherever the cursor is.
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const QChar before = caret > 0 ? text().at(caret - 1) : QChar();
    const QString converted = Convert(event->key(), event->modifiers(), event->text(), before);
    if (converted != event->text()) {
      QKeyEvent replacement(QEvent::KeyPress, event->key(), event->modifiers(), converted, event->isAutoRepeat(),
                            static_cast<ushort>(event->count()));
      QLineEdit::keyPressEvent(&replacement);
      // The base class answered on the substitute, so its verdict is copied to the event Qt is
      // delivering.
      event->setAccepted(replacement.isAccepted());
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace zelmar
