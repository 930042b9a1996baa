/*
 * Loads a double-array automaton into memory and answers exact-key queries by stepping from unit
 * to unit, one byte at a time. Analyses walks a word's letters and then enumerates the records
 * below the separator with the help of the guide, while Value reads a number from the key's leaf.
 * Load must succeed before any query; queries change nothing.
 */
#include "builder/opencorpora_dawg.h"

#include "builder/input_file.h"
#include "engine/base/coding.h"

namespace zelmar::builder {
namespace {

constexpr std::uint32_t kHasLeafBit = 1u << 8;
constexpr std::uint32_t kExtensionBit = 1u << 9;
constexpr std::uint32_t kIsLeafBit = 1u << 31;
constexpr unsigned char kSeparator = 1;

// The extension bit moved down by 6 is either 0 or 8, the extra shift: upper bits of 3 give offset
// 3 without it and 768 with it.
std::uint32_t Offset(std::uint32_t unit) {
  return (unit >> 10) << ((unit & kExtensionBit) >> 6);
}
// Bit 31 stays in the label so that a leaf's value unit never matches a byte.
std::uint32_t Label(std::uint32_t unit) { return unit & (kIsLeafBit | 0xFF); }

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) { return GetU32(bytes.data() + at); }

}  // namespace

Status OpencorporaDawg::Load(const std::string& path) {
  std::string bytes;
  if (Status s = ReadInputFile(path, 256u << 20, &bytes); !s.ok()) return s;
  const Status damaged = Status::Corruption(path + ": not a dictionary DAWG (damaged or truncated)");
  if (bytes.size() < 8) return damaged;
  const std::uint64_t unit_count = ReadU32(bytes, 0);
  // Computed in 64 bits, so a huge count cannot wrap past the size checks. For 2 units the guide
  // count is at 12 and the file must have exactly 20 bytes.
  const std::uint64_t guide_at = 4 + 4 * unit_count;
  if (unit_count == 0 || guide_at + 4 > bytes.size()) return damaged;
  const std::uint64_t guide_count = ReadU32(bytes, guide_at);
  if (guide_count != unit_count || guide_at + 4 + 2 * guide_count != bytes.size()) return damaged;
  // The members change only after every check, so a failed load leaves the earlier contents in
  // place.
  units_.resize(unit_count);
  for (std::uint64_t i = 0; i < unit_count; ++i) units_[i] = ReadU32(bytes, 4 + 4 * i);
  guide_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(guide_at + 4), bytes.end());
  return Status::OK();
}

long OpencorporaDawg::Follow(unsigned char label, std::uint32_t index) const {
  if (index >= units_.size()) return -1;
  const std::uint32_t next = index ^ Offset(units_[index]) ^ label;
  // The target slot may belong to another unit's child; only a matching label proves the
  // transition exists.
  if (next >= units_.size() || Label(units_[next]) != label) return -1;
  return next;
}

std::vector<DawgAnalysis> OpencorporaDawg::AnalysesAt(std::uint32_t index) const {
  std::vector<DawgAnalysis> out;
  const long start = Follow(kSeparator, index);
  if (start < 0) return out;
  // Depth-first walk over the completions below the separator, guided by the
  // first-child and next-sibling labels; every completion is one 4-byte record.
  std::vector<std::uint32_t> stack{static_cast<std::uint32_t>(start)};
  // Holds the bytes below the separator; the stack is one longer, as it also holds the start.
  std::vector<unsigned char> key;
  auto follow = [&](unsigned char label) {
    const long next = Follow(label, stack.back());
    if (next < 0) return false;
    key.push_back(label);
    stack.push_back(static_cast<std::uint32_t>(next));
    return true;
  };
  auto find_leaf = [&]() {
    while (!HasLeaf(stack.back())) {
      // The length limit ends a descent that a damaged guide would otherwise keep going.
      if (key.size() > 8 || !follow(guide_[2 * static_cast<std::size_t>(stack.back())])) return false;
    }
    if (key.size() == 4) {
      // Bytes 3, 5, 1, 9 give paradigm (2 << 6) + 2 = 130 and form 0 + 4 = 4.
      out.push_back({static_cast<std::uint16_t>(((key[0] ^ 1) << 6) + (key[1] >> 1)),
                     static_cast<std::uint16_t>(((key[2] ^ 1) << 6) + (key[3] >> 1))});
    }
    return true;
  };
  if (!find_leaf()) return out;
  while (true) {
    const unsigned char child = guide_[2 * static_cast<std::size_t>(stack.back())];
    if (child != 0) {
      if (!follow(child)) return out;
    } else {
      while (true) {
        // Read before the pop, since it belongs to the unit being left, but followed from its
        // parent. The start's own sibling is ignored because the stack is empty by then.
        const unsigned char sibling = guide_[2 * static_cast<std::size_t>(stack.back()) + 1];
        if (!key.empty()) key.pop_back();
        stack.pop_back();
        if (stack.empty()) return out;
        if (sibling != 0) {
          if (!follow(sibling)) return out;
          break;
        }
      }
    }
    if (!find_leaf()) return out;
  }
}

std::vector<DawgAnalysis> OpencorporaDawg::Analyses(std::string_view word) const {
  long index = kRoot;
  for (char c : word) {
    index = Follow(static_cast<unsigned char>(c), static_cast<std::uint32_t>(index));
    if (index < 0) return {};
  }
  return AnalysesAt(static_cast<std::uint32_t>(index));
}

long OpencorporaDawg::Value(std::string_view key) const {
  long index = kRoot;
  for (char c : key) {
    index = Follow(static_cast<unsigned char>(c), static_cast<std::uint32_t>(index));
    if (index < 0) return -1;
  }
  const auto at = static_cast<std::uint32_t>(index);
  if (!HasLeaf(at)) return -1;
  // The leaf is the child with label 0, so the offset alone leads to it.
  const std::uint32_t leaf = at ^ Offset(units_[at]);
  if (leaf >= units_.size()) return -1;
  // Clearing the leaf flag leaves the number: 0x800F4240 gives 1000000.
  return static_cast<long>(units_[leaf] & ~kIsLeafBit);
}

}  // namespace zelmar::builder
