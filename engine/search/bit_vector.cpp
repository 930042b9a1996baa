#include "engine/search/bit_vector.h"

#include "engine/base/coding.h"
#include "engine/text/bible.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/base/bit_count.h"

namespace zelmar {
namespace {

// The whole-set operations run over 8 bytes at a time: a search combines sets
// of the whole text (about 4.6 KB) whatever it found, so these loops are the
// fixed cost of every query.
template <typename Op>
void CombineBytes(uint8_t* a, const uint8_t* b, size_t n, Op op) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    PutU64(a + i, op(GetU64(a + i), GetU64(b + i)));
  }
  for (; i < n; ++i) a[i] = static_cast<uint8_t>(op(uint64_t{a[i]}, uint64_t{b[i]}));
}

int32_t CountBits(const uint8_t* p, size_t n) { return static_cast<int32_t>(CountSetBits(p, n)); }

}  // namespace

using bit_tables::kAbove;
using bit_tables::kBelow;
using bit_tables::kBit;
using bit_tables::kBitClear;
using bit_tables::kLowestSet;
using bit_tables::kPopCount;

BitVector::BitVector(int32_t bitCount)
    : bytes_((static_cast<size_t>(std::max<int32_t>(bitCount, 0)) + 7) / 8, 0),
      bitCount_(std::max<int32_t>(bitCount, 0)),
      tailMask_(bitCount_ % 8 == 0 ? 255 : static_cast<uint8_t>((1u << (bitCount_ % 8)) - 1)) {}

int32_t BitVector::Recount() {
  setCount_ = CountBits(bytes_.data(), bytes_.size());
  return setCount_;
}

void BitVector::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), 0);
  setCount_ = 0;
}

bool BitVector::Contains(int32_t v) const {
  return v >= 0 && v < bitCount_ && (bytes_[v / 8] & kBit[v % 8]) != 0;
}

int32_t BitVector::FirstSet() const {
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] != 0) return static_cast<int32_t>(8 * i) + kLowestSet[bytes_[i]];
  }
  return -1;
}

int32_t BitVector::NextSet(int32_t p) const {
  if (p < 0 || p >= bitCount_) return -1;
  const size_t at = static_cast<size_t>(p / 8);
  const uint8_t b = bytes_[at] & kAbove[p % 8];
  if (b != 0) return p + kLowestSet[b] - p % 8;
  for (size_t i = at + 1; i < bytes_.size(); ++i) {
    if (bytes_[i] != 0) return static_cast<int32_t>(8 * i) + kLowestSet[bytes_[i]];
  }
  return -1;
}

int32_t BitVector::Select(int32_t k) const {
  if (k < 0 || k >= setCount_) return -1;
  int32_t sum = 0;
  for (size_t i = 0; i < bytes_.size(); ++i) {
    const uint8_t b = bytes_[i];
    sum += kPopCount[b];
    if (sum > k) {
      int32_t m = kPopCount[b] + k - sum;  // index of the wanted bit inside b
      for (int bit = 0; bit < 8; ++bit) {
        if ((b & kBit[bit]) == 0) continue;
        if (m == 0) return static_cast<int32_t>(8 * i) + bit;
        --m;
      }
    }
  }
  return -1;
}

int32_t BitVector::Rank(int32_t p) const {
  if (p < 0) return -1;
  if (p >= bitCount_) return setCount_;
  int32_t sum = 0;
  const int32_t whole = p / 8;
  for (int32_t i = 0; i < whole; ++i) sum += kPopCount[bytes_[i]];
  return sum + kPopCount[bytes_[whole] & kBelow[p % 8]];
}

void BitVector::SetRange(int32_t f, int32_t n) {
  // Keep to the part of f .. f+n-1 that lies in the set.
  int64_t first = std::max<int64_t>(f, 0);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(f) + n, bitCount_);
  if (n <= 0 || first >= end) return;
  const int64_t last = end - 1;
  const int64_t firstByte = first / 8, lastByte = last / 8;
  if (firstByte == lastByte) {
    const uint8_t mask = static_cast<uint8_t>(~kBelow[first % 8] & (kBelow[last % 8] | kBit[last % 8]));
    const uint8_t before = bytes_[firstByte];
    bytes_[firstByte] |= mask;
    setCount_ += kPopCount[before ^ bytes_[firstByte]];
    return;
  }
  // Only the bytes of the range change: the count moves by their new bits, all
  // of them set but those of the first and last bytes below and above it.
  const auto* const whole = bytes_.data() + firstByte;
  const auto spanned = static_cast<size_t>(lastByte - firstByte + 1);
  const int32_t before = CountBits(whole, spanned);
  bytes_[firstByte] |= static_cast<uint8_t>(~kBelow[first % 8]);
  bytes_[lastByte] |= static_cast<uint8_t>(kBelow[last % 8] | kBit[last % 8]);
  std::memset(bytes_.data() + firstByte + 1, 255, spanned - 2);
  const int32_t after =
      kPopCount[bytes_[firstByte]] + kPopCount[bytes_[lastByte]] + 8 * static_cast<int32_t>(spanned - 2);
  setCount_ += after - before;
}

