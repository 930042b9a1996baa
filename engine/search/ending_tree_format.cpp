#include "engine/search/ending_tree_format.h"

#include <map>
#include <memory>

#include "engine/base/coding.h"
#include "engine/base/uninitialised_allocator.h"
#include "engine/base/file_bytes.h"

namespace zelmar {
namespace {

// A trie over the reversed endings; children ordered by unsigned character.
struct TrieNode {
  int endingId = -1;
  std::map<uint8_t, std::unique_ptr<TrieNode>> children;
};

void WriteNode(uint8_t ch, const TrieNode& node, std::vector<FlexNode>* out, bool* tooMany) {
  const size_t self = out->size();
  if (self >= kNoSibling) {
    *tooMany = true;
    return;
  }
  out->push_back(FlexNode{ch, static_cast<uint8_t>(node.children.empty() ? 0 : 1),
                          static_cast<int16_t>(node.endingId), kNoSibling});
  size_t previousChild = 0;
  bool first = true;
  for (const auto& [childCh, child] : node.children) {
    const size_t index = out->size();
    if (!first && index < kNoSibling) (*out)[previousChild].nextSibling = static_cast<uint16_t>(index);
    WriteNode(childCh, *child, out, tooMany);
    if (*tooMany) return;
    previousChild = index;
    first = false;
  }
}

// The records of a closures.yx read in place.
struct RawNodes {
  const uint8_t* p;
  size_t count;
  uint8_t ch(size_t i) const { return p[i * kFlexNodeSize]; }
  bool hasChildren(size_t i) const { return p[i * kFlexNodeSize + 1] != 0; }
  int16_t endingId(size_t i) const { return static_cast<int16_t>(GetU16(p + i * kFlexNodeSize + 2)); }
  uint16_t nextSibling(size_t i) const { return GetU16(p + i * kFlexNodeSize + 4); }
};

struct DecodedNodes {
  const std::vector<FlexNode>& nodes;
  size_t count;
  uint8_t ch(size_t i) const { return nodes[i].ch; }
  bool hasChildren(size_t i) const { return nodes[i].hasChildren != 0; }
  int16_t endingId(size_t i) const { return nodes[i].endingId; }
  uint16_t nextSibling(size_t i) const { return nodes[i].nextSibling; }
};

// True when the records are one tree in preorder as the writer lays it out: the
// root (record 0, the end of the word) without siblings; a node with children
// followed by its first child; each node's next sibling the record right after
// its subtree, with a greater character; a last child without one. A changed
// record breaks this, which would otherwise lose endings without a word.
bool IsPreorderTree(const RawNodes& nodes) {
  const size_t count = nodes.count;
  if (count == 0 || nodes.ch(0) != 0 || nodes.nextSibling(0) != kNoSibling) return false;
  // The nodes whose subtree is not closed yet, innermost last: never more than
  // the records, room of which only the depth of the tree is touched.
  UninitialisedVector<uint16_t> open(count);
  size_t depth = 0;
  for (size_t i = 1; i < count; ++i) {
    const size_t previous = i - 1;
    if (nodes.hasChildren(previous)) {
      open[depth++] = static_cast<uint16_t>(previous);  // i is its first child
      continue;
    }
    // The subtree of previous ends at i, and so do those of the ancestors whose
    // last child it closes; the first node on the way up with a next sibling
    // must have it here.
    size_t x = previous;
    uint16_t sibling = nodes.nextSibling(x);
    while (sibling == kNoSibling) {
      if (depth == 0) return false;  // a record after the root's subtree
      x = open[--depth];
      sibling = nodes.nextSibling(x);
    }
    if (sibling != i || nodes.ch(i) <= nodes.ch(x)) return false;
  }
  // The last record closes every subtree that is still open.
  for (size_t x = count - 1;;) {
    if (nodes.nextSibling(x) != kNoSibling) return false;
    if (depth == 0) return x == 0;
    x = open[--depth];
  }
}

template <class Nodes>
void Collect(const Nodes& nodes, const char* word, int length, std::vector<EndingCandidate>* out) {
  out->clear();
  if (nodes.count == 0 || nodes.ch(0) != 0) return;
  size_t i = 0;
  for (int p = length; p >= 0; --p) {
    const uint8_t c = p == length ? 0 : static_cast<uint8_t>(word[p]);
    uint8_t ch = nodes.ch(i);
    while (ch < c && nodes.nextSibling(i) != kNoSibling) {
      i = nodes.nextSibling(i);
      ch = nodes.ch(i);
    }
    if (ch != c) return;
    const int16_t id = nodes.endingId(i);
    if (id != -1) out->push_back(EndingCandidate{p, id});
    if (!nodes.hasChildren(i) || i + 1 >= nodes.count) return;
    ++i;
  }
}

}  // namespace

bool EncodeEndingTree(const std::vector<NumberedEnding>& endings, std::string* bytes, std::string* error) {
  TrieNode root;
  for (const NumberedEnding& e : endings) {
    if (e.id < 0 || e.id > kMaxEndingId) {
      return FormatError(error, "closures.yx: ending id " + std::to_string(e.id) + " is outside 0.." +
                                    std::to_string(kMaxEndingId));
    }
    TrieNode* node = &root;
    for (auto it = e.text.rbegin(); it != e.text.rend(); ++it) {
      const auto c = static_cast<uint8_t>(*it);
      if (c == 0) return FormatError(error, "closures.yx: an ending holds a NUL byte");
      auto& child = node->children[c];
      if (!child) child = std::make_unique<TrieNode>();
      node = child.get();
    }
    if (node->endingId != -1 && node->endingId != e.id) {
      return FormatError(error, "closures.yx: one ending has the ids " + std::to_string(node->endingId) +
                                    " and " + std::to_string(e.id));
    }
    node->endingId = e.id;
  }
  std::vector<FlexNode> nodes;
  bool tooMany = false;
  WriteNode(0, root, &nodes, &tooMany);
  if (tooMany) return FormatError(error, "closures.yx: the ending tree needs more than 65535 nodes");
  bytes->assign(nodes.size() * kFlexNodeSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes->data());
  for (const FlexNode& n : nodes) {
    p[0] = n.ch;
    p[1] = n.hasChildren;
    PutU16(p + 2, static_cast<uint16_t>(n.endingId));
    PutU16(p + 4, n.nextSibling);
    p += kFlexNodeSize;
  }
  return true;
}

bool CheckEndingTree(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % kFlexNodeSize != 0) return false;
  const size_t count = bytes.size() / kFlexNodeSize;
  if (count > kNoSibling) return false;
  // The walk checks every record's next sibling: none, or the record right after
  // its subtree.
  const RawNodes nodes{reinterpret_cast<const uint8_t*>(bytes.data()), count};
  if (nodes.hasChildren(count - 1)) return false;
  return IsPreorderTree(nodes);
}

bool DecodeEndingTree(std::string_view bytes, std::vector<FlexNode>* nodes) {
  if (!CheckEndingTree(bytes)) return false;
  const RawNodes raw{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / kFlexNodeSize};
  std::vector<FlexNode> out(raw.count);
  for (size_t i = 0; i < raw.count; ++i) {
    out[i] = FlexNode{raw.ch(i), static_cast<uint8_t>(raw.p[i * kFlexNodeSize + 1]), raw.endingId(i),
                      raw.nextSibling(i)};
  }
  *nodes = std::move(out);
  return true;
}

void CollectEndingCandidates(const std::vector<FlexNode>& nodes, const char* word, int length,
                             std::vector<EndingCandidate>* out) {
  Collect(DecodedNodes{nodes, nodes.size()}, word, length, out);
}

void CollectEndingCandidates(std::string_view records, const char* word, int length,
                             std::vector<EndingCandidate>* out) {
  Collect(RawNodes{reinterpret_cast<const uint8_t*>(records.data()), records.size() / kFlexNodeSize}, word, length,
          out);
}

}  // namespace zelmar
