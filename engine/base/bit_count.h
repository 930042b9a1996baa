#pragma once
// Counting the bits set in a run of bytes.
#include <cstddef>
#include <cstdint>

namespace zelmar {

// The bits set in bytes p[0 .. n), each byte and-ed with mask first: eight bytes
// at a time, by the processor's POPCNT where the loops may use it (processor.h),
// else by halves (the baseline x86-64 target lacks the instruction, and
// std::popcount becomes a library call there).
size_t CountSetBits(const uint8_t* p, size_t n, uint8_t mask = 0xFF);

}  // namespace zelmar