int32_t BitVector::AddVerse(const TVerse& verse) {
  if (!verse.IsValid()) return -1;
  const int32_t v = verse.Get();
  if (v < 0 || v >= bitCount_) return -1;
  Set(v);
  return Rank(v);
}

TVerse BitVector::VerseAt(int32_t k) const {
  TVerse verse;
  const int32_t v = Select(k);
  if (v >= 0) verse.Set(v);
  return verse;
}

void BitVector::RemoveAt(int32_t k) {
  const int32_t v = Select(k);
  if (v < 0) return;
  uint8_t& byte = bytes_[v / 8];
  const uint8_t before = byte;
  byte &= kBitClear[v % 8];
  if (byte != before) --setCount_;
}

void BitVector::And(const BitVector& other) {
  const size_t n = std::min(bytes_.size(), other.bytes_.size());
  CombineBytes(bytes_.data(), other.bytes_.data(), n, [](uint64_t x, uint64_t y) { return x & y; });
  std::fill(bytes_.begin() + static_cast<ptrdiff_t>(n), bytes_.end(), 0);
  Recount();
}

void BitVector::Or(const BitVector& other) {
  const size_t n = std::min(bytes_.size(), other.bytes_.size());
  CombineBytes(bytes_.data(), other.bytes_.data(), n, [](uint64_t x, uint64_t y) { return x | y; });
  ClearTail();
  Recount();
}

void BitVector::Xor(const BitVector& other) {
  const size_t n = std::min(bytes_.size(), other.bytes_.size());
  CombineBytes(bytes_.data(), other.bytes_.data(), n, [](uint64_t x, uint64_t y) { return x ^ y; });
  ClearTail();
  Recount();
}

void BitVector::AndNot(const BitVector& other) {
  const size_t n = std::min(bytes_.size(), other.bytes_.size());
  CombineBytes(bytes_.data(), other.bytes_.data(), n, [](uint64_t x, uint64_t y) { return x & ~y; });
  Recount();
}

// Sets of different sizes are never combined by the program; if they were, the
// bits past N of the larger operand must not leak into this set.
void BitVector::ClearTail() {
  if (!bytes_.empty()) bytes_.back() &= tailMask_;
}

int BitVector::Load(std::FILE* file) {
  Clear();
  if (file == nullptr) return kFailure;
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return kFailure;
  const long end = std::ftell(file);
  if (end < start || std::fseek(file, start, SEEK_SET) != 0) return kFailure;
  const uint64_t length = static_cast<uint64_t>(end - start);

  if (length >= bytes_.size()) {
    // Raw form: exactly the bit block; a longer file was written for another text.
    if (length > bytes_.size()) return kFailure;
    std::vector<uint8_t> block(bytes_.size());
    if (!block.empty() && std::fread(block.data(), 1, block.size(), file) != block.size()) {
      return kFailure;
    }
    if (!block.empty() && (block.back() & ~tailMask_) != 0) return kFailure;
    bytes_ = std::move(block);
    Recount();
    return 0;
  }

  // List form: 4-byte records to the end of the file.
  int result = 0;
  uint8_t record[4];
  for (uint64_t left = length; left > 0;) {
    if (left < 4) {
      result = kFailure;  // a truncated record
      break;
    }
    if (std::fread(record, 1, 4, file) != 4) {
      result = kFailure;
      break;
    }
    left -= 4;
    const auto v = static_cast<int32_t>(GetU32(record));
    if (v < 0 || v >= bitCount_) {
      result = kFailure;
      break;
    }
    bytes_[v / 8] |= kBit[v % 8];
  }
  Recount();
  return result;
}

int BitVector::Save(std::FILE* file) const {
  if (file == nullptr) return kFailure;
  // 4 * setCount < byteCount, in 64 bits so that no count can overflow it.
  if (4 * static_cast<int64_t>(setCount_) < static_cast<int64_t>(bytes_.size())) {
    for (int32_t p = FirstSet(); p != -1; p = NextSet(p)) {
      uint8_t record[4];
      PutU32(record, static_cast<uint32_t>(p));
      if (std::fwrite(record, 1, 4, file) != 4) return kFailure;
    }
  } else if (!bytes_.empty() &&
             std::fwrite(bytes_.data(), 1, bytes_.size(), file) != bytes_.size()) {
    return kFailure;
  }
  if (std::fflush(file) != 0 || std::ferror(file)) return kFailure;
  return 0;
}

}  // namespace zelmar
