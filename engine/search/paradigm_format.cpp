#include "engine/search/paradigm_format.h"

#include <algorithm>
#include <cstring>
#include <map>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"
#include "engine/base/processor.h"

namespace zelmar {
namespace {

// Element i is the low 12 bits of the 16-bit word at byte 3i/2 when i is even, its
// high 12 bits when i is odd; the two share the middle byte.
void PutElement(std::string* bytes, size_t i, uint16_t v) {
  auto* p = reinterpret_cast<uint8_t*>(bytes->data()) + (3 * i) / 2;
  const uint16_t word = GetU16(p);
  PutU16(p, i % 2 == 0 ? static_cast<uint16_t>((word & 0xF000) | (v & 0x0FFF))
                       : static_cast<uint16_t>((word & 0x000F) | (v << 4)));
}

}  // namespace

bool EncodeParadigms(const std::vector<std::vector<uint16_t>>& paradigms, std::string* refs,
                     std::string* elements, std::string* error) {
  if (paradigms.size() > static_cast<size_t>(kMaxParadigms)) {
    return FormatError(error, "paradigm.yx1: " + std::to_string(paradigms.size()) + " paradigms, at most " +
                                  std::to_string(kMaxParadigms));
  }
  std::vector<uint16_t> all;
  std::map<std::vector<uint16_t>, uint16_t> placed;
  std::string refBytes(paradigms.size() * kParadigmRefSize, '\0');
  for (size_t p = 0; p < paradigms.size(); ++p) {
    const std::vector<uint16_t>& list = paradigms[p];
    const std::string name = "paradigm " + std::to_string(p);
    if (list.size() > static_cast<size_t>(kMaxParadigmEndings)) {
      return FormatError(error, "paradigm.yx: " + name + " has " + std::to_string(list.size()) +
                                    " endings, at most " + std::to_string(kMaxParadigmEndings));
    }
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k] > kMaxEndingNumber) {
        return FormatError(error, "paradigm.yx: " + name + " has the ending number " + std::to_string(list[k]) +
                                      ", at most " + std::to_string(kMaxEndingNumber));
      }
      if (k > 0 && list[k] <= list[k - 1]) {
        return FormatError(error, "paradigm.yx: the ending numbers of " + name + " do not ascend");
      }
    }
    uint16_t start = 0;
    if (!list.empty()) {
      auto it = placed.find(list);
      if (it != placed.end()) {
        start = it->second;
      } else {
        if (all.size() + list.size() > static_cast<size_t>(kMaxParadigmElements)) {
          return FormatError(error, "paradigm.yx: more than " + std::to_string(kMaxParadigmElements) +
                                        " ending numbers in all");
        }
        start = static_cast<uint16_t>(all.size());
        placed.emplace(list, start);
        all.insert(all.end(), list.begin(), list.end());
      }
    }
    auto* r = reinterpret_cast<uint8_t*>(refBytes.data()) + p * kParadigmRefSize;
    PutU16(r, start);
    r[2] = static_cast<uint8_t>(list.size());
  }
  if (all.empty()) return FormatError(error, "paradigm.yx: no paradigm has an ending");
  std::string elementBytes(ParadigmElementBytes(all.size()), '\0');
  for (size_t i = 0; i < all.size(); ++i) PutElement(&elementBytes, i, all[i]);
  *refs = std::move(refBytes);
  *elements = std::move(elementBytes);
  return true;
}

bool ParadigmTable::LoadRefs(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % kParadigmRefSize != 0) return false;
  std::vector<ParadigmRef> refs(bytes.size() / kParadigmRefSize);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (ParadigmRef& r : refs) {
    r.start = GetU16(p);
    r.count = p[2];
    p += kParadigmRefSize;
  }
  refs_ = std::move(refs);
  elements_.clear();
  elementCount_ = 0;
  LayOut();
  return true;
}

void ParadigmTable::LayOut() {
  layout_.shared.clear();
  size_t used = 0;
  size_t next = 0;  // where the next paradigm that takes new elements begins
  bool empty = false;
  for (size_t i = 0; i < refs_.size(); ++i) {
    const ParadigmRef r = refs_[i];
    if (r.count == 0) {
      empty = true;
      continue;
    }
    const size_t end = size_t{r.start} + r.count;
    used = std::max(used, end);
    if (r.start == next) {
      next = end;
    } else {
      layout_.shared.push_back(static_cast<uint16_t>(i));
    }
  }
  layout_.newEnd = next;
  layout_.known = true;
  usedEnd_ = used;
  anyEmpty_ = empty;
  writerOrder_ = true;
  if (layout_.shared.empty()) return;
  // The writer shares a paradigm's elements only from one that took new ones:
  // each that shares begins at such a start and ends within what came before.
  std::vector<uint64_t> starts(next / 64 + 1, 0);
  next = 0;
  for (const ParadigmRef& r : refs_) {
    if (r.count == 0) continue;
    if (r.start == next) {
      starts[next / 64] |= uint64_t{1} << (next % 64);
      next += r.count;
    } else if (r.start > next || (starts[r.start / 64] >> (r.start % 64) & 1) == 0 ||
               size_t{r.start} + r.count > next) {
      writerOrder_ = false;
      return;
    }
  }
}

namespace {

// Element i of the packed stream at p.
uint64_t ParadigmElementAt(const uint8_t* p, size_t i) {
  const uint64_t word16 = GetU16(p + 3 * i / 2);
  return i % 2 == 0 ? word16 & 0xFFF : word16 >> 4;
}

// Bit i of bits set when element i does not exceed element i - 1, for i in
// [from, count), element from - 1 being previous (0xFFF before element 0, whose
// bit is then set, and unused). One element at a time.
void DescentsOneByOne(const uint8_t* p, size_t from, size_t count, uint64_t previous, uint64_t* bits) {
  for (size_t i = from; i < count; ++i) {
    const uint64_t e = ParadigmElementAt(p, i);
    bits[i / 64] |= uint64_t{e <= previous} << (i % 64);
    previous = e;
  }
}

// The elements are a little-endian stream of 12-bit numbers: four are read from
// each six bytes at once, 64 bits of the result gathered before they are stored.
void DescentsBaseline(const uint8_t* p, size_t count, uint64_t* bits) {
  const size_t bytes = ParadigmElementBytes(count);
  uint64_t previous = 0xFFF;
  uint64_t word = 0;
  // Eight bytes are loaded for six: a group must end two bytes before the file.
  const size_t groups = bytes < 8 ? 0 : std::min(count / 4, (bytes - 8) / 6 + 1);
  const uint64_t lanes = 0x8000800080008000;
  for (size_t g = 0; g < groups; ++g) {
    // The four numbers spread to 16-bit lanes, and beside them the four before:
    // 0x8000 + x - y - 1 in a lane keeps its top bit exactly when x > y, and no
    // lane borrows from the next (both are below 0x1000).
    const uint64_t w = GetU64(p + 6 * g);
    const uint64_t x = (w & 0xFFF) | (w & 0xFFF000) << 4 | (w & 0xFFF000000) << 8 | (w & 0xFFF000000000) << 12;
    const uint64_t y = x << 16 | previous;
    const uint64_t falls = ~((x | lanes) - y - (lanes >> 15)) & lanes;
    // The four top bits gathered to bits 45..48 of a product without carries.
    word |= ((falls >> 15) * 0x0000200040008001 >> 45 & 0xF) << (4 * (g % 16));
    previous = x >> 48;
    if (g % 16 == 15) {
      bits[g / 16] = word;
      word = 0;
    }
  }
  const size_t i = 4 * groups;
  if (i % 64 != 0) bits[i / 64] = word;
  DescentsOneByOne(p, i, count, previous, bits);
}

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_PARADIGM_AVX2 1
// Sixteen elements a step, eight to each half of a register: each half is
// loaded from two bytes before its first element, so that it holds the element
// before too. Both halves then take the same shuffles: the elements, and beside
// each the one before it, spread to 16-bit lanes as the byte pairs they lie in;
// an even element is the low 12 bits of its pair, an odd one the high 12 (a
// multiply by 16 and a shift right by 4 keep the low 12).
__attribute__((target("avx2"))) void DescentsAvx2(const uint8_t* p, size_t count, uint64_t* bits) {
  const size_t bytes = ParadigmElementBytes(count);
  // Elements 0 .. 15 have no two bytes before them; step s takes elements 16s ..
  // 16s + 15 from bytes 24s - 2 .. 24s + 25.
  size_t steps = 1;
  if (count >= 32 && bytes >= 26) steps = std::min(count / 16, (bytes - 26) / 24 + 1);
  if (steps <= 1) {
    DescentsBaseline(p, count, bits);
    return;
  }
  DescentsOneByOne(p, 0, 16, 0xFFF, bits);
  const __m256i elements = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13));
  const __m256i before = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12));
  const __m256i evenFirst = _mm256_set1_epi32(0x00010010);  // lanes x16, x1, x16, ...
  const __m256i oddFirst = _mm256_set1_epi32(0x00100001);   // lanes x1, x16, x1, ...
  auto* out = reinterpret_cast<uint8_t*>(bits);
  for (size_t s = 1; s < steps; ++s) {
    const uint8_t* q = p + 24 * s - 2;
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 1);
    const __m256i x = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(v, elements), evenFirst), 4);
    const __m256i y = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(v, before), oddFirst), 4);
    // Lanes where an element rises, packed to the low eight bytes of each half.
    const __m256i rises = _mm256_packs_epi16(_mm256_cmpgt_epi16(x, y), _mm256_setzero_si256());
    const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(rises));
    const auto falls = static_cast<uint16_t>(~((m & 0xFF) | (m >> 8)));
    std::memcpy(out + 2 * s, &falls, 2);  // bits 16s .. 16s + 15, little-endian words
  }
  const size_t done = 16 * steps;
  DescentsOneByOne(p, done, count, ParadigmElementAt(p, done - 1), bits);
}
#endif

// Bit i set when element i does not exceed element i - 1 (and for element 0):
// a paradigm ascends when no bit of its elements but the first is set.
std::vector<uint64_t> Descents(const uint8_t* p, size_t count) {
  std::vector<uint64_t> bits((count + 63) / 64 + 1, 0);  // a word more, for AnyBetween
#if defined(ZELMAR_PARADIGM_AVX2)
  if (UseAvx2Loops()) {
    DescentsAvx2(p, count, bits.data());
    return bits;
  }
#endif
  DescentsBaseline(p, count, bits.data());
  return bits;
}

// True when a bit in [from, to) is set; bits has a word more than its bits
// take. Up to 56 bits a step, read from the byte that holds the first.
bool AnyBetween(const std::vector<uint64_t>& bits, size_t from, size_t to) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(bits.data());
  while (from < to) {
    const size_t span = std::min<size_t>(to - from, 56);
    if ((GetU64(bytes + from / 8) >> (from % 8) & ((uint64_t{1} << span) - 1)) != 0) return true;
    from += span;
  }
  return false;
}

}  // namespace

bool ParadigmTable::LoadElements(std::string bytes) { return LoadElements(FileBytes(bytes.begin(), bytes.end())); }

bool ParadigmTable::LoadElements(FileBytes bytes) {
  if (bytes.empty()) return false;
  // E elements take (3E+1)/2 bytes; no other length is a whole file.
  const size_t count = (2 * bytes.size()) / 3;
  if (ParadigmElementBytes(count) != bytes.size()) return false;
  if (usedEnd_ > count) return false;  // a paradigm passes the end
  const std::vector<uint64_t> descents = Descents(reinterpret_cast<const uint8_t*>(bytes.data()), count);
  // The paradigms that take new elements, one after another from 0, tile
  // [0, newEnd): no element there but their first ones may descend, which one
  // pass over the bits tells. The others (sharing elements, as the writer's do)
  // are looked at one by one.
  if (!layout_.known) LayOut();
  bool descend = false;
  for (const uint16_t i : layout_.shared) {
    const ParadigmRef r = refs_[i];
    if (r.count > 1 && AnyBetween(descents, size_t{r.start} + 1, size_t{r.start} + r.count)) {
      descend = true;
      break;
    }
  }
  const size_t end = layout_.newEnd;
  std::vector<uint64_t> starts(end / 64 + 1, 0);
  size_t next = 0;
  for (const ParadigmRef& r : refs_) {
    if (r.count == 0 || r.start != next) continue;
    starts[next / 64] |= uint64_t{1} << (next % 64);
    next += r.count;
  }
  for (size_t w = 0; w < end / 64 && !descend; ++w) descend = (descents[w] & ~starts[w]) != 0;
  if (end % 64 != 0 && !descend) {
    descend = (descents[end / 64] & ~starts[end / 64] & ((uint64_t{1} << (end % 64)) - 1)) != 0;
  }
  // The layout is not needed again unless the elements are loaded anew.
  layout_ = Layout();
  if (descend) {
    elements_.clear();
    elementCount_ = 0;
    return false;
  }
  elements_ = std::move(bytes);
  elementCount_ = count;
  return true;
}

bool ParadigmTable::RefsInWriterOrder(bool emptyAllowed) const { return writerOrder_ && (emptyAllowed || !anyEmpty_); }

bool ParadigmTable::AllElementsUsed() const { return usedEnd_ == elementCount_; }

void ParadigmTable::Clear() {
  refs_.clear();
  layout_ = Layout();
  usedEnd_ = 0;
  writerOrder_ = true;
  anyEmpty_ = false;
  elements_.clear();
  elementCount_ = 0;
}

uint16_t ParadigmTable::Element(size_t i) const {
  const auto* p = reinterpret_cast<const uint8_t*>(elements_.data()) + (3 * i) / 2;
  const uint16_t word = GetU16(p);
  return i % 2 == 0 ? static_cast<uint16_t>(word & 0x0FFF) : static_cast<uint16_t>(word >> 4);
}

bool ParadigmTable::HasEnding(uint32_t paradigm, uint32_t e) const {
  if (paradigm >= refs_.size()) return false;
  const ParadigmRef r = refs_[paradigm];
  if (size_t{r.start} + r.count > elementCount_) return false;
  // The search narrows [lo, lo + k) as the format's readers always have.
  size_t lo = 0;
  size_t k = r.count;
  while (k > 0) {
    const size_t half = k / 2;
    const size_t mid = lo + half;
    const uint32_t v = Element(size_t{r.start} + mid);
    if (v == e) return true;
    if (e < v) {
      k = half;
    } else {
      lo = mid + 1;
      k = k - half - 1;
    }
  }
  return false;
}

}  // namespace zelmar
