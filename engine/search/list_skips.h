#pragma once
// Skipping through a coded occurrence list (hits.h) without reading every position
// before the place wanted: a table of every kSkipEvery-th position's byte offset and
// the position before it lets a reader jump close to a verse and read on from there.
//
// A table is made only for a list that has been checked to be one its writer could
// have made (strictly ascending words 1..63, no number cut short), so a reader over
// it decodes without checking.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/search/hits.h"

namespace zelmar {

inline constexpr uint32_t kSkipEvery = 8;

// A list of at least this many verses also has a bit for each: a merge of such
// lists then visits only the verses they share rather than every verse of the
// shorter, at the price of a bit for every verse up to its last.
inline constexpr uint32_t kVerseBitsFrom = 256;
// And only when the bits take at most this many bytes for each byte of the list (a
// list of 256 verses has about 500 bytes; the text's bits take 4.6 KB).
inline constexpr uint32_t kVerseBitsPerListByte = 32;

struct ListSkips {
  // For the k-th sample, of the (k * kSkipEvery)-th position (from 0): the offset of
  // its difference in the list and the position before it (0 for the first).
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> before;
  uint32_t verses = 0;  // the verses it has
  // Bit v % 64 of word v / 64 set for each verse v the list has, up to its last;
  // empty for a list of fewer than kVerseBitsFrom verses, or one whose bits would
  // take more than kVerseBitsPerListByte bytes for each of its own.
  std::vector<uint64_t> verseBits;
};

// Checks list as PositionReader::Sound would for a list read unchecked and, when it
// is sound, fills skips. False (skips then meaningless) when it is not.
bool CheckAndIndexList(const Hits& list, ListSkips* skips);

// The verses that the sides may share, as far as their lists' verse bits tell: the
// intersection, over the sides all of whose lists have bits, of the union of each
// side's; null when it would not pay to visit only those. A merge walks the verses
// of its shortest side and looks for each in the others: the common verses are
// looked at instead when they are at most half as many. The bits are kept in *room.
const std::vector<uint64_t>* CommonVerses(const std::vector<std::vector<const ListSkips*>>& sides,
                                          std::vector<uint64_t>* room);
const std::vector<uint64_t>* CommonVerses(const std::vector<const ListSkips*>& left,
                                          const std::vector<const ListSkips*>& right, std::vector<uint64_t>* room);

inline constexpr uint32_t kNoVerse = UINT32_MAX;

// The first verse from `from` on whose bit is set, or kNoVerse.
inline uint32_t NextVerseIn(const std::vector<uint64_t>& bits, uint32_t from) {
  size_t w = from / 64;
  if (w >= bits.size()) return kNoVerse;
  uint64_t word = bits[w] & (~uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++w == bits.size()) return kNoVerse;
    word = bits[w];
  }
  return static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
}

// Reads a sound list with its table: the interface of PositionReader.
class SkipReader {
 public:
  SkipReader(const Hits& list, const ListSkips& skips)
      : base_(list.Data()), p_(list.Data()), end_(list.Data() + list.Length()), skips_(&skips) {
    Advance();
  }

  bool Valid() const { return valid_; }
  uint32_t Position() const { return position_; }
  uint32_t Verse() const { return position_ >> 6; }

  void Advance() {
    if (p_ == end_) {
      valid_ = false;
      return;
    }
    uint32_t diff = 0;
    p_ += DecodePackedNumber(p_, &diff);  // a sound list: the whole number is there
    position_ += diff;
  }

  // Moves to the first position of a verse not before verse (staying when the
  // current one is already there).
  void SkipToVerse(uint32_t verse) {
    const uint64_t first = uint64_t{verse} << 6;
    if (!valid_ || position_ >= first) return;
    // The last sample whose position before it lies below first: its position and
    // those after it are the ones that may reach first. The verses asked for only
    // grow, so it is searched for from the last one found, by doubling steps and
    // then halving them (before[sample_] < first: it was below an earlier first).
    const std::vector<uint32_t>& before = skips_->before;
    const size_t n = before.size();
    size_t lo = sample_, step = 1;
    while (lo + step < n && before[lo + step] < first) {
      lo += step;
      step <<= 1;
    }
    size_t hi = std::min(lo + step, n);  // before[hi] >= first, or hi == n
    while (hi - lo > 1) {
      const size_t mid = lo + (hi - lo) / 2;
      if (before[mid] < first) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    sample_ = lo;
    if (n > 0) {
      const uint8_t* at = base_ + skips_->offsets[lo];
      if (at > p_) {  // only forward
        p_ = at;
        position_ = before[lo];
        Advance();
      }
    }
    while (valid_ && position_ < first) Advance();
  }

  bool Sound() { return true; }

 private:
  const uint8_t* base_;
  const uint8_t* p_;  // the difference after the current position
  const uint8_t* end_;
  const ListSkips* skips_;
  size_t sample_ = 0;  // the last sample found by SkipToVerse
  uint32_t position_ = 0;
  bool valid_ = true;
};

}  // namespace zelmar
