#include "engine/search/word_entry_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"
#include "engine/base/processor.h"

namespace zelmar {

bool EncodeWordEntries(std::vector<WordEntry> entries, std::string* bytes, std::string* error) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WordEntry& a, const WordEntry& b) { return a.key < b.key; });
  std::string out(entries.size() * kWordEntrySize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  for (size_t i = 0; i < entries.size(); ++i) {
    const WordEntry& e = entries[i];
    const std::string name = "word.d1: the entry " + std::to_string(e.key);
    if (e.key < 0) return FormatError(error, name + " has a negative key");
    if (i > 0 && entries[i - 1].key == e.key) return FormatError(error, name + " is given twice");
    if (e.listOffset < 0 || e.listLength < 1) return FormatError(error, name + " locates no list");
    if (int64_t{e.listOffset} + e.listLength > INT32_MAX) return FormatError(error, name + " ends past 2 GiB");
    EncodeWordEntry(e, p + i * kWordEntrySize);
  }
  *bytes = std::move(out);
  return true;
}

namespace {

// The most records a group scan takes at once: the scalar walk takes this many
// where a group holds a bound.
constexpr int32_t kWordEntryGroupRecords = 8;

// What a group scan carries from one group to the next, and what it found: the
// faults, the furthest list end (unsigned: offsets and lengths that pass are below
// 2^31) and the sum of the lengths.
struct GroupScan {
  int32_t previousKey = 0;  // the key of the record before the first scanned
  int32_t boundBelow = 0;   // keys above it are at or past the next bound
  int32_t gapLimit = 0;
  uint32_t faults = 0;
  uint32_t listEnd = 0;
  uint64_t listBytes = 0;
  std::vector<std::pair<int32_t, int32_t>>* gaps = nullptr;
};

// Checks the records of p from i on, a group at a time, and stops before a group
// with a key above boundBelow or where fewer than a group are left: the index it
// stopped at. The gaps below the limit are noted as the scalar walk notes them.
using ScanGroups = int32_t (*)(const uint8_t* p, int32_t i, int32_t records, GroupScan& scan);

// The gaps of a group: lanes of keys and the keys before them, those of mask.
void NoteGaps(const int32_t* keys, const int32_t* before, uint32_t mask, GroupScan& scan) {
  for (; mask != 0; mask &= mask - 1) {
    const int k = __builtin_ctz(mask);
    // A key not above the one before is a fault, reported anyway.
    if (int64_t{keys[k]} > int64_t{before[k]} + 1) scan.gaps->emplace_back(before[k] + 1, keys[k]);
  }
}

int32_t ScanGroupsScalar(const uint8_t* p, int32_t i, int32_t records, GroupScan& scan) {
  for (; i + 4 <= records; i += 4) {
    const uint8_t* r = p + static_cast<size_t>(i) * kWordEntrySize;
    int32_t keys[4];
    int32_t before[4];
    uint32_t gaps = 0;
    bool rare = false;
    for (int k = 0; k < 4; ++k) {
      keys[k] = GetI32(r + k * kWordEntrySize);
      before[k] = k == 0 ? scan.previousKey : keys[k - 1];
      rare = rare || keys[k] > scan.boundBelow;
      if (int64_t{keys[k]} - before[k] != 1 && keys[k] < scan.gapLimit) gaps |= 1u << k;
    }
    if (rare) return i;
    for (int k = 0; k < 4; ++k) {
      const int32_t offset = GetI32(r + k * kWordEntrySize + 4);
      const int32_t length = GetI32(r + k * kWordEntrySize + 12);
      scan.faults |= static_cast<uint32_t>(keys[k] <= before[k]) | static_cast<uint32_t>(offset < 0) |
                     static_cast<uint32_t>(length < 1);
      scan.listEnd = std::max(scan.listEnd, static_cast<uint32_t>(offset) + static_cast<uint32_t>(length));
      scan.listBytes += static_cast<uint32_t>(length);
    }
    if (gaps != 0) NoteGaps(keys, before, gaps, scan);
    scan.previousKey = keys[3];
  }
  return i;
}

#if defined(__SSE2__)
// Four records at a time: their keys, offsets and lengths side by side.
int32_t ScanGroupsSse2(const uint8_t* p, int32_t i, int32_t records, GroupScan& scan) {
  const __m128i one = _mm_set1_epi32(1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi32(INT32_MIN);
  const __m128i gapLimit = _mm_set1_epi32(scan.gapLimit);
  const __m128i boundBelow = _mm_set1_epi32(scan.boundBelow);
  __m128i sound = _mm_set1_epi32(-1);  // keys ascending and lengths at least 1
  __m128i offsetSigns = zero;
  __m128i bytesSum = zero;                     // two 64-bit sums
  __m128i endMax = _mm_set1_epi32(INT32_MIN);  // four maxima of offset + length, biased
  int32_t previousKey = scan.previousKey;
  for (; i + 4 <= records; i += 4) {
    const uint8_t* r = p + static_cast<size_t>(i) * kWordEntrySize;
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 32));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 48));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // k0 k1 o0 o1
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);  // k2 k3 o2 o3
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);  // - - l0 l1
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);  // - - l2 l3
    const __m128i keys = _mm_unpacklo_epi64(t0, t1);
    if (_mm_movemask_epi8(_mm_cmpgt_epi32(keys, boundBelow)) != 0) break;
    const __m128i offsets = _mm_unpackhi_epi64(t0, t1);
    const __m128i lengths = _mm_unpackhi_epi64(t2, t3);
    const __m128i before = _mm_or_si128(_mm_slli_si128(keys, 4), _mm_cvtsi32_si128(previousKey));
    const __m128i dense = _mm_cmpeq_epi32(_mm_sub_epi32(keys, before), one);
    const __m128i gap = _mm_andnot_si128(dense, _mm_cmpgt_epi32(gapLimit, keys));
    sound = _mm_and_si128(sound, _mm_and_si128(_mm_cmpgt_epi32(keys, before), _mm_cmpgt_epi32(lengths, zero)));
    offsetSigns = _mm_or_si128(offsetSigns, offsets);
    const __m128i ends = _mm_xor_si128(_mm_add_epi32(offsets, lengths), bias);
    const __m128i larger = _mm_cmpgt_epi32(ends, endMax);
    endMax = _mm_or_si128(_mm_and_si128(larger, ends), _mm_andnot_si128(larger, endMax));
    bytesSum = _mm_add_epi64(bytesSum, _mm_unpacklo_epi32(lengths, zero));
    bytesSum = _mm_add_epi64(bytesSum, _mm_unpackhi_epi32(lengths, zero));
    if (const int gaps = _mm_movemask_ps(_mm_castsi128_ps(gap)); gaps != 0) {
      alignas(16) int32_t k[4];
      alignas(16) int32_t b[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(k), keys);
      _mm_store_si128(reinterpret_cast<__m128i*>(b), before);
      NoteGaps(k, b, static_cast<uint32_t>(gaps), scan);
    }
    previousKey = GetI32(r + 48);
  }
  scan.previousKey = previousKey;
  if (_mm_movemask_epi8(sound) != 0xFFFF || _mm_movemask_ps(_mm_castsi128_ps(offsetSigns)) != 0) scan.faults = 1;
  alignas(16) uint32_t maxima[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(maxima), _mm_xor_si128(endMax, bias));
  for (uint32_t m : maxima) scan.listEnd = std::max(scan.listEnd, m);
  alignas(16) uint64_t sums[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), bytesSum);
  scan.listBytes += sums[0] + sums[1];
  return i;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_WORD_ENTRY_AVX2 1
