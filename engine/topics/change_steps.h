#pragma once
// Steps of a topic change. Every change of the catalogue is a sequence of steps
// (a file written and flushed, a rename, a removal), ordered so that stopping
// after any of them leaves the old or the new catalogue complete. Each step ends
// with ChangeStepDone().
//
// For the tests that stop a change after each step: when the environment
// variable ZELMAR_TOPICS_STOP_AFTER holds a number N > 0, the process ends at
// once (_exit with kStoppedExitCode) when its N-th step is done, as a kill would
// end it.
namespace zelmar {

inline constexpr int kStoppedExitCode = 86;

void ChangeStepDone();

}  // namespace zelmar
