#include "engine/search/stem_dictionary_format.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/base/bit_count.h"
#include "engine/base/file_bytes.h"
#include "engine/base/coding.h"
#include "engine/base/processor.h"
#include "engine/search/stem_hash.h"
#include "engine/search/word_entry.h"

namespace zelmar {
namespace {

int WidthCode(uint16_t paradigm) { return paradigm == 0 ? 0 : paradigm < 16 ? 1 : paradigm < 256 ? 2 : 3; }

// Grows a block entry by entry and tells whether it still fits.
struct BlockPlan {
  size_t keyBytes = 0;
  size_t bits = 0;  // of the bit field
  size_t entries = 0;
  size_t Bytes() const { return 4 + keyBytes + (bits + 7) / 8; }
};

void PutBits(uint8_t* field, size_t position, uint32_t value, int width) {
  for (int k = 0; k < width; ++k, ++position) {
    if ((value >> k) & 1u) field[position / 8] = static_cast<uint8_t>(field[position / 8] | (1u << (position % 8)));
  }
}

// The sum of the four 2-bit fields of each byte value.
constexpr std::array<uint8_t, 256> kTwoBitFieldSums = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>((b & 3) + (b >> 2 & 3) + (b >> 4 & 3) + (b >> 6 & 3));
  return t;
}();

// The sum of the 2-bit fields of bytes p[0 .. count): the bits set, and the high
// bit of each field once more.
size_t TwoBitFieldSum(const uint8_t* p, size_t count) { return CountSetBits(p, count) + CountSetBits(p, count, 0xAA); }

// A packed number decoded by its first byte without a branch on its size, for
// the sizes up to 3 (the 4-byte form, which a block seldom holds, has size 0
// here): high holds the first byte's bits in place, low the mask of the bytes
// after it, the second in bits 0-7 and the third in bits 8-15.
struct PackedForm {
  uint32_t high;
  uint16_t low;
  uint8_t size;
};
constexpr std::array<PackedForm, 256> kPackedForms = [] {
  std::array<PackedForm, 256> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    if (b < 0x80) {
      t[b] = {b, 0, 1};
    } else if (b < 0xC0) {
      t[b] = {(b & 0x3Fu) << 8, 0xFF, 2};
    } else if (b < 0xE0) {
      t[b] = {(b & 0x1Fu) << 16, 0xFFFF, 3};
    }
  }
  return t;
}();

// Decodes the packed number at p, of which four bytes can be read; returns its size.
inline size_t DecodeByForm(const uint8_t* p, uint32_t* value) {
  const uint32_t w = GetU32(p);
  const PackedForm& form = kPackedForms[w & 0xFF];
  if (form.size == 0) return static_cast<size_t>(DecodePackedNumber(p, value));
  *value = form.high | (w >> 8 & form.low);
  return form.size;
}

// The width bits (at most 12 here: 2-bit codes and numbers of up to 12 bits) at
// bit position, least significant first; reads only the bytes that hold them.
uint32_t GetBits(const uint8_t* field, size_t position, int width) {
  if (width <= 0) return 0;
  const uint8_t* p = field + position / 8;
  const int shift = static_cast<int>(position % 8);
  const int bytes = (shift + width + 7) / 8;
  return (GetLittleEndian(p, bytes) >> shift) & ((1u << width) - 1);
}

void WriteBlock(const std::vector<StemEntry>& entries, size_t first, size_t end, uint32_t separator, uint8_t* out) {
  uint8_t* keys = out + 4;
  size_t k = 0;
  uint32_t previous = separator;
  for (size_t i = first; i < end; ++i) {
    k += static_cast<size_t>(WritePackedNumber(entries[i].hash - previous, keys + k));
    previous = entries[i].hash;
  }
  const size_t n = end - first;
  PutU16(out, static_cast<uint16_t>(k));
  PutU16(out + 2, static_cast<uint16_t>(n));
  uint8_t* field = keys + k;
  size_t position = 2 * n;
  for (size_t i = first; i < end; ++i) {
    const int code = WidthCode(entries[i].paradigm);
    PutBits(field, 2 * (i - first), static_cast<uint32_t>(code), 2);
    PutBits(field, position, entries[i].paradigm, 4 * code);
    position += static_cast<size_t>(4 * code);
  }
}

}  // namespace

