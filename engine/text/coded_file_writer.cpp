/*
 * Turns a list of strings into the complete bytes of a coded file. Byte counts feed a Huffman
 * merge, the tree is walked from its root to give each leaf character its bit string, and the
 * header and then the strings go into one buffer. The header stores the node numbers given out
 * while merging, so leaves and inner nodes must keep their order from the merge to the last header
 * byte.
 */
#include "engine/text/coded_file_writer.h"

#include <array>
#include <queue>

#include "engine/text/coded_file_format.h"
#include "engine/base/coding.h"

namespace zelmar {
namespace {

struct Tree {
  std::vector<unsigned char> leafCharacters;          // leaves 0 .. L-1
  std::vector<std::array<std::int16_t, 2>> children;  // inner nodes L .. N-1, root last
  int NodeCount() const { return static_cast<int>(leafCharacters.size() + children.size()); }
};

Tree BuildTree(const std::array<std::uint64_t, 256>& frequency) {
  Tree tree;
  std::vector<std::uint64_t> weight;
  for (int c = 0; c < 256; ++c) {
    // Character 0 gets a leaf even at count 0, so put(codes[0]) has a code to write. With no
    // strings at all the leaves are 0 and ' ', which makes N = 3 and L = 2.
    if (frequency[c] > 0 || c == 0) {
      tree.leafCharacters.push_back(static_cast<unsigned char>(c));
      weight.push_back(frequency[c]);
    }
  }
  // The root must be an inner node: a code of one character gets a second leaf.
  if (tree.leafCharacters.size() == 1) {
    tree.leafCharacters.push_back(' ');
    weight.push_back(0);
  }
  const int leafCount = static_cast<int>(tree.leafCharacters.size());
  // Ties are broken by node number, so the same text always gives the same file.
  using Item = std::pair<std::uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (int i = 0; i < leafCount; ++i) queue.push({weight[i], i});
  // Each round takes two items and adds one, so L leaves give L - 1 inner nodes and the last one
  // made is the root, N - 1. For "aabbbb" the weights are 1 for '\0', 2 for 'a' and 4 for 'b':
  // node 3 = ('\0', 'a') with weight 3, then root 4 = (node 3, 'b').
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    const int node = leafCount + static_cast<int>(tree.children.size());
    tree.children.push_back({static_cast<std::int16_t>(a.second), static_cast<std::int16_t>(b.second)});
    queue.push({a.first + b.first, node});
  }
  return tree;
}

struct Code {
  std::uint64_t bits = 0;  // bit i is the i-th bit taken
  int length = 0;
};

// The path to every leaf; bit strings longer than 64 would need a degenerate
// frequency spread beyond any text (Fibonacci weights past 2^64).
std::array<Code, 256> CodesOf(const Tree& tree) {
  std::array<Code, 256> codes{};
  const int leafCount = static_cast<int>(tree.leafCharacters.size());
  struct Step { int node; Code code; };
  std::vector<Step> stack{{tree.NodeCount() - 1, Code{}}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    if (step.node < leafCount) {
      codes[tree.leafCharacters[step.node]] = step.code;
      continue;
    }
    for (int bit = 0; bit < 2; ++bit) {
      Code next = step.code;
      // The new bit goes above those already taken, so the step nearest the root stays in bit 0.
      // In the "aabbbb" tree 'a' is reached by 0, then 1, and gets bits = 2, length = 2.
      next.bits |= static_cast<std::uint64_t>(bit) << next.length;
      ++next.length;
      stack.push_back({tree.children[step.node - leafCount][bit], next});
    }
  }
  return codes;
}

}  // namespace

CodedFileImage EncodeCodedFile(const std::vector<std::string>& strings) {
  std::array<std::uint64_t, 256> frequency{};
  for (const std::string& s : strings) {
    for (unsigned char c : s) ++frequency[c];
    ++frequency[0];
  }
  const Tree tree = BuildTree(frequency);
  const std::array<Code, 256> codes = CodesOf(tree);

  CodedFileImage image;
  const int n = tree.NodeCount();
  const int l = static_cast<int>(tree.leafCharacters.size());
  image.bytes.resize(CodedHeaderSize(n, l));
  // This pointer holds only until bytes grows, so the header must be finished before the first
  // string is appended.
  auto* header = reinterpret_cast<unsigned char*>(image.bytes.data());
  PutU16(header, static_cast<std::uint16_t>(n));
  PutU16(header + 2, static_cast<std::uint16_t>(l));
  for (int i = 0; i < l; ++i) header[kCodedHeaderFixedSize + i] = tree.leafCharacters[i];
  unsigned char* inner = header + kCodedHeaderFixedSize + l;
  for (const auto& pair : tree.children) {
    PutU16(inner, static_cast<std::uint16_t>(pair[0]));
    PutU16(inner + 2, static_cast<std::uint16_t>(pair[1]));
    inner += kCodedInnerNodeSize;
  }

  image.offsets.reserve(strings.size());
  for (const std::string& s : strings) {
    // Offsets count from the start of the file, so the first one equals the header size.
    image.offsets.push_back(static_cast<std::uint32_t>(image.bytes.size()));
    unsigned accumulator = 0;
    int filled = 0;
    auto put = [&](const Code& code) {
      for (int i = 0; i < code.length; ++i) {
        // "aabbbb" puts 0,1,0,1,1,1,1,1, which is the byte 0xFA; its terminator 0,0 then fills a
        // second byte, 0x00.
        accumulator |= static_cast<unsigned>((code.bits >> i) & 1u) << filled;
        if (++filled == 8) {
          image.bytes.push_back(static_cast<char>(accumulator));
          accumulator = 0;
          filled = 0;
        }
      }
    };
    for (unsigned char c : s) put(codes[c]);
    put(codes[0]);
    // A string that ends exactly on a byte edge has been stored already and gets no padding byte.
    if (filled > 0) image.bytes.push_back(static_cast<char>(accumulator));
  }
  return image;
}

}  // namespace zelmar
