#pragma once
// The main dialog's commands that open the dialogs of this folder, in one place:
// the main dialog fills a DialogContext with references to its state once, and its
// command handler passes the commands on to RunDialogCommand.
//
//   331        copy dialog over the found list, the text view and the current verse
//   341 .. 354 book commands (342: the books dialog), then bookSetChanged()
//   381        topic catalogue dialog; "Поиск" runs the topic through runTopic and
//              updates the recent topics
//   504        dictionary dialog, inserting into the query field
//   392 .. 394 a recent topic: moved to the front and run through runTopic
// Insert verse (387) and jump to verse (423) need the main dialog's own follow-up;
// they use ChooseVerse and act on its answer.
#include <QStringList>
#include <functional>

#include "engine/search/book_groups.h"
#include "engine/text/bible.h"

class QLineEdit;
class QWidget;

namespace zelmar {

class BitVector;
class HilitedEdit;
class RecentTopics;
class TopicsCatalog;
struct QuerySelection;

struct DialogContext {
  QWidget* parent = nullptr;
  BookSet* bookSet = nullptr;
  const BitVector* foundVerses = nullptr;
  const TVerse* currentVerse = nullptr;
  const HilitedEdit* textView = nullptr;
  QLineEdit* queryField = nullptr;
  QuerySelection* querySelection = nullptr;
  TopicsCatalog* catalog = nullptr;
  RecentTopics* recentTopics = nullptr;
  // Runs topic index against the found list by the search mode.
  std::function<void(int topic)> runTopic;
  // The recent topics changed: rebuild their menu items (RecentTopicNames).
  std::function<void()> recentTopicsChanged;
  // A book command ran: the deferred refresh must run RefreshBookSet.
  std::function<void()> bookSetChanged;
};

// True when command is one of the commands above and was run.
bool RunDialogCommand(int command, DialogContext& context);

// Runs the choose-verse dialog with caption entry captionIndex of the interface
// captions over verse; true after OK (verse holds the chosen verse).
bool ChooseVerse(QWidget* parent, int captionIndex, TVerse* verse);

// The names of the recent topics for the menu items 392 .. 394, Unicode.
QStringList RecentTopicNames(const RecentTopics& recent);

}  // namespace zelmar
