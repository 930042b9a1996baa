#pragma once
// The word-form DAWG of the OpenCorpora dictionary as the az package ships it
// (words.dawg): a double-array automaton over code page 1251 bytes with a guide for
// enumerating completions.
//
//   uint32 U                  number of units
//   uint32 units[U]           little-endian; unit bits:
//                               0..7  label (with bit 31: the leaf flag)
//                               8     has a leaf (the key ends here)
//                               9     extension: the offset is shifted by 8 more
//                               10..  offset to the children: next = index ^ offset ^ label
//   uint32 G                  number of guide entries
//   uint8  guide[2G]          per unit: label of its first child, label of its
//                             next sibling (0: none)
//
// A word's key is its lower-case letters, the separator byte 1, then one 4-byte
// record per analysis: paradigm = ((b0 ^ 1) << 6) + (b1 >> 1), form index
// = ((b2 ^ 1) << 6) + (b3 >> 1).
//
// The tag probabilities (p_t_given_w.intdawg) are the same automaton with a value
// in each key's leaf: the key is the word, ':' and the tag, the value the
// probability times 1,000,000.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/status.h"

namespace zelmar::builder {

struct DawgAnalysis {
  std::uint16_t paradigm = 0;
  std::uint16_t form = 0;
  bool operator==(const DawgAnalysis&) const = default;
};

class OpencorporaDawg {
 public:
  // Reads the file; corruption naming it when it is not a DAWG (ReadInputFile's
  // status when it cannot be read).
  Status Load(const std::string& path);

  // The unit reached from index by label, or -1.
  long Follow(unsigned char label, std::uint32_t index) const;
  static constexpr std::uint32_t kRoot = 0;

  // The analyses stored under the state reached by a word's letters (its
  // separator and records follow it); empty when there are none.
  std::vector<DawgAnalysis> AnalysesAt(std::uint32_t index) const;

  // The analyses of an exact key (code page 1251); empty when it is not stored.
  std::vector<DawgAnalysis> Analyses(std::string_view word) const;

  // The value stored in the leaf of an exact key, or -1 when the key is not stored.
  long Value(std::string_view key) const;

  std::size_t unit_count() const { return units_.size(); }

 private:
  bool HasLeaf(std::uint32_t index) const { return (units_[index] & (1u << 8)) != 0; }
  std::vector<std::uint32_t> units_;
  std::vector<std::uint8_t> guide_;
};

}  // namespace zelmar::builder
