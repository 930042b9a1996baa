#pragma once
// Reader of Huffman-coded string files (layout in coded_file_format.h). Up to 20
// files are open at once, each in one slot of a process-wide table; a handle is a
// pointer to its slot.
//
// Positioning is the caller's: seek the handle to the offset where a string starts
// (SeekCodedFile), decode it, and read the offset of the next unread byte
// (CodedFileOffset) to learn how many bytes the string used. Strings begin on
// byte boundaries, so a seek needs no bit state.
#include <cstdint>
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
  // Codes are looked up by their first kRootBits bits at once; the few longer
  // codes go on from the inner node those bits reach, a bit at a time.
  static constexpr int kRootBits = 10;
  // Bytes of the file read at once, from a string's first byte.
  static constexpr int kWindowBytes = 4096;

  int fd = -1;  // none: the slot is free
  std::int16_t nodeCount = 0;
  std::int16_t leafCount = 0;
  std::vector<CodeNode> nodes;
  // For each value of the next kRootBits bits (the first bit the lowest): the
  // code they begin, as its character (bits 0-7) and length (8-11), or, for a
  // code longer than the bits, kLongCode | the inner node they reach. kStop marks
  // the entries a decode takes one at a time: a string's end and the long codes.
  // Made by the first decode: a process that never reads the text does not pay
  // for it.
  static constexpr std::uint16_t kStop = 0x8000;
  static constexpr std::uint16_t kLongCode = kStop | 0x4000;
  std::vector<std::uint16_t> rootCodes;
  // Bytes of the file from windowStart, windowLength of them read, then zeros
  // (room for a 64-bit load at any byte of the read ones).
  std::vector<unsigned char> window;
  std::int64_t windowStart = 0;
  std::int64_t windowLength = 0;
  long offset = 0;  // of the next unread byte
  std::int64_t length = 0;  // of the file, when it was opened
};

// Opens and validates the tree; none when no slot is free, the file cannot be
// read, the counts are out of range (0 <= L < N <= 1024), a child is outside the
// tree, the header is short, or the tree has a cycle (which could never reach a
// leaf on some bit strings).
CodedFile* OpenCodedFile(const char* path);

// Decodes the next string into buffer (room for maxLength + 1 bytes); a longer
// string is cut after maxLength characters, and the offset then stands after the
// byte where the code of its next character ends. Returns buffer, or none when
// the file ends inside the string.
char* DecodeString(char* buffer, int maxLength, CodedFile* handle);

// Closes the file and frees the slot.
void CloseCodedFile(CodedFile* handle);

// Absolute seek to a string's first byte; false on failure.
bool SeekCodedFile(CodedFile* handle, std::uint32_t offset);
// Offset of the next unread byte; -1 on failure.
long CodedFileOffset(CodedFile* handle);
// Length of the file in bytes when it was opened; -1 for no file.
std::int64_t CodedFileLength(const CodedFile* handle);

}  // namespace zelmar
