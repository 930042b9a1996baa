#pragma once
// A Huffman-coded string file (text.d2): a code tree in a small header, then
// zero-terminated strings, each coded on its own from a byte boundary, so that a
// reader can seek to the offset of any string and decode it alone.
// All numbers are little-endian.
//
//   offset               width          field
//   0                    i16            N: nodes of the code tree (L < N <= 1024)
//   2                    i16            L: leaves; the leaves are the nodes 0 .. L-1
//   4                    L bytes        the character of each leaf, node 0 first
//   4 + L                4 * (N - L)    for each inner node L .. N-1: child on bit 0
//                                       (i16), then child on bit 1 (i16)
//   4 + L + 4 * (N - L)  to the end     the coded strings
//
// The root is node N-1, always an inner node. The character 0 is a leaf; decoding
// it ends a string. Bits are taken from the least significant bit of each byte up
// (masks 1, 2, 4 .. 128); after a string's last bit the rest of its last byte is
// unused and the next string begins with the next byte.
#include <cstdint>

namespace zelmar {

inline constexpr int kCodedHeaderFixedSize = 4;
inline constexpr int kCodedInnerNodeSize = 4;
inline constexpr int kMaxCodeNodes = 1024;

inline constexpr std::uint32_t CodedHeaderSize(int nodeCount, int leafCount) {
  return static_cast<std::uint32_t>(kCodedHeaderFixedSize + leafCount +
                                    kCodedInnerNodeSize * (nodeCount - leafCount));
}

}  // namespace zelmar
