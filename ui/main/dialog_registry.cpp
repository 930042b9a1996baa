/*
 * Builds the functions through which the main dialog opens its modal dialogs. Each creates its
 * dialog on the stack over owner, runs it and returns its result. The topics entry also ties the
 * catalogue dialog back to the main dialog through hooks.
 */
#include "ui/main/dialog_registry.h"

#include "engine/topics/topics_catalog.h"
#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/copy_dialog.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/dialogs/topics_dialog.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/commands.h"
#include "ui/textview/hilited_edit.h"

namespace zelmar {

MainDialogFactories StandardMainDialogs() {
  MainDialogFactories dialogs;
  dialogs.copy = [](ZelmarDialog& owner) {
    CopyDialog dialog(&owner, owner.foundList().Verses(), owner.textView(), owner.currentVerse());
    return dialog.Run();
  };
  dialogs.chooseVerse = [](ZelmarDialog& owner, const QString& caption, TVerse& verse) {
    ChooseVerseDialog dialog(&owner, caption, &verse);
    return dialog.Run();
  };
  dialogs.dictionary = [](ZelmarDialog& owner) {
    DictionaryDlg dialog(&owner, owner.queryEdit(), owner.savedQuerySelection());
    return dialog.Run();
  };
  dialogs.topics = [](ZelmarDialog& owner) {
    TopicsCatalog* catalogue = Topics();
    // Without a catalogue no dialog opens, and the caller sees the same 2 as after Cancel.
    if (catalogue == nullptr) return 2;
    TopicsDlgHooks hooks;
    // The hooks last no longer than this call, so they may hold owner by reference.
    // topicRenumbered and topicDeleted stay unset, and TopicsDlg tests them before calling.
    hooks.runTopic = [&owner](int topic) { owner.RunTopicSearch(topic); };
    hooks.recent = &owner.recentTopics();
    hooks.recentTopicsChanged = [&owner] { owner.RebuildRecentTopicItems(); };
    hooks.russian = owner.ShowsRussianMenu();
    TopicsDlg dialog(&owner, *catalogue, std::move(hooks));
    return dialog.Run();
  };
  return dialogs;
}

}  // namespace zelmar