bool EncodeStemDictionary(const std::vector<StemEntry>& entries, StemDictionaryImage* image, std::string* error) {
  if (entries.size() > static_cast<size_t>(kMaxStemEntries)) {
    return FormatError(error, "mcillroy.yx: " + std::to_string(entries.size()) + " stem entries, at most " +
                                  std::to_string(kMaxStemEntries));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].hash >= kStemHashModulus) {
      return FormatError(error, "mcillroy.yx: the hash " + std::to_string(entries[i].hash) + " is not a stem hash");
    }
    if (entries[i].paradigm > kMaxStemParadigm) {
      return FormatError(error, "mcillroy.yx: the paradigm number " + std::to_string(entries[i].paradigm) +
                                    " takes more than 12 bits");
    }
    if (i > 0 && entries[i].hash < entries[i - 1].hash) {
      return FormatError(error, "mcillroy.yx: the stem entries are not sorted by hash");
    }
  }

  // Cut the entries into blocks, never inside the run of one hash.
  std::vector<size_t> starts;  // first entry of each block
  std::vector<uint32_t> separators;
  starts.push_back(0);
  separators.push_back(0);
  BlockPlan plan;
  size_t run = 0;
  while (run < entries.size()) {
    size_t runEnd = run;
    while (runEnd < entries.size() && entries[runEnd].hash == entries[run].hash) ++runEnd;
    for (int attempt = 0; attempt < 2; ++attempt) {
      BlockPlan grown = plan;
      uint32_t previous = grown.entries == 0 ? separators.back() : entries[run - 1].hash;
      for (size_t i = run; i < runEnd; ++i) {
        grown.keyBytes += static_cast<size_t>(PackedNumberSize(entries[i].hash - previous));
        grown.bits += 2 + 4 * static_cast<size_t>(WidthCode(entries[i].paradigm));
        ++grown.entries;
        previous = entries[i].hash;
      }
      if (grown.Bytes() <= kStemBlockSize && grown.entries <= 0xFFFF) {
        plan = grown;
        break;
      }
      if (plan.entries == 0) {
        return FormatError(error, "mcillroy.yx: the " + std::to_string(runEnd - run) + " entries of the hash " +
                                      std::to_string(entries[run].hash) + " do not fit one block");
      }
      starts.push_back(run);
      separators.push_back(entries[run].hash);
      plan = BlockPlan{};
    }
    run = runEnd;
  }
  if (starts.size() == 1) {
    // An empty block 1 whose separator no hash reaches keeps the index non-empty.
    starts.push_back(entries.size());
    separators.push_back(kStemHashModulus);
  }

  const size_t blockCount = starts.size();
  std::string blocks(blockCount * kStemBlockSize, '\0');
  std::string index((blockCount - 1) * 8, '\0');
  auto* indexBytes = reinterpret_cast<uint8_t*>(index.data());
  for (size_t b = 0; b < blockCount; ++b) {
    const size_t end = b + 1 < blockCount ? starts[b + 1] : entries.size();
    WriteBlock(entries, starts[b], end, separators[b],
               reinterpret_cast<uint8_t*>(blocks.data()) + b * kStemBlockSize);
    if (b > 0) {
      PutI32(indexBytes + 4 * (b - 1), static_cast<int32_t>(separators[b]));
      PutI32(indexBytes + 4 * (blockCount - 1 + b - 1), static_cast<int32_t>(starts[b]));
    }
  }
  image->index = std::move(index);
  image->blocks = std::move(blocks);
  image->blockCount = blockCount;
  image->keys.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) image->keys[i] = static_cast<int32_t>(i);
  return true;
}