// Eight records at a time, two to a register: the keys put in order (the ascending
// check needs it), the offsets and lengths in any. Keys ascend in a sound file,
// so the last of a group is its largest (a group where they do not fails the
// file whatever the bounds). The lengths are summed in 32-bit lanes, exact while
// every list ends below 2^22 (no lane then passes 32 bits in the groups of a
// piece, see Open); the sum is taken record by record when one does not.
__attribute__((target("avx2"))) int32_t ScanGroupsAvx2(const uint8_t* p, int32_t i, int32_t records,
                                                       GroupScan& scan) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i gapLimit = _mm256_set1_epi32(scan.gapLimit);
  const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i oneBefore = _mm256_setr_epi32(0, 0, 4, 1, 5, 2, 6, 3);
  __m256i ascending = _mm256_set1_epi32(-1);
  __m256i shortest = _mm256_set1_epi32(INT32_MAX);  // the least length of each lane
  __m256i offsetSigns = _mm256_setzero_si256();
  __m256i lengthSums = _mm256_setzero_si256();  // eight 32-bit sums
  __m256i endMax = _mm256_setzero_si256();      // eight unsigned maxima of offset + length
  const int32_t from = i;
  const int32_t boundBelow = scan.boundBelow;
  int32_t previousKey = scan.previousKey;
  // The gaps found are held here and added to the list a batch at a time.
  constexpr int kHeld = 256;
  std::pair<int32_t, int32_t> heldGaps[kHeld];
  int held = 0;
  for (; i + 8 <= records; i += 8) {
    const uint8_t* r = p + static_cast<size_t>(i) * kWordEntrySize;
    if (GetI32(r + 112) > boundBelow) break;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));       // records 0 | 1
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 32));  // 2 | 3
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 64));  // 4 | 5
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 96));  // 6 | 7
    const __m256i t0 = _mm256_unpacklo_epi32(a, b);  // k0 k2 o0 o2 | k1 k3 o1 o3
    const __m256i t1 = _mm256_unpacklo_epi32(c, d);  // k4 k6 o4 o6 | k5 k7 o5 o7
    const __m256i t2 = _mm256_unpackhi_epi32(a, b);  // - - l0 l2 | - - l1 l3
    const __m256i t3 = _mm256_unpackhi_epi32(c, d);
    const __m256i mixedKeys = _mm256_unpacklo_epi64(t0, t1);  // k0 k2 k4 k6 | k1 k3 k5 k7
    const __m256i keys = _mm256_permutevar8x32_epi32(mixedKeys, inOrder);
    const __m256i offsets = _mm256_unpackhi_epi64(t0, t1);
    const __m256i lengths = _mm256_unpackhi_epi64(t2, t3);
    const __m256i before = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(mixedKeys, oneBefore),
                                              _mm256_castsi128_si256(_mm_cvtsi32_si128(previousKey)), 1);
    const __m256i dense = _mm256_cmpeq_epi32(_mm256_sub_epi32(keys, before), one);
    const __m256i gap = _mm256_andnot_si256(dense, _mm256_cmpgt_epi32(gapLimit, keys));
    ascending = _mm256_and_si256(ascending, _mm256_cmpgt_epi32(keys, before));
    shortest = _mm256_min_epi32(shortest, lengths);
    offsetSigns = _mm256_or_si256(offsetSigns, offsets);
    endMax = _mm256_max_epu32(endMax, _mm256_add_epi32(offsets, lengths));
    lengthSums = _mm256_add_epi32(lengthSums, lengths);
    if (const int gaps = _mm256_movemask_ps(_mm256_castsi256_ps(gap)); gaps != 0) {
      alignas(32) int32_t k[8];
      alignas(32) int32_t bk[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(k), keys);
      _mm256_store_si256(reinterpret_cast<__m256i*>(bk), before);
      if (held + 8 > kHeld) {
        scan.gaps->insert(scan.gaps->end(), heldGaps, heldGaps + held);
        held = 0;
      }
      for (auto m = static_cast<uint32_t>(gaps); m != 0; m &= m - 1) {
        const int lane = __builtin_ctz(m);
        // A key not above the one before is a fault, reported anyway.
        heldGaps[held] = {bk[lane] + 1, k[lane]};
        held += int64_t{k[lane]} > int64_t{bk[lane]} + 1 ? 1 : 0;
      }
    }
    previousKey = GetI32(r + 112);
  }
  scan.gaps->insert(scan.gaps->end(), heldGaps, heldGaps + held);
  scan.previousKey = previousKey;
  alignas(32) int32_t least[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(least), shortest);
  const bool lengthsSound = *std::min_element(least, least + 8) >= 1;
  if (_mm256_movemask_epi8(ascending) != -1 || !lengthsSound ||
      _mm256_movemask_ps(_mm256_castsi256_ps(offsetSigns)) != 0) {
    scan.faults = 1;
  }
  alignas(32) uint32_t maxima[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(maxima), endMax);
  const uint32_t furthest = *std::max_element(maxima, maxima + 8);
  scan.listEnd = std::max(scan.listEnd, furthest);
  if (furthest < (uint32_t{1} << 22)) {
    alignas(32) uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), lengthSums);
    for (uint32_t sum : sums) scan.listBytes += sum;
  } else {
    for (int32_t j = from; j < i; ++j) {
      scan.listBytes += static_cast<uint32_t>(GetI32(p + static_cast<size_t>(j) * kWordEntrySize + 12));
    }
  }
  return i;
}
#endif

