#include "engine/base/processor.h"

#include <atomic>

namespace zelmar {
namespace {

std::atomic<bool> baselineLoops{false};

}  // namespace

bool HasAvx2Set() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = [] {
    __builtin_cpu_init();  // may run before the library's own initialisation
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
  }();
  return has;
#else
  return false;
#endif
}

bool UseAvx2Loops() { return HasAvx2Set() && !baselineLoops.load(std::memory_order_relaxed); }

void SetBaselineLoops(bool baseline) { baselineLoops.store(baseline, std::memory_order_relaxed); }

}  // namespace zelmar