bool StemBlockIndex::Load(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % 8 != 0) return false;
  const size_t half = bytes.size() / 8;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<int32_t> separators(half);
  std::vector<int32_t> bases(half);
  for (size_t i = 0; i < half; ++i) {
    separators[i] = GetI32(p + 4 * i);
    bases[i] = GetI32(p + 4 * (half + i));
    if (separators[i] < 0 || bases[i] < 0) return false;
    if (i > 0 && (separators[i] <= separators[i - 1] || bases[i] < bases[i - 1])) return false;
  }
  separators_ = std::move(separators);
  bases_ = std::move(bases);
  return true;
}

void StemBlockIndex::Clear() {
  separators_.clear();
  bases_.clear();
}

size_t StemBlockIndex::BlockOf(uint32_t hash) const {
  // The number of separators <= hash; a hash equal to a separator belongs to the
  // block that separator opens.
  const auto x = static_cast<int64_t>(hash);
  return static_cast<size_t>(std::upper_bound(separators_.begin(), separators_.end(), x,
                                              [](int64_t v, int32_t s) { return v < s; }) -
                             separators_.begin());
}

void StemBlockSkips::Clear() {
  first.clear();
  keys.clear();
  offsets.clear();
}

namespace {

bool SummariseStemBlocksBaseline(std::string_view bytes, std::vector<StemBlockSummary>* blocks,
                                 StemBlockSkips* skips) {
  blocks->clear();
  if (skips != nullptr) skips->Clear();
  if (bytes.empty() || bytes.size() % kStemBlockSize != 0) return false;
  const size_t count = bytes.size() / kStemBlockSize;
  blocks->reserve(count);
  if (skips != nullptr) {
    skips->first.reserve(count + 1);
    // The entry counts of the block heads give the number of skips.
    size_t most = 0;
    for (size_t b = 0; b < count; ++b) most += GetU16(bytes.data() + b * kStemBlockSize + 2) / kStemSkipStride;
    skips->keys.reserve(most);
    skips->offsets.reserve(most);
  }
  for (size_t b = 0; b < count; ++b) {
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data()) + b * kStemBlockSize;
    const size_t k = GetU16(block);
    const size_t n = GetU16(block + 2);
    if (skips != nullptr) skips->first.push_back(static_cast<uint32_t>(skips->keys.size()));
    if (n == 0) {
      // Only the padding block the writer adds after a lone block 0 is empty, and
      // block 0 itself when there is no entry at all.
      if (count != 2 || k != 0) return false;
      blocks->push_back({});
      continue;
    }
    if (4 + k > kStemBlockSize) return false;
    const uint8_t* keys = block + 4;
    // The first key of a block after block 0 is its separator: difference 0.
    uint32_t delta = 0;
    size_t offset = static_cast<size_t>(ReadPackedNumber(keys, k, &delta));
    if (offset == 0 || (b > 0 && delta != 0)) return false;
    uint64_t key = delta;
    size_t read = 1;  // keys read
    // While the longest form fits the key area, a number is decoded without a
    // check of its size; the last few bytes are read with it. A skip follows
    // every eighth key: the keys up to the first are taken one by one, then
    // eight at a time while eight of the longest form fit.
    const auto next = [&]() {
      if (offset + 4 <= k) {
        offset += DecodeByForm(keys + offset, &delta);
      } else {
        const int used = ReadPackedNumber(keys + offset, k - offset, &delta);
        if (used == 0) return false;
        offset += static_cast<size_t>(used);
      }
      key += delta;
      ++read;
      return true;
    };
    const auto skip = [&]() __attribute__((always_inline)) {
      if (skips != nullptr) {
        skips->keys.push_back(static_cast<uint32_t>(key));  // a key past 32 bits fails the block below
        skips->offsets.push_back(static_cast<uint16_t>(offset));
      }
    };
    while (read < n && read < kStemSkipStride) {
      if (!next()) return false;
    }
    if (read == kStemSkipStride) skip();
    while (read + kStemSkipStride <= n && offset + 4 * kStemSkipStride <= k) {
#pragma GCC unroll 8
      for (size_t j = 0; j < kStemSkipStride; ++j) {
        offset += DecodeByForm(keys + offset, &delta);
        key += delta;
      }
      read += kStemSkipStride;
      skip();
    }
    while (read < n) {
      if (!next()) return false;
      if (read % kStemSkipStride == 0) skip();
    }
    if (offset != k || key > UINT32_MAX) return false;
    // The width codes and the paradigm numbers they announce fit the block.
    const uint8_t* field = keys + k;
    const size_t fieldBits = (kStemBlockSize - 4 - k) * 8;
    if (2 * n > fieldBits) return false;
    size_t codeSum = TwoBitFieldSum(field, n / 4);  // the sum of the n 2-bit codes, four to a byte
    for (size_t j = n / 4 * 4; j < n; ++j) codeSum += GetBits(field, 2 * j, 2);
    if (2 * n + 4 * codeSum > fieldBits) return false;
    blocks->push_back({static_cast<uint32_t>(n), static_cast<uint32_t>(key)});
  }
  if (skips != nullptr) skips->first.push_back(static_cast<uint32_t>(skips->keys.size()));
  return true;
}

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_STEM_SUMMARY_AVX2 1
// As the baseline, eight blocks at a time, one to each 32-bit lane: every step
// reads the next key difference of each block that has one and at least four
// bytes of key area left (a gather of four bytes), decodes it by its first
// byte without a branch and adds it to the block's key. The lanes step
// together, so a skip falls on the same step for all that are still going; what
// is left of a block (its last few bytes, read with their sizes checked) and
// the checks after its keys are the baseline's, block by block.
__attribute__((target("avx2"))) bool SummariseStemBlocksAvx2(std::string_view bytes,
                                                             std::vector<StemBlockSummary>* blocks,
                                                             StemBlockSkips* skips) {
  blocks->clear();
  if (skips != nullptr) skips->Clear();
  if (bytes.empty() || bytes.size() % kStemBlockSize != 0) return false;
  const size_t count = bytes.size() / kStemBlockSize;
  const auto* all = reinterpret_cast<const uint8_t*>(bytes.data());
  // The skips of block b take [first[b], first[b + 1]): one after every eighth key.
  std::vector<uint32_t> first(count + 1);
  for (size_t b = 0; b < count; ++b) {
    first[b + 1] = first[b] + GetU16(all + b * kStemBlockSize + 2) / static_cast<uint32_t>(kStemSkipStride);
  }
  if (skips != nullptr) {
    skips->keys.resize(first[count]);
    skips->offsets.resize(first[count]);
  }
  const auto skip = [&](size_t b, size_t read, uint32_t key, size_t offset) {
    if (skips == nullptr) return;
    skips->keys[first[b] + read / kStemSkipStride - 1] = key;
    skips->offsets[first[b] + read / kStemSkipStride - 1] = static_cast<uint16_t>(offset);
  };
  blocks->resize(count);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i two = _mm256_set1_epi32(2);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i moreBytes = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3));
  const __m256i leadBits = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0x3F, 0x3F, 0x3F, 0x3F, 0x1F, 0x1F, 0x1F, 0x1F));
  for (size_t group = 0; group < count; group += 8) {
    const size_t lanes = std::min<size_t>(8, count - group);
    // Each block's head and first key, as the baseline reads them.
    alignas(32) int32_t ks[8] = {};
    alignas(32) int32_t ns[8] = {};
    alignas(32) int32_t offsets[8] = {};
    alignas(32) int32_t keys[8] = {};
    alignas(32) int32_t bases[8] = {};
    for (size_t lane = 0; lane < lanes; ++lane) {
      const size_t b = group + lane;
      const uint8_t* block = all + b * kStemBlockSize;
      const size_t k = GetU16(block);
      const size_t n = GetU16(block + 2);
      bases[lane] = static_cast<int32_t>(b * kStemBlockSize + 4);
      if (n == 0) {
        // Only the padding block the writer adds after a lone block 0 is empty, and
        // block 0 itself when there is no entry at all.
        if (count != 2 || k != 0) return false;
        continue;  // n 0: no step takes it
      }
      if (4 + k > kStemBlockSize) return false;
      // The first key of a block after block 0 is its separator: difference 0.
      uint32_t delta = 0;
      const int used = ReadPackedNumber(block + 4, k, &delta);
      if (used == 0 || (b > 0 && delta != 0)) return false;
      ks[lane] = static_cast<int32_t>(k);
      ns[lane] = static_cast<int32_t>(n);
      offsets[lane] = used;
      keys[lane] = static_cast<int32_t>(delta);
    }
    // Going while the longest form fits what is left of the key area: offset < k - 3.
    const __m256i fits = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(ks)), _mm256_set1_epi32(3));
    const __m256i n = _mm256_load_si256(reinterpret_cast<const __m256i*>(ns));
    const __m256i base = _mm256_load_si256(reinterpret_cast<const __m256i*>(bases));
    __m256i offset = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
    __m256i key = _mm256_load_si256(reinterpret_cast<const __m256i*>(keys));
    __m256i read = one;
    __m256i noCarry = _mm256_set1_epi32(-1);  // no key has passed 32 bits
    for (size_t step = 1;; ++step) {
      const __m256i going = _mm256_and_si256(_mm256_cmpgt_epi32(n, read), _mm256_cmpgt_epi32(fits, offset));
      if (_mm256_testz_si256(going, going)) break;
      const __m256i w = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(all),
                                                    _mm256_add_epi32(base, offset), going, 1);
      // By the first byte's high four bits: the size less one, and the mask of
      // its bits that the number keeps.
      const __m256i b0 = _mm256_and_si256(w, byte);
      const __m256i high = _mm256_srli_epi32(b0, 4);
      const __m256i more = _mm256_shuffle_epi8(moreBytes, high);
      const __m256i lead = _mm256_and_si256(b0, _mm256_shuffle_epi8(leadBits, high));
      const __m256i four = _mm256_cmpgt_epi32(more, two);
      const __m256i shift = _mm256_slli_epi32(more, 3);
      const __m256i after = _mm256_srli_epi32(w, 8);
      const __m256i shortTail = _mm256_and_si256(after, _mm256_sub_epi32(_mm256_sllv_epi32(one, shift), one));
      const __m256i longTail = _mm256_or_si256(_mm256_srli_epi32(w, 16), _mm256_slli_epi32(_mm256_and_si256(after, byte), 16));
      const __m256i value = _mm256_or_si256(_mm256_sllv_epi32(lead, shift), _mm256_blendv_epi8(shortTail, longTail, four));
      offset = _mm256_add_epi32(offset, _mm256_and_si256(_mm256_add_epi32(more, one), going));
      const __m256i sum = _mm256_add_epi32(key, _mm256_and_si256(value, going));
      noCarry = _mm256_and_si256(noCarry, _mm256_cmpeq_epi32(_mm256_min_epu32(sum, key), key));
      key = sum;
      read = _mm256_sub_epi32(read, going);
      if ((step + 1) % kStemSkipStride == 0 && skips != nullptr) {
        // The lanes still going have read step + 1 keys.
        alignas(32) uint32_t k8[8];
        alignas(32) int32_t o8[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(k8), key);
        _mm256_store_si256(reinterpret_cast<__m256i*>(o8), offset);
        const size_t nth = (step + 1) / kStemSkipStride - 1;
        uint32_t* const skipKeys = skips->keys.data();
        uint16_t* const skipOffsets = skips->offsets.data();
        for (auto m = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(going))); m != 0; m &= m - 1) {
          const int lane = __builtin_ctz(m);
          const size_t at = first[group + static_cast<size_t>(lane)] + nth;
          skipKeys[at] = k8[lane];
          skipOffsets[at] = static_cast<uint16_t>(o8[lane]);
        }
      }
    }
    alignas(32) int32_t reads[8];
    alignas(32) uint32_t carries[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), offset);
    _mm256_store_si256(reinterpret_cast<__m256i*>(keys), key);
    _mm256_store_si256(reinterpret_cast<__m256i*>(reads), read);
    _mm256_store_si256(reinterpret_cast<__m256i*>(carries), noCarry);
    for (size_t lane = 0; lane < lanes; ++lane) {
      const size_t b = group + lane;
      const size_t nb = static_cast<size_t>(ns[lane]);
      if (nb == 0) continue;  // the empty block: its summary is none
      if (carries[lane] == 0) return false;  // a key past 32 bits
      const uint8_t* area = all + b * kStemBlockSize + 4;
      const size_t kb = static_cast<size_t>(ks[lane]);
      auto at = static_cast<size_t>(offsets[lane]);
      uint64_t sum = static_cast<uint32_t>(keys[lane]);
      for (auto r = static_cast<size_t>(reads[lane]); r < nb;) {
        uint32_t delta = 0;
        const int used = ReadPackedNumber(area + at, kb - at, &delta);
        if (used == 0) return false;
        at += static_cast<size_t>(used);
        sum += delta;
        if (++r % kStemSkipStride == 0) skip(b, r, static_cast<uint32_t>(sum), at);
      }
      if (at != kb || sum > UINT32_MAX) return false;
      // The width codes and the paradigm numbers they announce fit the block.
      const uint8_t* field = area + kb;
      const size_t fieldBits = (kStemBlockSize - 4 - kb) * 8;
      if (2 * nb > fieldBits) return false;
      size_t codeSum = TwoBitFieldSum(field, nb / 4);
      for (size_t j = nb / 4 * 4; j < nb; ++j) codeSum += GetBits(field, 2 * j, 2);
      if (2 * nb + 4 * codeSum > fieldBits) return false;
      (*blocks)[b] = {static_cast<uint32_t>(nb), static_cast<uint32_t>(sum)};
    }
  }
  if (skips != nullptr) skips->first = std::move(first);
  return true;
}
#endif

}  // namespace

