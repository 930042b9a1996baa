#pragma once
// Occurrence lists.
//
// A word position is verse number * 64 + word number, the word number counting
// the words of the verse from 1 (at most 63). The verse of a position is
// position >> 6.
//
// Coding (word.d3 holds each word's list in exactly this form): the positions in
// strictly ascending order, each stored as its difference from the previous one
// (the first as its difference from 0) in the shortest packed-number form of
// engine/base/coding.h. A list holding only 300 is the two bytes 0x81 0x2C.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/base/coding.h"

namespace zelmar {

// A growable zero-filled byte buffer on the heap. It grows in whole multiples of
// its step; a step of 0 means it cannot grow.
class HugeCharVector {
 public:
  HugeCharVector(uint32_t capacity, uint16_t step);
  HugeCharVector(const HugeCharVector& other);
  HugeCharVector(HugeCharVector&& other) noexcept;
  HugeCharVector& operator=(const HugeCharVector& other);
  HugeCharVector& operator=(HugeCharVector&& other) noexcept;
  virtual ~HugeCharVector();

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t Length() const { return length_; }
  uint16_t Step() const { return step_; }

  // Makes room for n bytes; false when that needs growth and the step is 0 or
  // the memory is refused (the contents stay as they were).
  bool Ensure(uint32_t n);
  // Reads count bytes at offset of file into the buffer (count <= 0: the whole
  // file); false when the seek or the read falls short. Length is count after it.
  bool ReadFrom(std::FILE* file, int32_t offset, int32_t count);
  // ReadFrom for a file whose length is known: count bytes (count > 0) at offset,
  // refused when they pass fileLength; no seek to the end to measure it again.
  bool ReadRange(std::FILE* file, int64_t fileLength, int32_t offset, int32_t count);
  // Copies other's bytes and length; false when the room cannot be made.
  bool Assign(const HugeCharVector& other);
  // The n bytes at bytes as the contents, with room for one more (as ReadRange
  // leaves it); false when the room cannot be made (the contents stay).
  bool AssignBytes(const uint8_t* bytes, uint32_t n);

 protected:
  void SetLength(uint32_t n) { length_ = n; }

 private:
  uint8_t* data_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  uint16_t step_ = 0;
};

// An occurrence list: the coded positions in a HugeCharVector, with the last
// position appended and a flag for an append that could not grow the buffer.
class Hits : public HugeCharVector {
 public:
  // The buffer of the lists that reading and merging produce.
  static constexpr uint32_t kListCapacity = 8192;
  static constexpr uint16_t kListStep = 8192;

  explicit Hits(uint32_t capacity = kListCapacity, uint16_t step = kListStep)
      : HugeCharVector(capacity, step) {}
  Hits(const Hits& other);
  Hits(Hits&&) noexcept = default;
  // Copies the bytes, length, failed flag and last position.
  Hits& operator=(const Hits& other);
  Hits& operator=(Hits&&) noexcept = default;

  bool Failed() const { return failed_; }
  uint32_t Last() const { return last_; }
  bool Empty() const { return Length() == 0; }

  // Appends position p. False when the buffer could not grow (the failed flag is
  // then set and nothing is written) or p does not follow the last position.
  bool Append(uint32_t p) {
    // The common case, room for the longest number and p after the last, is
    // written here; the rest (growth, refusals) goes the long way.
    const uint32_t length = Length();
    if (p <= kPackedNumberMax && p > last_ && Capacity() - length >= 4) {
      SetLength(length + static_cast<uint32_t>(WritePackedNumber(p - last_, Data() + length)));
      last_ = p;
      return true;
    }
    return AppendSlow(p);
  }
  // Appends n bytes already coded as this list codes them, their first difference
  // from the current last position, and last as the new last position (the caller
  // has decoded them). False, setting the failed flag, when the buffer cannot grow.
  bool AppendCoded(const uint8_t* bytes, uint32_t n, uint32_t last);
  // Empties the list: length 0, not failed, last 0, no long-verse words, checked.
  void Clear();

  // A list read from word.d3 whose differences have not been checked yet: the
  // merges that read it check them as they decode them (PositionReader::Sound),
  // so that it is not decoded once more only to be checked. A list a merge writes
  // is sound by construction.
  void SetUnchecked(bool unchecked) { unchecked_ = unchecked; }
  bool Unchecked() const { return unchecked_; }

  // In a verse of more than 63 words the words after the 62nd all have the position
  // verse * 64 + 63. A list the search has checked against such a verse's own words
  // names the matched ones among them by their true numbers here (kept with the
  // list when it is copied). A verse with any word named here is a checked verse.
  void SetLongVerseWords(std::vector<uint64_t> verseAndWord);  // ascending LongVerseWord keys
  bool HasLongVerseWords(uint32_t verse) const;
  bool IsLongVerseWord(uint32_t verse, uint32_t word) const;
  const std::vector<uint64_t>& LongVerseWords() const { return longVerseWords_; }
  static uint64_t LongVerseWord(uint32_t verse, uint32_t word) {
    return static_cast<uint64_t>(verse) << 32 | word;
  }

