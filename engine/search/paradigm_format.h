#pragma once
// paradigm.yx1 and paradigm.yx: the inflection paradigms as sets of ending numbers.
//
// paradigm.yx1: ParadigmRef records of 3 bytes, little-endian, indexed by paradigm
// number:
//   offset 0  start  uint16  index of the paradigm's first ending number in paradigm.yx
//   offset 2  count  uint8   number of its ending numbers (0..255)
// paradigm.yx: unsigned 12-bit ending numbers packed two in every three bytes.
// Element i is read from the little-endian 16-bit word at byte (3*i) div 2: for
// even i its low 12 bits, for odd i its high 12 bits. So element 0 is the low 12
// bits of bytes 0-1, element 1 the high 12 bits of bytes 1-2, element 2 the low 12
// bits of bytes 3-4. E elements take (3*E + 1) / 2 bytes. The ending numbers of
// one paradigm (elements start .. start+count-1) ascend.
//
// The writer stores no element that no paradigm uses, so the last element in use
// ends the file; a paradigm.yx cut short leaves some paradigm without its endings
// and the reader rejects it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_bytes.h"

namespace zelmar {

inline constexpr size_t kParadigmRefSize = 3;
inline constexpr int kMaxParadigms = 4096;          // paradigm numbers take 12 bits
inline constexpr int kMaxEndingNumber = 4095;       // ending numbers take 12 bits
inline constexpr int kMaxParadigmEndings = 255;
inline constexpr int kMaxParadigmElements = 65535;  // element indices are 16-bit

// The most the two files can hold: paradigm numbers take 12 bits; a paradigm's
// elements begin at a 16-bit index.
inline constexpr uint64_t kMaxParadigmRefBytes = uint64_t{kParadigmRefSize} * kMaxParadigms;

struct ParadigmRef {
  uint16_t start = 0;
  uint8_t count = 0;
};

// Bytes that E packed elements take.
constexpr size_t ParadigmElementBytes(size_t elements) { return (3 * elements + 1) / 2; }
inline constexpr uint64_t kMaxParadigmElementBytes = ParadigmElementBytes(kMaxParadigmElements + kMaxParadigmEndings);

// Writes the paradigms, paradigm number = index in the vector. Each is a strictly
// ascending list of ending numbers (0..4095), at most 255 of them. Paradigms with
// the same list share their elements. Fails when a limit is passed (more than 4096
// paradigms, more than 65535 elements in all) or there is no ending number at all
// (the loader rejects an empty paradigm.yx).
bool EncodeParadigms(const std::vector<std::vector<uint16_t>>& paradigms, std::string* refs,
                     std::string* elements, std::string* error);

// The two files in memory.
class ParadigmTable {
 public:
  // paradigm.yx1: false when empty or its length is no multiple of 3.
  bool LoadRefs(std::string_view bytes);
  // paradigm.yx, after LoadRefs: false when empty, of a length that no element
  // count gives, or when a paradigm's elements pass its end or do not ascend.
  bool LoadElements(std::string bytes);
  bool LoadElements(FileBytes bytes);
  // True when the refs are laid out as the writer lays them: each paradigm's
  // elements either follow all those before them or are an earlier paradigm's,
  // and (unless emptyAllowed) every paradigm has endings, as the builder's all do.
  // A paradigm.yx1 that breaks this is damaged, not its paradigm.yx.
  bool RefsInWriterOrder(bool emptyAllowed) const;
  // True when the last element belongs to some paradigm, as the writer leaves it:
  // false means elements after those of the last paradigm, or paradigms lost.
  bool AllElementsUsed() const;
  void Clear();

  size_t paradigm_count() const { return refs_.size(); }
  size_t element_count() const { return elementCount_; }
  ParadigmRef Ref(size_t paradigm) const { return refs_[paradigm]; }
  // Element i (i < element_count()).
  uint16_t Element(size_t i) const;
  // True when ending number e belongs to the paradigm; false for a paradigm
  // number outside the table.
  bool HasEnding(uint32_t paradigm, uint32_t e) const;

 private:
  // How refs_ lie, for the check of the elements: the paradigms that take new
  // elements one after another from 0 (up to newEnd) and the others.
  struct Layout {
    bool known = false;
    size_t newEnd = 0;
    std::vector<uint16_t> shared;
  };
  void LayOut();

  std::vector<ParadigmRef> refs_;
  Layout layout_;
  size_t usedEnd_ = 0;  // the end of the last element a paradigm of refs_ uses
  bool writerOrder_ = true;  // RefsInWriterOrder(true), found as refs_ were read
  bool anyEmpty_ = false;    // a paradigm of refs_ without endings
  FileBytes elements_;
  size_t elementCount_ = 0;
};

}  // namespace zelmar
