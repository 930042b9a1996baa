/*
 * Keeps occurrence lists as packed differences in one heap buffer that grows on demand. Reads,
 * copying assignments and appends ask Ensure for room, except on the inline short path of Append,
 * and set the length only once the bytes are in place. Hits adds the last position, from which the
 * next difference is taken, and a failed flag. PositionReader turns the bytes back into positions;
 * AdvanceLong handles the end of the list.
 */
#include "engine/search/hits.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelmar {

HugeCharVector::HugeCharVector(uint32_t capacity, uint16_t step) : step_(step) {
  if (capacity > 0) {
    data_ = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (data_ != nullptr) capacity_ = capacity;
  }
}

// Takes over the full capacity, free room included. When memory is refused the length stays 0,
// which the copy constructor of Hits detects by comparing lengths.
HugeCharVector::HugeCharVector(const HugeCharVector& other) : step_(other.step_) {
  if (other.capacity_ > 0) {
    data_ = static_cast<uint8_t*>(std::calloc(other.capacity_, 1));
    if (data_ != nullptr) {
      capacity_ = other.capacity_;
      if (other.length_ > 0) std::memcpy(data_, other.data_, other.length_);
      length_ = other.length_;
    }
  }
}

HugeCharVector::HugeCharVector(HugeCharVector&& other) noexcept
    : data_(other.data_), capacity_(other.capacity_), length_(other.length_), step_(other.step_) {
  other.data_ = nullptr;
  other.capacity_ = other.length_ = 0;
}

HugeCharVector& HugeCharVector::operator=(HugeCharVector&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = other.data_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    step_ = other.step_;
    other.data_ = nullptr;
    other.capacity_ = other.length_ = 0;
  }
  return *this;
}

HugeCharVector& HugeCharVector::operator=(const HugeCharVector& other) {
  Assign(other);
  return *this;
}

HugeCharVector::~HugeCharVector() { std::free(data_); }

bool HugeCharVector::Ensure(uint32_t n) {
  if (capacity_ >= n) return true;
  if (step_ == 0) return false;
  // Rounds the missing bytes up to whole steps from the present capacity: capacity 10, step 8 and
  // n 27 give (17 + 7) / 8 = 3 steps, so 34 bytes. In 64 bits a size past UINT32_MAX is refused
  // instead of wrapping.
  const uint64_t steps = (static_cast<uint64_t>(n - capacity_) + step_ - 1) / step_;
  const uint64_t grown = capacity_ + steps * step_;
  if (grown > UINT32_MAX) return false;
  // A refused realloc leaves the old block alive, so data_ must keep owning it until success is
  // known. A granted one may move the block and end earlier Data() pointers.
  auto* block = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(grown)));
  if (block == nullptr) return false;
  std::memset(block + capacity_, 0, static_cast<size_t>(grown - capacity_));
  data_ = block;
  capacity_ = static_cast<uint32_t>(grown);
  return true;
}

bool HugeCharVector::ReadFrom(std::FILE* file, int32_t offset, int32_t count) {
  if (file == nullptr || offset < 0) return false;
  // The whole file can be had only from offset 0; with a larger offset the range check below
  // refuses. An empty file succeeds with length 0.
  if (count <= 0) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (size < 0 || size >= INT32_MAX) return false;
    count = static_cast<int32_t>(size);
  }
  // A range past the end of the file (a damaged index entry) is refused before
  // room is made for it.
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || static_cast<int64_t>(offset) + count > size) return false;
  if (!Ensure(static_cast<uint32_t>(count) + 1)) return false;
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::ftell(file) != offset) return false;
  if (std::fread(data_, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count)) {
    return false;
  }
  length_ = static_cast<uint32_t>(count);
  return true;
}

