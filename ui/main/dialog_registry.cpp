#include "ui/main/dialog_registry.h"

#include "ui/dialogs/choose_verse_dialog.h"
#include "ui/dialogs/copy_dialog.h"
#include "ui/dialogs/dictionary_dialog.h"
#include "ui/main/zelmar_dialog.h"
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
  // The topic catalogue dialog (381) plugs in here as
  //   dialogs.topics = [](ZelmarDialog& owner) { return TopicsDlg(&owner, ...).Run(); };
  // until then its command stays disabled.
}

}  // namespace zelmar
