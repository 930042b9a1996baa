#pragma once
// Writer of Huffman-coded string files (layout in coded_file_format.h): the code is
// built from the byte frequencies of the strings themselves, terminators included.
#include <cstdint>
#include <string>
#include <vector>

namespace zelmar {

struct CodedFileImage {
  std::string bytes;                    // the whole file
  std::vector<std::uint32_t> offsets;   // where each string begins, in order
};

// Codes the strings (none may hold a 0 byte: it ends a string). The tree has at
// most 511 nodes, since there are at most 256 leaves.
CodedFileImage EncodeCodedFile(const std::vector<std::string>& strings);

}  // namespace zelmar