bool SummariseStemBlocks(std::string_view bytes, std::vector<StemBlockSummary>* blocks, StemBlockSkips* skips) {
#if defined(ZELMAR_STEM_SUMMARY_AVX2)
  if (UseAvx2Loops()) return SummariseStemBlocksAvx2(bytes, blocks, skips);
#endif
  return SummariseStemBlocksBaseline(bytes, blocks, skips);
}

int LargestStemParadigm(std::string_view bytes) {
  int largest = -1;
  for (size_t at = 0; at + kStemBlockSize <= bytes.size(); at += kStemBlockSize) {
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    const size_t k = GetU16(block);
    const size_t n = GetU16(block + 2);
    if (4 + k > kStemBlockSize) continue;
    const uint8_t* field = block + 4 + k;
    const size_t fieldBits = (kStemBlockSize - 4 - k) * 8;
    size_t position = 2 * n;
    for (size_t j = 0; j < n && 2 * j + 2 <= fieldBits; ++j) {
      const int width = 4 * static_cast<int>(GetBits(field, 2 * j, 2));
      if (position + static_cast<size_t>(width) > fieldBits) break;
      largest = std::max(largest, static_cast<int>(GetBits(field, position, width)));
      position += static_cast<size_t>(width);
    }
  }
  return largest;
}

