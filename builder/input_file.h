#pragma once
// Reading one input file of the builder whole: the USFM books, the dictionary's
// files. Only a regular file is read (a FIFO, a device or a folder in its place is
// refused without waiting on it), and none larger than a bound that fits what it
// holds, so that a hostile input is an error naming it, never a hang or a
// failed allocation.
#include <cstdint>
#include <string>

namespace zelmar::builder {

// False with "path: reason" when the file cannot be opened, is not a regular
// file, is larger than limit bytes or cannot be read.
bool ReadInputFile(const std::string& path, std::uint64_t limit, std::string* bytes, std::string* error);

}  // namespace zelmar::builder
