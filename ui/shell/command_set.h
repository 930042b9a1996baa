#pragma once
// The commands of the main window as QActions keyed by their numeric identifiers:
// the menus and the tool bar share one action per command, every trigger goes to
// one handler, and one enabler answers for all of them, so enabling is decided in
// one place from the program's state.
#include <QAction>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

namespace zelmar {

class CommandSet : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(int command)>;
  using Enabler = std::function<bool(int command)>;

  explicit CommandSet(QObject* parent = nullptr);

  // The action of command, created on first use with the command's hint.
  QAction* Add(int command);
  // Null when the command has no action.
  QAction* Action(int command) const;
  QList<int> Commands() const { return actions_.keys(); }

  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  void SetEnabler(Enabler enabler) { enabler_ = std::move(enabler); }

  // Runs command as a trigger of its action would (also for commands without one).
  void Execute(int command);
  // True when the enabler (if any) enables command.
  bool IsEnabled(int command) const;
  // Asks the enabler for every action and enables or disables it.
  void UpdateEnabling();

 signals:
  void executed(int command);

 private:
  QMap<int, QAction*> actions_;
  Handler handler_;
  Enabler enabler_;
};

}  // namespace zelmar
