#pragma once
// Idle processing on the Qt event loop: a turn runs when the loop has nothing else
// queued (a zero-time timer), and a turn that reports more work schedules the next
// one, so deferred work runs one group per turn and input is handled between turns.
#include <QObject>
#include <QTimer>
#include <functional>

namespace zelmar {

class IdleLoop : public QObject {
  Q_OBJECT

 public:
  // Returns true when another turn is wanted.
  using Turn = std::function<bool()>;

  explicit IdleLoop(QObject* parent = nullptr);

  void SetTurn(Turn turn) { turn_ = std::move(turn); }
  // Schedules a turn unless one is already pending.
  void Wake();
  // True while a turn is scheduled.
  bool Pending() const { return timer_.isActive(); }
  // Runs turns until none is wanted (at most limit turns); for start-up and tests.
  void RunUntilIdle(int limit = 1000);

 private:
  void RunTurn();

  QTimer timer_;
  Turn turn_;
};

}  // namespace zelmar
