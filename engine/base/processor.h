#pragma once
// What the processor offers beyond the build's baseline (x86-64: SSE2), for the
// loops that have a version of their own for it.

namespace zelmar {

// True when the processor has AVX2 with POPCNT, BMI1 and BMI2 (every processor
// with AVX2 has the other three in practice). Read once; false off x86.
bool HasAvx2Set();

}  // namespace zelmar
