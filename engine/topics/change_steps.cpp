/*
 * Counts steps only while the variable holds a positive number: at 2, the second call ends the
 * process.
 */
#include "engine/topics/change_steps.h"

#include <unistd.h>

#include <cstdlib>

namespace zelmar {

void ChangeStepDone() {
  static long done = 0;
  const char* stop = std::getenv("ZELMAR_TOPICS_STOP_AFTER");
  if (stop == nullptr) return;
  const long after = std::strtol(stop, nullptr, 10);
  if (after > 0 && ++done >= after) ::_exit(kStoppedExitCode);
}

}  // namespace zelmar
