#pragma once
// What the processor offers beyond the build's baseline (x86-64: SSE2), for the
// loops that have a version of their own for it.

namespace zelmar {

// True when the processor has AVX2 with POPCNT, BMI1 and BMI2 (every processor
// with AVX2 has the other three in practice). Read once; false off x86.
bool HasAvx2Set();

// Whether the loops that have a version for this set (the open's checks, the
// bit counts) take it: HasAvx2Set(), unless the baseline versions were asked for
// (SetBaselineLoops), so that tests run those on a processor that has more.
bool UseAvx2Loops();
void SetBaselineLoops(bool baseline);

}  // namespace zelmar
