#include "ui/shell/latin_menu_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

namespace {

// The letter an item's text marks with '&', in capitals; null when none.
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return {};
}

}  // namespace

LatinMenuKeys::LatinMenuKeys(ZelmarFrameWindow* frame) : QObject(frame), frame_(frame) {
  qApp->installEventFilter(this);
}

QChar LatinMenuKeys::CyrillicOfKey(int qtKey) {
  const int key = VirtualKeyOfQtKey(qtKey);
  if (!IsLetterKey(key)) return {};
  const int letter = KeyToCyrillic(key);
  if (letter < 0xC0) return {};
  return QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(letter))));
}

bool LatinMenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !frame_->ShowsRussianMenu()) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Only the keys of a Latin layout: a Cyrillic layout sends the letters itself.
  if (!text.isEmpty() && text.front().unicode() >= 128) return QObject::eventFilter(watched, event);
  const QChar letter = CyrillicOfKey(key->key());
  if (letter.isNull()) return QObject::eventFilter(watched, event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;

  if (qobject_cast<QMenu*>(watched) != nullptr || qobject_cast<QMenuBar*>(watched) != nullptr) {
    // An open popup, or the menu bar when Alt has given it the keys, chooses its
    // items by the letter the key types: give it the Cyrillic one.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier && modifiers != Qt::AltModifier) {
      return false;
    }
    // A menu of Latin items (a text field's own) keeps its letters.
    if (!text.isEmpty()) {
      for (QAction* action : static_cast<QWidget*>(watched)->actions()) {
        if (MnemonicOf(action->text()) == text.front().toUpper()) return false;
      }
    }
    QKeyEvent cyrillic(QEvent::KeyPress, letter.unicode(), key->modifiers(), QString(letter.toLower()),
                       key->isAutoRepeat(), static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(watched, &cyrillic);
    return true;
  }
  // Alt with a letter key in the main window opens that popup of the menu bar.
  if (modifiers != Qt::AltModifier || QApplication::activeModalWidget() != nullptr) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != frame_) return false;
  QMenuBar* bar = frame_->menuBar();
  for (QAction* popup : bar->actions()) {
    if (popup->isVisible() && popup->isEnabled() && MnemonicOf(popup->text()) == letter) {
      bar->setActiveAction(popup);
      return true;
    }
  }
  return false;
}

}  // namespace zelmar