StemBlockIndex::Fit StemBlockIndex::FitOf(const std::vector<StemBlockSummary>& blocks) const {
  if (blocks.size() != block_count()) return Fit::kOtherBlockCount;
  uint64_t base = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (static_cast<uint64_t>(Base(b)) != base) return Fit::kOtherBases;
    base += blocks[b].entries;
  }
  if (base > static_cast<uint64_t>(kMaxStemEntries)) return Fit::kOtherBases;
  for (size_t b = 0; b + 1 < blocks.size(); ++b) {
    if (uint64_t{Separator(b)} + blocks[b].lastKey >= Separator(b + 1)) return Fit::kKeysPastSeparator;
  }
  return Fit::kFits;
}

bool StemBlockParadigms(const uint8_t* block, int32_t base, size_t first, size_t count, int32_t* firstKey,
                        std::vector<uint16_t>* paradigms) {
  const size_t k = GetU16(block);
  const size_t n = GetU16(block + 2);
  const uint8_t* field = block + 4 + k;
  const size_t fieldBits = (kStemBlockSize - 4 - k) * 8;
  // The paradigm numbers of the keys before the first match are passed over by
  // their widths, four 2-bit fields a byte.
  size_t widths = 0;
  for (size_t i = 0; i < first / 4; ++i) widths += kTwoBitFieldSums[field[i]];
  for (size_t j = first / 4 * 4; j < first; ++j) widths += GetBits(field, 2 * j, 2);
  size_t position = 2 * n + 4 * widths;
  for (size_t j = first; j < first + count; ++j) {
    const int width = 4 * static_cast<int>(GetBits(field, 2 * j, 2));
    if (position + static_cast<size_t>(width) > fieldBits) return false;
    paradigms->push_back(static_cast<uint16_t>(GetBits(field, position, width)));
    position += static_cast<size_t>(width);
  }
  *firstKey = base + static_cast<int32_t>(first);
  return true;
}

