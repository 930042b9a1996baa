#pragma once
// closures.yx: the tree of word endings, read from the end of the word.
//
// An array of FlexNode records, 6 bytes each, little-endian, in preorder:
//   offset 0  ch           8 bits   the character of this node (code page 866);
//                                   0 is the end of the word
//   offset 1  hasChildren  8 bits   non-zero: the first child is the next record
//   offset 2  endingId     int16    the ending spelt by the path from the root to
//                                   here, or -1 when none ends here
//   offset 4  nextSibling  uint16   index of the next sibling, 0xFFFF for none;
//                                   siblings ascend by ch (unsigned)
// Record 0 is the root: the end-of-word node (ch 0), carrying the empty ending.
// The node at depth d spells the last d characters of a word, so the walk over a
// word goes from its terminating NUL backwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr size_t kFlexNodeSize = 6;
inline constexpr uint16_t kNoSibling = 0xFFFF;
inline constexpr int kMaxEndingId = 32767;
// Sibling indices are 16-bit: the tree has fewer than 0xFFFF records.
inline constexpr uint64_t kMaxEndingTreeBytes = uint64_t{kFlexNodeSize} * kNoSibling;

struct FlexNode {
  uint8_t ch = 0;
  uint8_t hasChildren = 0;
  int16_t endingId = -1;
  uint16_t nextSibling = kNoSibling;
};

// One ending for the writer: its text (code page 866, may be empty) and its id.
struct NumberedEnding {
  std::string text;
  int id = 0;  // 0 .. kMaxEndingId
};

// Builds the tree of the endings. Fails when an id is out of range, an ending
// holds a NUL byte, one text comes with two ids, or the tree needs more than
// 65535 nodes.
bool EncodeEndingTree(const std::vector<NumberedEnding>& endings, std::string* bytes, std::string* error);

// Reads the records. False when the length is no multiple of 6, the file is
// empty, or the records do not form one tree in the writer's preorder (record 0
// the root with ch 0 and no sibling, each next sibling right after its node's
// subtree with a greater ch, a last record with neither children nor a sibling);
// so a file cut short fails.
bool DecodeEndingTree(std::string_view bytes, std::vector<FlexNode>* nodes);
// The same checks without decoding: the records can then be used in place.
bool CheckEndingTree(std::string_view bytes);

// An ending candidate of a word: its first stemLength characters are the stem,
// the rest is the ending endingId.
struct EndingCandidate {
  int stemLength = 0;
  int endingId = 0;
};

// The candidates of word[0 .. length), in order of decreasing stem length (the
// first, when the empty ending exists, is the whole word). word[length] must be
// readable and is treated as the end of the word whatever it holds. Appends to
// *out (cleared first).
void CollectEndingCandidates(const std::vector<FlexNode>& nodes, const char* word, int length,
                             std::vector<EndingCandidate>* out);
// The same over the records of a closures.yx that CheckEndingTree accepts.
void CollectEndingCandidates(std::string_view records, const char* word, int length,
                             std::vector<EndingCandidate>* out);

}  // namespace zelmar
