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

bool ParadigmTable::LoadElements(std::string_view bytes) {
  if (bytes.empty()) return false;
  // E elements take (3E+1)/2 bytes; no other length is a whole file.
  const size_t count = (2 * bytes.size()) / 3;
  if (ParadigmElementBytes(count) != bytes.size()) return false;
  for (const ParadigmRef& r : refs_) {
    if (r.count != 0 && size_t{r.start} + r.count > count) return false;
  }
  elements_.assign(bytes.data(), bytes.size());
  elementCount_ = count;
  for (const ParadigmRef& r : refs_) {
    for (size_t i = 1; i < r.count; ++i) {
      if (Element(size_t{r.start} + i) <= Element(size_t{r.start} + i - 1)) {
        elements_.clear();
        elementCount_ = 0;
        return false;
      }
    }
  }
  return true;
}

bool ParadigmTable::RefsInWriterOrder(bool emptyAllowed) const {
  size_t end = 0;
  std::vector<bool> starts;
  for (const ParadigmRef& r : refs_) {
    if (r.count == 0) {
      if (!emptyAllowed) return false;
      continue;
    }
    if (r.start == end) {
      starts.resize(end + 1);
      starts[end] = true;
      end += r.count;
    } else if (r.start >= starts.size() || !starts[r.start] || size_t{r.start} + r.count > end) {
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
