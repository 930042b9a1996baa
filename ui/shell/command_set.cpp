/*
 * Creates one QAction per command number on demand and sends its trigger through Execute to the
 * installed handler. The handler and enabler are looked up at the time of each call, so they may
 * be set before or after the actions are added.
 */
#include "ui/shell/command_set.h"

#include "ui/shell/hints.h"
#include "ui/shell/shortcuts.h"

namespace zelmar {

CommandSet::CommandSet(QObject* parent) : QObject(parent) {}

QAction* CommandSet::Add(int command) {
  if (QAction* existing = Action(command)) return existing;
  auto* action = new QAction(this);
  action->setObjectName(QStringLiteral("command%1").arg(command));
  action->setData(command);
  // An empty status tip still clears the hint field when the item is highlighted.
  action->setStatusTip(HintText(command));
  // Shortcuts sit on the shared action alone; a second action with the same keys would make them
  // ambiguous in Qt.
  action->setShortcuts(CommandShortcuts(command));
  connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
  actions_.insert(command, action);
  return action;
}

QAction* CommandSet::Action(int command) const { return actions_.value(command, nullptr); }

// The signal follows the handler, so listeners see the state the handler left.
void CommandSet::Execute(int command) {
  if (handler_) handler_(command);
  emit executed(command);
}

bool CommandSet::IsEnabled(int command) const { return !enabler_ || enabler_(command); }

void CommandSet::UpdateEnabling() {
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    const bool enabled = IsEnabled(it.key());
    if (it.value()->isEnabled() != enabled) it.value()->setEnabled(enabled);
  }
}

}  // namespace zelmar
