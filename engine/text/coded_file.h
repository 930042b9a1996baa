#pragma once
// Reader of Huffman-coded string files (layout in coded_file_format.h). Up to 20
// files are open at once, each in one slot of a process-wide table; a handle is a
// pointer to its slot.
//
// Positioning is the caller's: seek the handle to the offset where a string starts
// (SeekCodedFile), decode it, and read the offset of the next unread byte
// (CodedFileOffset) to learn how many bytes the string used. Between two strings
// the bit state is always empty, so a seek needs no reset.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/text/coded_file_format.h"

namespace zelmar {

inline constexpr int kCodedFileSlots = 20;

struct CodeNode {
  unsigned char character = 0;  // leaves
  std::int16_t child0 = 0;      // inner nodes: child on bit 0
  std::int16_t child1 = 0;      // inner nodes: child on bit 1
};

struct CodedFile {
  std::FILE* stream = nullptr;  // none: the slot is free
  std::int16_t nodeCount = 0;
  std::int16_t leafCount = 0;
  std::vector<CodeNode> nodes;
  std::uint16_t currentByte = 0;
  std::uint16_t bitPosition = 8;  // 8: no bit left in currentByte
  // Derived for the decoding loop, so that it takes four or eight bits per step
  // instead of one: what a nibble (and later a whole byte) does from each inner
  // node, the leaves its bits reach in turn and the node where they stop. The
  // nibble table is small and made by the first decode; the byte table, eight times
  // the work to make, only once this file has decoded enough text to repay it (a
  // process that reads a few chapters never makes it).
  struct NibbleStep {
    unsigned char characters[4];
    std::uint8_t count;      // leaves reached
    std::int16_t endNode;    // where the walk stands after the fourth bit
  };
  struct ByteStep {
    unsigned char characters[8];
    std::uint8_t count;
    std::int16_t endNode;
  };
  std::vector<NibbleStep> nibbleSteps;  // (inner node - L) * 16 + nibble
  std::vector<ByteStep> byteSteps;      // (inner node - L) * 256 + byte
  std::int64_t decodedBytes = 0;        // read by the nibble loop so far
  long offset = 0;  // of the next unread byte, counted instead of asked of the stream
  std::int64_t length = 0;  // of the file, when it was opened
};

// Opens and validates the tree; none when no slot is free, the file cannot be
// read, the counts are out of range (0 <= L < N <= 1024), a child is outside the
// tree, the header is short, or the tree has a cycle (which could never reach a
// leaf on some bit strings).
CodedFile* OpenCodedFile(const char* path);

// Decodes the next string into buffer (room for maxLength + 1 bytes); a longer
// string is cut after maxLength characters. Returns buffer, or none when the
// stream ends inside the string (the bit state is reset then).
char* DecodeString(char* buffer, int maxLength, CodedFile* handle);

// Closes the stream and frees the slot.
void CloseCodedFile(CodedFile* handle);

// Absolute seek to a string's first byte; false on failure.
bool SeekCodedFile(CodedFile* handle, std::uint32_t offset);
// Offset of the next unread byte; -1 on failure.
long CodedFileOffset(CodedFile* handle);
// Length of the file in bytes when it was opened; -1 for no file.
std::int64_t CodedFileLength(const CodedFile* handle);

}  // namespace zelmar
