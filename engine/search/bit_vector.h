#pragma once
// BitVector: a set of verses, one bit per verse of the whole text, with a cached
// count of its members and the positional operations a list box over the set needs.
//
// Bit layout: verse v is bit (v mod 8) of byte (v div 8), least significant bit
// first. Bits at positions N and above in the last byte are always 0.
//
// Verse-set file (topic files keep their verses in it). Two forms, told apart by
// the file's length:
//   list form  written when 4 * Count() < ByteCount(): one signed 32-bit
//              little-endian verse number per member, ascending, nothing else;
//              an empty set is an empty file.
//   raw form   otherwise: the ByteCount() bytes of the bit block as they are.
// Load takes the raw form when the bytes from the current position to the end of
// the file are at least ByteCount(), the list form otherwise.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/text/bible.h"

namespace zelmar {

// Byte tables of the counting and scanning operations, built by rule.
namespace bit_tables {

// kBit[i] = 1 << i; kBitClear[i] = its complement.
inline constexpr std::array<uint8_t, 8> kBit = {1, 2, 4, 8, 16, 32, 64, 128};
inline constexpr std::array<uint8_t, 8> kBitClear = {254, 253, 251, 247, 239, 223, 191, 127};
// kBelow[i]: bits 0..i-1; kAbove[i]: bits i+1..7.
inline constexpr std::array<uint8_t, 8> kBelow = {0, 1, 3, 7, 15, 31, 63, 127};
inline constexpr std::array<uint8_t, 8> kAbove = {254, 252, 248, 240, 224, 192, 128, 0};

constexpr std::array<uint16_t, 256> MakePopCount() {
  std::array<uint16_t, 256> t{};
  for (int b = 1; b < 256; ++b) t[b] = static_cast<uint16_t>(t[b >> 1] + (b & 1));
  return t;
}
constexpr std::array<uint16_t, 256> MakeLowestSet() {
  std::array<uint16_t, 256> t{};
  t[0] = 8;
  for (int b = 1; b < 256; ++b) {
    uint16_t i = 0;
    while (((b >> i) & 1) == 0) ++i;
    t[b] = i;
  }
  return t;
}
// Number of 1 bits of each byte value.
inline constexpr std::array<uint16_t, 256> kPopCount = MakePopCount();
// Index of the lowest 1 bit of each byte value; 8 for 0.
inline constexpr std::array<uint16_t, 256> kLowestSet = MakeLowestSet();

}  // namespace bit_tables

class BitVector {
 public:
  // Load and Save return this on failure; any other value is a success.
  static constexpr int kFailure = -1;

  // A set of bitCount bits (bitCount >= 0), all clear.
  explicit BitVector(int32_t bitCount);
  BitVector(const BitVector&) = default;
  BitVector(BitVector&&) noexcept = default;
  BitVector& operator=(const BitVector&) = default;
  BitVector& operator=(BitVector&&) noexcept = default;
  virtual ~BitVector() = default;

  int32_t BitCount() const { return bitCount_; }
  uint32_t ByteCount() const { return static_cast<uint32_t>(bytes_.size()); }
  // Bits of the last byte that lie inside the set: (1 << N mod 8) - 1, or 255.
  uint8_t TailMask() const { return tailMask_; }
  const uint8_t* Bytes() const { return bytes_.data(); }

  int32_t Count() const { return setCount_; }
  // Counts the bits again; returns the count.
  int32_t Recount();
  // Clears every bit.
  void Clear();
  bool Contains(int32_t v) const;
  // Sets the bit of verse v (0 <= v < N, else nothing); true when it was clear.
  bool Set(int32_t v) {
    if (v < 0 || v >= bitCount_) return false;
    uint8_t& byte = bytes_[static_cast<size_t>(v) / 8];
    const uint8_t before = byte;
    byte = static_cast<uint8_t>(byte | bit_tables::kBit[static_cast<size_t>(v) % 8]);
    if (byte == before) return false;
    ++setCount_;
    return true;
  }

  // Lowest member, or -1 when the set is empty.
  int32_t FirstSet() const;
  // Lowest member greater than p; -1 when there is none or p is not in 0..N-1.
  int32_t NextSet(int32_t p) const;
  // Member with 0-based index k in ascending order; -1 when k is not in 0..Count()-1.
  int32_t Select(int32_t k) const;
  // Number of members below p: -1 for p < 0, Count() for p >= N.
  int32_t Rank(int32_t p) const;
  // Sets bits f .. f+n-1 (the part of them inside 0..N-1).
  void SetRange(int32_t f, int32_t n);

  // Adds the verse of a valid reference; returns its index in the ascending list
  // of members, or -1 (nothing changed) for an invalid reference or a verse
  // outside the set.
  int32_t AddVerse(const TVerse& verse);
  // Removes the member with index k; nothing when there is none.
  void RemoveAt(int32_t k);
  // The reference of the member with index k; an invalid reference when none.
  TVerse VerseAt(int32_t k) const;

  // Byte-wise combinations with a set of the same size; each recounts.
  void And(const BitVector& other);
  void Or(const BitVector& other);
  void Xor(const BitVector& other);
  void AndNot(const BitVector& other);

  // Reads the set from a verse-set file at the file's current position; the set
  // is cleared first. kFailure for a read error, a list record outside 0..N-1
  // (the members read before it stay), a truncated list record, a raw block
  // longer than ByteCount() or one with bits set at N or above; these are never
  // written into the set.
  int Load(std::FILE* file);
  // Writes the set as a verse-set file at the current position and flushes it.
  int Save(std::FILE* file) const;

  friend bool operator==(const BitVector& a, const BitVector& b) {
    return a.bitCount_ == b.bitCount_ && a.bytes_ == b.bytes_;
  }

 private:
  void ClearTail();

  std::vector<uint8_t> bytes_;
  int32_t bitCount_ = 0;
  uint8_t tailMask_ = 255;
  int32_t setCount_ = 0;
};

}  // namespace zelmar