namespace {

// The walk of FindInStemBlock from entry j, with the key area at offset and the
// hash of entry j - 1 current (the separator before entry 0).
bool WalkStemBlock(const uint8_t* block, int32_t base, uint32_t hash, size_t j, size_t offset, uint32_t current,
                   int32_t* firstKey, std::vector<uint16_t>* paradigms) {
  const size_t k = GetU16(block);
  const size_t n = GetU16(block + 2);
  if (4 + k > kStemBlockSize || 4 + k + (2 * n + 7) / 8 > kStemBlockSize) return false;
  const uint8_t* keys = block + 4;
  size_t first = n;
  size_t count = 0;
  for (; j < n; ++j) {
    // Every look-up walks a block's keys up to its hash: the one- and two-byte
    // differences nearly all of them take are read here, the rest the long way.
    uint32_t delta = 0;
    const uint8_t b0 = k - offset >= 2 ? keys[offset] : uint8_t{0xFF};
    if (b0 < 0xC0) {
      // A branch on the form, not the branch-free short decoding: the next key's
      // offset is then known before this one is decoded.
      offset += static_cast<size_t>(DecodePackedNumber(keys + offset, &delta));
    } else {
      const int used = ReadPackedNumber(keys + offset, k - offset, &delta);
      if (used == 0) return false;
      offset += static_cast<size_t>(used);
    }
    current += delta;
    if (current > hash) break;
    if (current == hash) {
      if (count == 0) first = j;
      ++count;
    }
  }
  if (count == 0) return false;
  return StemBlockParadigms(block, base, first, count, firstKey, paradigms);
}

}  // namespace

bool FindInStemBlock(const uint8_t* block, uint32_t separator, int32_t base, uint32_t hash, int32_t* firstKey,
                     std::vector<uint16_t>* paradigms) {
  paradigms->clear();
  return WalkStemBlock(block, base, hash, 0, 0, separator, firstKey, paradigms);
}

bool FindInSummarisedStemBlock(const uint8_t* block, uint32_t separator, int32_t base, uint32_t hash,
                               const uint32_t* skipKeys, const uint16_t* skipOffsets, size_t skipCount,
                               int32_t* firstKey, std::vector<uint16_t>* paradigms) {
  paradigms->clear();
  if (hash < separator) return false;
  // The entries up to a skip whose key is below the hash are all below it: the
  // walk starts after the last such skip.
  const uint32_t relative = hash - separator;
  const size_t below = static_cast<size_t>(std::lower_bound(skipKeys, skipKeys + skipCount, relative) - skipKeys);
  if (below == 0) return WalkStemBlock(block, base, hash, 0, 0, separator, firstKey, paradigms);
  return WalkStemBlock(block, base, hash, below * kStemSkipStride, skipOffsets[below - 1],
                       separator + skipKeys[below - 1], firstKey, paradigms);
}

}  // namespace zelmar