WordEntryScan chosenScan = WordEntryScan::kBest;

ScanGroups ChosenScan() {
  switch (chosenScan) {
    case WordEntryScan::kScalar: return ScanGroupsScalar;
#if defined(__SSE2__)
    case WordEntryScan::kSse2: return ScanGroupsSse2;
#endif
#if defined(ZELMAR_WORD_ENTRY_AVX2)
    case WordEntryScan::kAvx2: return ScanGroupsAvx2;
#endif
    default: break;
  }
#if defined(ZELMAR_WORD_ENTRY_AVX2)
  if (HasAvx2Set()) return ScanGroupsAvx2;
#endif
#if defined(__SSE2__)
  return ScanGroupsSse2;
#else
  return ScanGroupsScalar;
#endif
}

// Keys ascending strictly from previousKey on, each record locating a list: what
// the open checks of every record, and what a block read later must still hold.
bool RecordsSound(const uint8_t* p, int32_t records, int64_t previousKey) {
  uint32_t faults = 0;
  for (int32_t i = 0; i < records; ++i, p += kWordEntrySize) {
    const int64_t key = GetI32(p);
    faults |= static_cast<uint32_t>(key <= previousKey) | static_cast<uint32_t>(GetI32(p + 4) < 0) |
              static_cast<uint32_t>(GetI32(p + 12) < 1);
    previousKey = key;
  }
  return faults == 0;
}

}  // namespace

