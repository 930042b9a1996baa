/*
 * Runs the turn function from a zero-interval single-shot timer that only Wake starts, so a turn
 * wanting no more work leaves it stopped.
 */
#include "ui/shell/idle_loop.h"

namespace zelmar {

IdleLoop::IdleLoop(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &IdleLoop::RunTurn);
}

void IdleLoop::Wake() {
  if (!timer_.isActive()) timer_.start();
}

void IdleLoop::RunTurn() {
  if (turn_ && turn_()) Wake();
}

void IdleLoop::RunUntilIdle(int limit) {
  for (int i = 0; i < limit && timer_.isActive(); ++i) {
    // Stopped first, so that an active timer after the turn means another was asked for.
    timer_.stop();
    RunTurn();
  }
}

}  // namespace zelmar
