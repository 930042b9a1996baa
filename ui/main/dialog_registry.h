#pragma once
// The modal dialogs that the main dialog's commands open: copying (331), the topic
// catalogue (381), choosing a verse (387 insert, 423 jump) and the dictionary
// (504). (The books dialog, 342, belongs to the book commands.) Each is a factory
// that runs its dialog over the main dialog and returns the closing button (1 OK,
// 2 Cancel). A command whose factory is not set is disabled in the menus and on the
// tool bar.
//
// The main dialog holds its factories; the application gives it
// StandardMainDialogs(), a test may give it others.
#include <QString>
#include <functional>

#include "engine/text/bible.h"

namespace zelmar {

class ZelmarDialog;

struct MainDialogFactories {
  std::function<int(ZelmarDialog& owner)> copy;
  std::function<int(ZelmarDialog& owner)> topics;
  // Edits verse in place; caption is the entry of InterfaceCaptions for the use.
  std::function<int(ZelmarDialog& owner, const QString& caption, TVerse& verse)> chooseVerse;
  std::function<int(ZelmarDialog& owner)> dictionary;
};

// The factories of the program's own dialogs.
MainDialogFactories StandardMainDialogs();

}  // namespace zelmar