bool ChooseWordEntryScan(WordEntryScan scan) {
  bool available = scan == WordEntryScan::kBest || scan == WordEntryScan::kScalar;
#if defined(__SSE2__)
  available = available || scan == WordEntryScan::kSse2;
#endif
#if defined(ZELMAR_WORD_ENTRY_AVX2)
  available = available || (scan == WordEntryScan::kAvx2 && HasAvx2Set());
#endif
  chosenScan = available ? scan : WordEntryScan::kBest;
  return available;
}

void WordEntryFile::SetKeyBounds(std::vector<int32_t> bounds) {
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  bounds_.clear();
  for (int32_t key : bounds) bounds_.push_back(Bound{key, 0, 0, 0});
}

bool WordEntryFile::Open(const char* path) {
  Close();
  int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path, kMaxWordEntryFileBytes, &length);
  if (fd < 0) return false;
  const auto refuse = [fd](int error) {
    ::close(fd);
    errno = error;
    return false;
  };
  if (length % kWordEntrySize != 0 || length / kWordEntrySize > INT32_MAX) return refuse(0);
  const auto count = static_cast<int32_t>(length / kWordEntrySize);
  // Read through in pieces of whole blocks into one buffer, which then holds the
  // first blocks that searches read again.
  constexpr int64_t kPieceRecords = 2048;
  static_assert(kPieceRecords % kWordEntryBlockRecords == 0);
  // The wide scan sums a piece's lengths in 32-bit lanes, a record of each group
  // to each lane, every length below 2^22 (or it sums them one by one).
  static_assert(kPieceRecords / 8 * ((int64_t{1} << 22) - 1) < (int64_t{1} << 32));
  const auto pieceBytes = static_cast<size_t>(std::min<int64_t>(count, kPieceRecords)) * kWordEntrySize;
  std::unique_ptr<uint8_t[]> piece(new uint8_t[std::max<size_t>(pieceBytes, 1)]);
  std::vector<int32_t> firstKeys;
  firstKeys.reserve(static_cast<size_t>((count + kWordEntryBlockRecords - 1) / kWordEntryBlockRecords));
  std::vector<std::pair<int32_t, int32_t>> gaps;
  int64_t listEnd = 0;
  int64_t listBytes = 0;
  int64_t previousKey = INT64_MIN;
  size_t nextBound = 0;
  const auto boundKey = [this](size_t j) { return j < bounds_.size() ? int64_t{bounds_[j].key} : INT64_MAX; };
  int64_t nextBoundKey = boundKey(0);
  const ScanGroups scanGroups = ChosenScan();
  GroupScan scan;
  scan.gapLimit = gapLimit_;
  scan.gaps = &gaps;
  for (int32_t done = 0; done < count;) {
    const auto records = static_cast<int32_t>(std::min<int64_t>(int64_t{count} - done, kPieceRecords));
    const size_t bytes = static_cast<size_t>(records) * kWordEntrySize;
    // A file that shrank since its length was taken is cut short: bad contents.
    const long long got = ReadAt(fd, piece.get(), bytes, int64_t{done} * int64_t{kWordEntrySize});
    if (got != static_cast<long long>(bytes)) return refuse(got < 0 ? errno : 0);
    // One pass: the faults are gathered and looked at once per piece; the gaps
    // and the bounds are the rare branches.
    uint32_t faults = 0;
    // Every record, as the rare branches see them: the gaps below the limit and
    // the bounds crossed.
    const auto scalar = [&](const uint8_t* p, int32_t index) {
      const int32_t key = GetI32(p);
      const int32_t offset = GetI32(p + 4);
      const int32_t listLength = GetI32(p + 12);
      faults |= static_cast<uint32_t>(key <= previousKey) | static_cast<uint32_t>(offset < 0) |
                static_cast<uint32_t>(listLength < 1);
      if (key > previousKey + 1) {
        const int64_t from = previousKey == INT64_MIN ? 0 : previousKey + 1;
        if (key < gapLimit_ && from < key) gaps.emplace_back(static_cast<int32_t>(from), key);
      }
      while (key >= nextBoundKey) {
        Bound& bound = bounds_[nextBound];
        bound.index = index;
        bound.keyAt = key;
        bound.keyBefore = static_cast<int32_t>(previousKey);
        nextBoundKey = boundKey(++nextBound);
      }
      previousKey = key;
      listEnd = std::max(listEnd, int64_t{offset} + listLength);
      listBytes += listLength;
    };
    int32_t i = 0;
    if (done == 0 && records > 0) scalar(piece.get(), i++);  // the first has no key before it
    // Whole groups at a time up to a group a bound falls in, which the scalar walk
    // takes; then on past it.
    while (i < records) {
      scan.previousKey = static_cast<int32_t>(previousKey);
      scan.boundBelow = static_cast<int32_t>(std::clamp<int64_t>(nextBoundKey - 1, INT32_MIN, INT32_MAX));
      const int32_t reached = scanGroups(piece.get(), i, records, scan);
      if (reached > i) previousKey = scan.previousKey;
      i = reached;
      for (const int32_t stop = std::min(records, i + kWordEntryGroupRecords); i < stop; ++i) {
        scalar(piece.get() + static_cast<size_t>(i) * kWordEntrySize, done + i);
      }
    }
    if (faults != 0 || scan.faults != 0) return refuse(0);
    for (int32_t i = 0; i < records; i += kWordEntryBlockRecords) {
      firstKeys.push_back(GetI32(piece.get() + static_cast<size_t>(i) * kWordEntrySize));
    }
    done += records;
  }
  listEnd = std::max<int64_t>(listEnd, scan.listEnd);
  listBytes += static_cast<int64_t>(scan.listBytes);
  for (; nextBound < bounds_.size(); ++nextBound) {
    bounds_[nextBound].index = count;
    bounds_[nextBound].keyBefore = static_cast<int32_t>(previousKey);
  }
  // Nothing after the last record: the file has not grown since it was measured.
  uint8_t extra = 0;
  const long long after = ReadAt(fd, &extra, 1, length);
  if (after != 0) return refuse(after < 0 ? errno : 0);
  fd_ = fd;
  count_ = count;
  listEnd_ = listEnd;
  listBytes_ = listBytes;
  gaps_ = std::move(gaps);
  blockFirstKeys_ = std::move(firstKeys);
  blocks_.assign(blockFirstKeys_.size(), nullptr);
  openBuffer_ = std::move(piece);
  openBufferSize_ = pieceBytes;
  openBufferUsed_ = 0;
  return true;
}

