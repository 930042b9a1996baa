#include "engine/search/topic.h"

namespace zelmar {

// The positions start small and grow by 4 KB: most topics never hold any.
Topic::Topic(int32_t n) : BitVector(n), occurrences_(1, 4096) {}

}  // namespace zelmar
