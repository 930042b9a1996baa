/*
 * Builds a fresh list of key sequences for a command number in one switch and keeps no state
 * between calls. A command without a case yields an empty list, so a caller may pass a number that
 * is not listed.
 */
#include "ui/shell/shortcuts.h"

#include "ui/shell/commands.h"

namespace zelmar {

QList<QKeySequence> CommandShortcuts(int command) {
  switch (command) {
    // The order matters: Ctrl+L is the one the menu shows, and Ctrl+F is a second way to the same
    // command.
    case kCmdFocusQuery: return {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::CTRL | Qt::Key_F)};
    case kCmdBack: return {QKeySequence(Qt::ALT | Qt::Key_Left)};
    case kCmdForward: return {QKeySequence(Qt::ALT | Qt::Key_Right)};
    case kCmdPreviousChapter: return {QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    case kCmdNextChapter: return {QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    // The dialogs. Ctrl+C stays the text view's own copy of the selected text.
    case kCmdCopy: return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    case kCmdChosenBooks: return {QKeySequence(Qt::CTRL | Qt::Key_B)};
    case kCmdInsertVerse: return {QKeySequence(Qt::CTRL | Qt::Key_I)};
    case kCmdSaveFound: return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    case kCmdTopicCatalogue: return {QKeySequence(Qt::CTRL | Qt::Key_T)};
    case kCmdJumpToVerse: return {QKeySequence(Qt::CTRL | Qt::Key_G)};
    case kCmdDictionary: return {QKeySequence(Qt::CTRL | Qt::Key_D)};
    case kCmdExit: return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    default: return {};
  }
}

}  // namespace zelmar
