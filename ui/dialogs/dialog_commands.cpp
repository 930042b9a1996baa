/*
 * Routes menu commands to the dialogs, using only what the DialogContext provides. Book commands
 * are handled ahead of the switch, and the other dialogs are created on the stack and run to their
 * end within the call. Results travel back through the context's pointers and callbacks. A missing
 * callback is skipped, while a missing book set, found list or catalogue makes its command return
 * false.
 */
#include "ui/dialogs/dialog_commands.h"

#include "engine/topics/topics_catalog.h"
#include "ui/dialogs/book_commands.h"
#include "ui/dialogs/books_dialog.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/copy_dialog.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/dialogs/recent_topics.h"
#include "ui/dialogs/topics_dialog.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/commands.h"

namespace zelmar {

namespace {

void RecentChanged(DialogContext& context) {
  if (context.recentTopicsChanged) context.recentTopicsChanged();
}

// A recent topic chosen from the menu goes first and runs; one whose topic is gone
// drops out of the list instead.
void RunRecentTopic(int place, DialogContext& context) {
  if (context.recentTopics == nullptr || context.catalog == nullptr) return;
  RecentTopics& recent = *context.recentTopics;
  // A menu place beyond the current list does nothing.
  if (place >= recent.Count()) return;
  // A negative index means the catalogue no longer has the topic. Prune then cleans the list, and
  // the menu is told to rebuild.
  if (recent.Resolve(*context.catalog, place) < 0) {
    recent.Prune(*context.catalog);
    RecentChanged(context);
    return;
  }
  if (place > 0) {
    recent.MoveToFront(place);
    RecentChanged(context);
  }
  // Place 0 is resolved, not place: after the move the chosen topic stands first, and its old
  // place may hold another one. Choosing place 2 of A, B, C leaves C, A, B.
  if (context.runTopic) context.runTopic(recent.Resolve(*context.catalog, 0));
}

}  // namespace

bool RunDialogCommand(int command, DialogContext& context) {
  if (IsBookCommand(command)) {
    if (context.bookSet == nullptr) return false;
    ApplyBookCommand(command, *context.bookSet, context.parent);
    // Called whatever ApplyBookCommand returns, so a cancelled books dialog triggers it too.
    if (context.bookSetChanged) context.bookSetChanged();
    return true;
  }
  switch (command) {
    case kCmdCopy: {
      if (context.foundVerses == nullptr) return false;
      CopyDialog dialog(context.parent, *context.foundVerses, context.textView,
                        context.currentVerse != nullptr ? *context.currentVerse : TVerse());
      dialog.Run();
      return true;
    }
    case kCmdTopicCatalogue: {
      if (context.catalog == nullptr) return false;
      // The dialog gets the same callbacks and recent list as the menu, so both ways of running a
      // topic act on the same state.
      TopicsDlgHooks hooks;
      hooks.runTopic = context.runTopic;
      hooks.recent = context.recentTopics;
      hooks.recentTopicsChanged = context.recentTopicsChanged;
      TopicsDlg dialog(context.parent, *context.catalog, hooks);
      dialog.Run();
      return true;
    }
    case kCmdDictionary: {
      DictionaryDlg dialog(context.parent, context.queryField, context.querySelection);
      dialog.Run();
      return true;
    }
    case kCmdRecentTopic1:
    case kCmdRecentTopic2:
    case kCmdRecentTopic3:
      // The three command numbers are consecutive, so 392 .. 394 become places 0 .. 2.
      RunRecentTopic(command - kCmdRecentTopic1, context);
      return true;
    default: return false;
  }
}

// captionIndex is used unchecked and must be a valid index of InterfaceCaptions.
bool ChooseVerse(QWidget* parent, int captionIndex, TVerse* verse) {
  ChooseVerseDialog dialog(parent, InterfaceCaptions[captionIndex], verse);
  return dialog.Run() == kCmdOk;
}

QStringList RecentTopicNames(const RecentTopics& recent) {
  QStringList names;
  for (const std::string& name : recent.Names()) names << FromWindows(name);
  return names;
}

}  // namespace zelmar
