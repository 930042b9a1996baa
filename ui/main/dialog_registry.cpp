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

MainDialogFactories& MainDialogs() {
  static MainDialogFactories factories;
  return factories;
}

void RegisterMainDialogs() {
  MainDialogFactories& dialogs = MainDialogs();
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
  // "Поиск" runs the topic by the mode and puts it among the recent topics, which
  // keep topics by number: a rename may give a topic another number.
  dialogs.topics = [](ZelmarDialog& owner) {
    TopicsCatalog* catalog = Topics();
    if (catalog == nullptr) return int(kCmdCancel);
    TopicsDlgHooks hooks;
    hooks.runTopic = [&owner, catalog](int topic) {
      const int number = catalog->TopicNumber(topic);
      owner.RunTopicSearch(number);
      owner.AddRecentTopic(number);
    };
    hooks.topicRenumbered = [&owner](int from, int to) { owner.RecentTopicRenumbered(from, to); };
    hooks.topicDeleted = [&owner](int number) { owner.RecentTopicDeleted(number); };
    TopicsDlg dialog(&owner, *catalog, hooks);
    return dialog.Run() == kCtlRunTopic ? int(kCmdOk) : int(kCmdCancel);
  };
}

}  // namespace zelmar
