#include "engine/base/processor.h"

#include <atomic>

// The C library's header declares _Bool, which only GCC takes in C++.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define ZELMAR_CPU_FEATURES_FROM_LIBC 1
#endif

namespace zelmar {
namespace {

std::atomic<bool> baselineLoops{false};

}  // namespace

bool HasAvx2Set() {
#if defined(ZELMAR_CPU_FEATURES_FROM_LIBC)
  // The C library has asked the processor already: asking again costs a fresh
  // process tens of microseconds under a hypervisor, where every cpuid traps.
  static const bool has = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(BMI1) &&
                          CPU_FEATURE_ACTIVE(BMI2);
  return has;
#elif defined(__x86_64__) || defined(__i386__)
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
