#include "engine/text/coded_file.h"

#include <new>

#include "engine/text/little_endian.h"

namespace zelmar {
namespace {

constexpr std::size_t kStreamBufferSize = 1 << 16;

CodedFile slots[kCodedFileSlots];

bool ReadBytes(std::FILE* stream, unsigned char* out, std::size_t n) {
  return std::fread(out, 1, n, stream) == n;
}

// True when some walk from the root can come back to a node it passed: then a
// string could be decoded forever without reaching a leaf.
bool HasCycle(const std::vector<CodeNode>& nodes, int leafCount) {
  const int n = static_cast<int>(nodes.size());
  enum : unsigned char { kUnseen, kOnPath, kDone };
  std::vector<unsigned char> state(n, kUnseen);
  struct Frame { int node; int nextChild; };
  std::vector<Frame> stack;
  stack.push_back({n - 1, 0});
  state[n - 1] = kOnPath;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.nextChild == 2) {
      state[top.node] = kDone;
      stack.pop_back();
      continue;
    }
    const CodeNode& node = nodes[top.node];
    const int child = top.nextChild++ == 0 ? node.child0 : node.child1;
    if (child < leafCount || state[child] == kDone) continue;
    if (state[child] == kOnPath) return true;
    state[child] = kOnPath;
    stack.push_back({child, 0});
  }
  return false;
}

bool LoadTree(CodedFile& slot) {
  unsigned char counts[4];
  if (!ReadBytes(slot.stream, counts, sizeof counts)) return false;
  const auto n = static_cast<std::int16_t>(GetU16(counts));
  const auto l = static_cast<std::int16_t>(GetU16(counts + 2));
  if (n < 0 || n > kMaxCodeNodes || l < 0 || l >= n) return false;

  std::vector<CodeNode> nodes;
  try {
    nodes.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<unsigned char> characters(static_cast<std::size_t>(l));
  if (l > 0 && !ReadBytes(slot.stream, characters.data(), characters.size())) return false;
  for (int j = 0; j < l; ++j) nodes[j].character = characters[j];
  for (int j = l; j < n; ++j) {
    unsigned char children[4];
    if (!ReadBytes(slot.stream, children, sizeof children)) return false;
    const auto c0 = static_cast<std::int16_t>(GetU16(children));
    const auto c1 = static_cast<std::int16_t>(GetU16(children + 2));
    if (c0 < 0 || c1 < 0 || c0 >= n || c1 >= n) return false;
    nodes[j].child0 = c0;
    nodes[j].child1 = c1;
  }
  if (std::ferror(slot.stream) || HasCycle(nodes, l)) return false;

  slot.next.assign(2 * static_cast<std::size_t>(n), 0);
  for (int j = l; j < n; ++j) {
    slot.next[2 * j] = nodes[j].child0;
    slot.next[2 * j + 1] = nodes[j].child1;
  }
  slot.nodeCount = n;
  slot.leafCount = l;
  slot.nodes = std::move(nodes);
  slot.offset = std::ftell(slot.stream);
  slot.currentByte = 0;
  slot.bitPosition = 8;
  return true;
}

void FreeSlot(CodedFile& slot) {
  if (slot.stream != nullptr) std::fclose(slot.stream);
  slot.stream = nullptr;
  slot.nodeCount = 0;
  slot.leafCount = 0;
  slot.nodes.clear();
  slot.nodes.shrink_to_fit();
  slot.next.clear();
  slot.next.shrink_to_fit();
  slot.offset = 0;
  slot.currentByte = 0;
  slot.bitPosition = 8;
}

}  // namespace

CodedFile* OpenCodedFile(const char* path) {
  CodedFile* slot = nullptr;
  for (CodedFile& candidate : slots) {
    if (candidate.stream == nullptr) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr || path == nullptr) return nullptr;
  slot->stream = std::fopen(path, "rb");
  if (slot->stream == nullptr) return nullptr;
  std::setvbuf(slot->stream, nullptr, _IOFBF, kStreamBufferSize);
  if (!LoadTree(*slot)) {
    FreeSlot(*slot);
    return nullptr;
  }
  return slot;
}

char* DecodeString(char* buffer, int maxLength, CodedFile* handle) {
  const CodeNode* nodes = handle->nodes.data();
  const std::int16_t* next = handle->next.data();
  const int leafCount = handle->leafCount;
  const int root = handle->nodeCount - 1;
  std::FILE* stream = handle->stream;
  unsigned byte = handle->currentByte;
  unsigned bit = handle->bitPosition;
  for (int i = 0;; ++i) {
    int a = root;
    while (a >= leafCount) {
      if (bit == 8) {
        const int c = getc_unlocked(stream);
        if (c == EOF) {
          handle->currentByte = 0;
          handle->bitPosition = 8;
          return nullptr;
        }
        ++handle->offset;
        byte = static_cast<unsigned>(c);
        bit = 0;
      }
      a = next[2 * a + ((byte >> bit) & 1u)];
      ++bit;
    }
    buffer[i] = i >= maxLength ? '\0' : static_cast<char>(nodes[a].character);
    if (buffer[i] == '\0') break;
  }
  handle->currentByte = 0;
  handle->bitPosition = 8;
  return buffer;
}

void CloseCodedFile(CodedFile* handle) {
  if (handle != nullptr) FreeSlot(*handle);
}

bool SeekCodedFile(CodedFile* handle, std::uint32_t offset) {
  if (handle == nullptr || handle->stream == nullptr) return false;
  handle->currentByte = 0;
  handle->bitPosition = 8;
  if (std::fseek(handle->stream, static_cast<long>(offset), SEEK_SET) != 0) {
    handle->offset = std::ftell(handle->stream);
    return false;
  }
  handle->offset = static_cast<long>(offset);
  return true;
}

long CodedFileOffset(CodedFile* handle) {
  if (handle == nullptr || handle->stream == nullptr) return -1;
  return handle->offset;
}

}  // namespace zelmar
