#pragma once
// Reading one input file of the builder whole: the USFM books, the dictionary's
// files. Only a regular file is read (a FIFO, a device or a folder in its place is
// refused without waiting on it), and none larger than a bound that fits what it
// holds, so that a hostile input is an error naming it, never a hang or a
// failed allocation.
#include <cstdint>
#include <string>

#include "engine/base/status.h"

namespace zelmar::builder {

// "path: reason" when the file is missing (not found), is not a regular file or
// is larger than limit bytes (an invalid argument), or cannot be opened or read
// (an I/O error).
Status ReadInputFile(const std::string& path, std::uint64_t limit, std::string* bytes);

}  // namespace zelmar::builder