bool HugeCharVector::ReadRange(std::FILE* file, int64_t fileLength, int32_t offset, int32_t count) {
  if (file == nullptr || offset < 0 || count <= 0 || int64_t{offset} + count > fileLength) return false;
  if (!Ensure(static_cast<uint32_t>(count) + 1)) return false;
  // One positioned read rather than a seek and a read: a search reads several
  // short lists, and the calls into the system were much of its time.
  const int fd = ::fileno(file);
  size_t done = 0;
  while (done < static_cast<size_t>(count)) {
    // pread leaves the stream's position alone and may give fewer bytes than asked, so the loop
    // goes on from done.
    const ssize_t n = ::pread(fd, data_ + done, static_cast<size_t>(count) - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the file ended early
    done += static_cast<size_t>(n);
  }
  length_ = static_cast<uint32_t>(count);
  return true;
}

bool HugeCharVector::AssignBytes(const uint8_t* bytes, uint32_t n) {
  // n + 1 would wrap to 0 for UINT32_MAX, and Ensure(0) would agree.
  if (n == UINT32_MAX || !Ensure(n + 1)) return false;
  if (n > 0) std::memmove(data_, bytes, n);
  length_ = n;
  return true;
}

bool HugeCharVector::Assign(const HugeCharVector& other) {
  if (this == &other) return true;
  if (!Ensure(other.length_)) return false;
  if (other.length_ > 0) std::memcpy(data_, other.data_, other.length_);
  length_ = other.length_;
  return true;
}

Hits::Hits(const Hits& other)
    : HugeCharVector(other),
      failed_(other.failed_),
      unchecked_(other.unchecked_),
      last_(other.last_),
      longVerseWords_(other.longVerseWords_) {
  if (Length() != other.Length()) failed_ = true;  // the copy could not be made whole
}

Hits& Hits::operator=(const Hits& other) {
  // The other fields follow only once the bytes are copied, so a refused copy keeps its old bytes
  // and last position together.
  if (this != &other && Assign(other)) {
    failed_ = other.failed_;
    unchecked_ = other.unchecked_;
    last_ = other.last_;
    longVerseWords_ = other.longVerseWords_;
  } else if (this != &other) {
    failed_ = true;  // the copy could not be made: the list is not whole
  }
  return *this;
}

bool Hits::AppendSlow(uint32_t p) {
  // Position 0 is accepted only as the first of an empty list. The final test keeps p - last_ from
  // wrapping when the list is empty but last_ is not 0. These refusals leave the failed flag
  // alone.
  if (p > kPackedNumberMax || (Length() > 0 && p <= last_) || p < last_) return false;
  if (Capacity() - Length() < 4) {  // room for the longest number
    if (!Ensure(Length() + 4)) {
      failed_ = true;
      return false;
    }
  }
  const int size = WritePackedNumber(p - last_, Data() + Length());
  SetLength(Length() + static_cast<uint32_t>(size));
  last_ = p;
  return true;
}

bool Hits::AppendCoded(const uint8_t* bytes, uint32_t n, uint32_t last) {
  // bytes must lie outside this list, since growth may move the block.
  if (n > UINT32_MAX - 4 - Length() || !Ensure(Length() + n + 4)) {  // and room for the next number
    failed_ = true;
    return false;
  }
  std::memcpy(Data() + Length(), bytes, n);
  SetLength(Length() + n);
  last_ = last;
  return true;
}

void Hits::Clear() {
  SetLength(0);
  failed_ = false;
  unchecked_ = false;
  last_ = 0;
  longVerseWords_.clear();
}

void Hits::SetLongVerseWords(std::vector<uint64_t> verseAndWord) { longVerseWords_ = std::move(verseAndWord); }

bool Hits::HasLongVerseWords(uint32_t verse) const {
  // Word 0 gives a verse's lowest possible key, so the search lands on its first entry or a later
  // verse's. With only verse 5, word 70 stored, verse 4 finds that entry, and 5 is not 4.
  const auto it = std::lower_bound(longVerseWords_.begin(), longVerseWords_.end(), LongVerseWord(verse, 0));
  return it != longVerseWords_.end() && (*it >> 32) == verse;
}

bool Hits::IsLongVerseWord(uint32_t verse, uint32_t word) const {
  return std::binary_search(longVerseWords_.begin(), longVerseWords_.end(), LongVerseWord(verse, word));
}

}  // namespace zelmar

namespace zelmar {

void PositionReader::AdvanceLong() {
  uint32_t diff = 0;
  const int size = ReadPackedNumber(p_, static_cast<size_t>(end_ - p_), &diff);
  if (size == 0) {  // the end, or a number cut short
    // Leftover bytes that make no whole number are a fault; a clean end is none. Moving p_ to end_
    // makes further calls see a clean end.
    faults_ |= static_cast<uint32_t>(p_ != end_);
    valid_ = false;
    p_ = end_;
    return;
  }
  const uint32_t before = position_;
  position_ += diff;
  faults_ |= FaultSince(before);
  p_ += size;
}

}  // namespace zelmar