 private:
  bool AppendSlow(uint32_t p);

  bool failed_ = false;
  bool unchecked_ = false;
  uint32_t last_ = 0;
  std::vector<uint64_t> longVerseWords_;
};

// Appends p to list; see Hits::Append.
inline bool Append(Hits& list, uint32_t p) { return list.Append(p); }

// Streams the positions of a list in order, decoding one difference at a time.
// A truncated number at the end of a damaged list ends the list there.
class HitsCursor {
 public:
  explicit HitsCursor(const Hits& list) : data_(list.Data()), length_(list.Length()) { Decode(); }

  // True while there is a current position.
  bool Valid() const { return size_ != 0; }
  uint32_t Position() const { return sum_ + diff_; }
  // True when another position follows the current one.
  bool HasNext() const { return hasNext_; }
  // Moves to the next position; Valid() is false past the end.
  void Next() {
    offset_ += size_;
    sum_ += diff_;
    Decode();
  }

 private:
  // Reads the difference at offset_ (size_ 0 when it is missing or cut short) and
  // whether a whole one follows it. Every branch reads only bytes below length_.
  void Decode() {
    const uint32_t avail = length_ - offset_;  // offset_ never passes length_
    if (avail == 0) {
      size_ = 0;
      hasNext_ = false;
      return;
    }
    const uint8_t* p = data_ + offset_;
    if (avail >= 4 && p[0] < 0xC0) {
      // One or two bytes, the forms nearly every difference takes (the bytes
      // read lie inside the list).
      size_ = DecodeShortPackedNumber(p, &diff_);
      hasNext_ = static_cast<uint32_t>(PackedNumberSizeOf(p[size_])) <= avail - size_;
      return;
    }
    const auto size = static_cast<uint32_t>(PackedNumberSizeOf(p[0]));
    if (size > avail) {
      size_ = 0;
      hasNext_ = false;
      return;
    }
    DecodePackedNumber(p, &diff_);
    size_ = size;
    const uint32_t rest = avail - size;
    hasNext_ = rest != 0 && static_cast<uint32_t>(PackedNumberSizeOf(p[size])) <= rest;
  }

  const uint8_t* data_;
  uint32_t length_;
  uint32_t offset_ = 0;  // first byte of the current difference
  uint32_t sum_ = 0;     // the position before the current difference
  uint32_t diff_ = 0;
  uint32_t size_ = 0;    // bytes of the current difference; 0 past the end
  bool hasNext_ = false;
};

// Reads the positions of a list front to back, for merges that pass over long
// runs of positions (skipping to a verse) or take a verse's positions at once.
// Gives the positions HitsCursor gives: a number cut short at the end of a
// damaged list ends the list there.
class PositionReader {
 public:
  explicit PositionReader(const Hits& list)
      : p_(list.Data()), end_(list.Data() + list.Length()), checking_(list.Unchecked()) {
    Advance();
  }

  bool Valid() const { return valid_; }
  uint32_t Position() const { return position_; }
  uint32_t Verse() const { return position_ >> 6; }

  // Moves to the next position; Valid() is false past the end.
  void Advance() {
    // One byte is the form of every difference within a verse, two of nearly
    // every other: decoded here, with a branch on the form (well predicted: runs
    // of one-byte differences) so that the next position starts before this one
    // is summed. The last bytes of a list, where a number may be cut short, go
    // out of line.
    if (end_ - p_ >= 4) {
      const uint32_t before = position_;
      uint32_t diff = 0;
      p_ += DecodePackedNumber(p_, &diff);
      position_ += diff;
      faults_ |= FaultSince(before);
      return;
    }
    AdvanceLong();
  }
  // Moves to the first position of a verse not before verse (staying when the
  // current one is already there).
  void SkipToVerse(uint32_t verse) {
    const uint64_t first = uint64_t{verse} << 6;
    while (valid_ && position_ < first) Advance();
  }

  // For a list read unchecked (Hits::Unchecked): reads what is left of it and tells
  // whether every difference was one its writer can make (not 0, not reaching a
  // word number 0, not passing 32 bits, no number cut short at the end). True for
  // any other list. Called when the merge is done with the reader.
  bool Sound() {
    if (!checking_) return true;
    while (valid_) Advance();
    return faults_ == 0;
  }

 private:
  void AdvanceLong();
  // Non-zero when the step from before to the current position is no difference
  // of a sound list: none (or past 32 bits, which wraps below), or onto word 0.
  uint32_t FaultSince(uint32_t before) const {
    return static_cast<uint32_t>(position_ <= before) | static_cast<uint32_t>((position_ & 63u) == 0);
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint32_t position_ = 0;
  uint32_t faults_ = 0;
  bool valid_ = true;
  bool checking_ = false;
};

}  // namespace zelmar