const uint8_t* WordEntryFile::Block(int32_t b) const {
  const uint8_t*& block = blocks_[static_cast<size_t>(b)];
  if (block != nullptr) return block;
  const int32_t first = b * kWordEntryBlockRecords;
  const int32_t records = std::min(kWordEntryBlockRecords, count_ - first);
  const size_t bytes = static_cast<size_t>(records) * kWordEntrySize;
  // Fresh memory costs a page fault at its first touch: the open's buffer is used
  // up first.
  const bool inOpenBuffer = openBufferUsed_ + bytes <= openBufferSize_;
  std::unique_ptr<uint8_t[]> own;
  uint8_t* to = nullptr;
  if (inOpenBuffer) {
    to = openBuffer_.get() + openBufferUsed_;
  } else {
    own.reset(new uint8_t[bytes]);
    to = own.get();
  }
  const auto at = static_cast<int64_t>(first) * static_cast<int64_t>(kWordEntrySize);
  if (ReadAt(fd_, to, bytes, at) != static_cast<long long>(bytes)) return nullptr;
  // As the open saw it: the first key, keys ascending, valid entries (a block the
  // search would go wrong in is not taken).
  if (GetI32(to) != blockFirstKeys_[static_cast<size_t>(b)] || !RecordsSound(to, records, INT64_MIN)) return nullptr;
  const int32_t lastKey = GetI32(to + bytes - kWordEntrySize);
  if (b + 1 < static_cast<int32_t>(blockFirstKeys_.size()) && lastKey >= blockFirstKeys_[static_cast<size_t>(b) + 1]) {
    return nullptr;
  }
  if (inOpenBuffer) {
    openBufferUsed_ += bytes;
  } else {
    ownBlocks_.push_back(std::move(own));
  }
  block = to;
  return block;
}

