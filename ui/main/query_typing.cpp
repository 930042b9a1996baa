#include "ui/main/query_typing.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

LatinToCyrillicTyping::LatinToCyrillicTyping(QObject* parent) : QObject(parent) {}

QString LatinToCyrillicTyping::Convert(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (text.size() != 1 || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return text;
  // The key noted going down decides; the character that follows it is converted.
  if (!IsLetterKey(VirtualKeyOfQtKey(qtKey))) return text;
  const char16_t typed = text.front().unicode();
  if (typed >= 128) return text;
  const int converted = TypedCharToCyrillic(typed);
  if (converted == typed) return text;
  return QString(QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(converted)))));
}

bool LatinToCyrillicTyping::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString converted = Convert(key->key(), key->modifiers(), key->text());
    if (converted != key->text()) {
      QKeyEvent replacement(QEvent::KeyPress, key->key(), key->modifiers(), converted, key->isAutoRepeat(),
                            static_cast<ushort>(key->count()));
      QCoreApplication::sendEvent(watched, &replacement);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelmar
