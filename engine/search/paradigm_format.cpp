#include "engine/search/paradigm_format.h"

#include <algorithm>
#include <map>

#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"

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
  return true;
}

namespace {

// Bit i set when element i does not exceed element i - 1 (and for element 0):
// a paradigm ascends when no bit of its elements but the first is set. The
// elements are a little-endian stream of 12-bit numbers: four are read from each
// six bytes at once, 64 bits of the result gathered before they are stored.
std::vector<uint64_t> Descents(const uint8_t* p, size_t count) {
  std::vector<uint64_t> bits((count + 63) / 64, 0);
  const size_t bytes = ParadigmElementBytes(count);
  uint64_t previous = 0xFFF;  // element 0 has none before it: its bit is set, and unused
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
  size_t i = 4 * groups;
  if (i % 64 != 0) bits[i / 64] = word;
  for (; i < count; ++i) {
    const auto* q = p + 3 * i / 2;
    const uint64_t word16 = GetU16(q);
    const uint64_t e = i % 2 == 0 ? word16 & 0xFFF : word16 >> 4;
    bits[i / 64] |= uint64_t{e <= previous} << (i % 64);
    previous = e;
  }
  return bits;
}

// True when a bit in [from, to) is set.
bool AnyBetween(const std::vector<uint64_t>& bits, size_t from, size_t to) {
  while (from < to) {
    const size_t word = from / 64;
    const size_t end = std::min(to, (word + 1) * 64);
    const uint64_t span = end - from == 64 ? ~uint64_t{0} : ((uint64_t{1} << (end - from)) - 1) << (from % 64);
    if ((bits[word] & span) != 0) return true;
    from = end;
  }
  return false;
}

}  // namespace

bool ParadigmTable::LoadElements(std::string bytes) {
  if (bytes.empty()) return false;
  // E elements take (3E+1)/2 bytes; no other length is a whole file.
  const size_t count = (2 * bytes.size()) / 3;
  if (ParadigmElementBytes(count) != bytes.size()) return false;
  for (const ParadigmRef& r : refs_) {
    if (r.count != 0 && size_t{r.start} + r.count > count) return false;
  }
  const std::vector<uint64_t> descents = Descents(reinterpret_cast<const uint8_t*>(bytes.data()), count);
  for (const ParadigmRef& r : refs_) {
    if (r.count > 1 && AnyBetween(descents, size_t{r.start} + 1, size_t{r.start} + r.count)) {
      elements_.clear();
      elementCount_ = 0;
      return false;
    }
  }
  elements_ = std::move(bytes);
  elementCount_ = count;
  return true;
}

bool ParadigmTable::RefsInWriterOrder(bool emptyAllowed) const {
  // The starts of the paradigms that take new elements, as bits: a paradigm that
  // shares must begin at one of them.
  std::vector<uint64_t> starts(size_t{kMaxParadigmElements} / 64 + 1, 0);
  size_t end = 0;
  for (const ParadigmRef& r : refs_) {
    if (r.count == 0) {
      if (!emptyAllowed) return false;
      continue;
    }
    if (r.start == end) {
      starts[end / 64] |= uint64_t{1} << (end % 64);
      end += r.count;
    } else if (r.start > end || (starts[r.start / 64] >> (r.start % 64) & 1) == 0 ||
               size_t{r.start} + r.count > end) {
      return false;
    }
  }
  return true;
}

bool ParadigmTable::AllElementsUsed() const {
  size_t used = 0;
  for (const ParadigmRef& r : refs_) {
    if (r.count != 0) used = std::max(used, size_t{r.start} + r.count);
  }
  return used == elementCount_;
}

void ParadigmTable::Clear() {
  refs_.clear();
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