const WordEntryFile::Bound* WordEntryFile::FindBound(int32_t key) const {
  for (const Bound& bound : bounds_) {
    if (bound.key == key) return &bound;
  }
  return nullptr;
}

WordEntryFile::KeyRange WordEntryFile::RecordsBetween(int32_t from, int32_t to) const {
  KeyRange range;
  const Bound* lo = FindBound(from);
  const Bound* hi = FindBound(to);
  if (is_open() && lo != nullptr && hi != nullptr) {
    range.first = lo->index;
    range.end = std::max(lo->index, hi->index);
    if (range.end > range.first) {
      range.firstKey = lo->keyAt;
      range.lastKey = hi->keyBefore;
    }
    return range;
  }
  range.first = LowerBound(from);
  range.end = std::max(range.first, LowerBound(to));
  WordEntry e;
  if (range.end > range.first && Read(range.first, &e)) range.firstKey = e.key;
  if (range.end > range.first && Read(range.end - 1, &e)) range.lastKey = e.key;
  return range;
}

int32_t WordEntryFile::LowerBound(int32_t key) const {
  // The last block whose first key is not above the key, then within it.
  const auto after = std::upper_bound(blockFirstKeys_.begin(), blockFirstKeys_.end(), key);
  if (after == blockFirstKeys_.begin()) return 0;
  const auto b = static_cast<int32_t>(after - blockFirstKeys_.begin()) - 1;
  if (blockFirstKeys_[static_cast<size_t>(b)] == key) return b * kWordEntryBlockRecords;
  int32_t lo = b * kWordEntryBlockRecords + 1;
  int32_t hi = std::min(count_, lo - 1 + kWordEntryBlockRecords);
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    WordEntry e;
    if (!Read(mid, &e)) return mid;  // an unreadable block: a bound, if not the right one
    if (e.key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void WordEntryFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  count_ = 0;
  listEnd_ = 0;
  listBytes_ = 0;
  gaps_.clear();
  blockFirstKeys_.clear();
  blockFirstKeys_.shrink_to_fit();
  blocks_.clear();
  blocks_.shrink_to_fit();
  ownBlocks_.clear();
  ownBlocks_.shrink_to_fit();
  openBuffer_.reset();
  openBufferSize_ = 0;
  openBufferUsed_ = 0;
}

bool WordEntryFile::Read(int32_t index, WordEntry* entry) const {
  if (fd_ < 0 || index < 0 || index >= count_) return false;
  const uint8_t* block = Block(index / kWordEntryBlockRecords);
  if (block == nullptr) return false;
  *entry = DecodeWordEntry(block + static_cast<size_t>(index % kWordEntryBlockRecords) * kWordEntrySize);
  return true;
}

bool WordEntryFile::Find(int32_t key, WordEntry* entry) const {
  const int32_t at = LowerBound(key);
  WordEntry e;
  if (at >= count_ || !Read(at, &e) || e.key != key) return false;
  *entry = e;
  return true;
}

}  // namespace zelmar
