#include "engine/text/coded_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/coding.h"
#include "engine/base/database_file.h"

namespace zelmar {
namespace {

constexpr int kRootBits = CodedFile::kRootBits;
constexpr std::uint64_t kRootMask = (std::uint64_t{1} << kRootBits) - 1;
constexpr std::int64_t kWindowBytes = CodedFile::kWindowBytes;
constexpr std::size_t kWindowRoom = kWindowBytes + 8;

// Never destroyed: a text store closes its file whenever it goes, which may be
// after this file's statics at the end of the process.
CodedFile* const slots = new CodedFile[kCodedFileSlots];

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

// The root table (CodedFile::rootCodes): every path from the root of at most
// kRootBits bits, walked once. A leaf at depth d fills every entry whose low d bits
// are its code; an inner node at depth kRootBits fills its one entry. The paths
// are distinct bit strings, so a tree whose nodes have several parents costs no
// more.
bool BuildRootCodes(const std::vector<CodeNode>& nodes, int leafCount, std::vector<std::uint16_t>* table) {
  try {
    table->resize(std::size_t{1} << kRootBits);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::uint16_t* const out = table->data();
  struct Path { std::int16_t node; std::uint8_t depth; std::uint16_t code; };
  // Each step takes one path and adds at most its two children, of depths below
  // kRootBits: at most one pending path a depth, and two at the deepest.
  Path stack[kRootBits + 2];
  int top = 0;
  stack[top++] = {static_cast<std::int16_t>(nodes.size() - 1), 0, 0};
  while (top > 0) {
    const Path p = stack[--top];
    const int depth = p.depth + 1;
    for (int bit = 0; bit < 2; ++bit) {
      const int child = bit == 0 ? nodes[p.node].child0 : nodes[p.node].child1;
      const unsigned code = p.code | static_cast<unsigned>(bit) << p.depth;
      if (child < leafCount) {
        const unsigned character = nodes[child].character;
        const auto entry = static_cast<std::uint16_t>((character == 0 ? CodedFile::kStop : 0) | depth << 8 | character);
        for (std::size_t at = code; at <= kRootMask; at += std::size_t{1} << depth) out[at] = entry;
      } else if (depth == kRootBits) {
        out[code] = static_cast<std::uint16_t>(CodedFile::kLongCode | child);
      } else {
        stack[top++] = {static_cast<std::int16_t>(child), static_cast<std::uint8_t>(depth),
                        static_cast<std::uint16_t>(code)};
      }
    }
  }
  return true;
}

// Reads the window from start; as many bytes as the file had when it was opened,
// fewer if it has shrunk since.
void FillWindow(CodedFile& file, std::int64_t start) {
  const std::int64_t want = start >= file.length ? 0 : std::min(kWindowBytes, file.length - start);
  const long long got = want == 0 ? 0 : ReadAt(file.fd, file.window.data(), static_cast<std::size_t>(want), start);
  file.windowStart = start;
  file.windowLength = got < 0 ? 0 : got;
  std::memset(file.window.data() + file.windowLength, 0, 8);
}

bool WindowReachesTheEnd(const CodedFile& file) {
  return file.windowLength < kWindowBytes || file.windowStart + file.windowLength >= file.length;
}

bool LoadTree(CodedFile& slot) {
  FillWindow(slot, 0);
  const unsigned char* const head = slot.window.data();
  if (slot.windowLength < kCodedHeaderFixedSize) return false;
  const auto n = static_cast<std::int16_t>(GetU16(head));
  const auto l = static_cast<std::int16_t>(GetU16(head + 2));
  if (n < 0 || n > kMaxCodeNodes || l < 0 || l >= n) return false;
  const std::uint32_t headerSize = CodedHeaderSize(n, l);

  // A tree of nearly a thousand nodes has a header longer than the window.
  std::vector<unsigned char> longHeader;
  const unsigned char* header = head;
  if (headerSize > slot.windowLength) {
    if (slot.windowLength < kWindowBytes) return false;  // the file ends inside the header
    longHeader.resize(headerSize);
    if (ReadAt(slot.fd, longHeader.data(), headerSize, 0) != static_cast<long long>(headerSize)) return false;
    header = longHeader.data();
  }

  std::vector<CodeNode> nodes;
  try {
    nodes.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const unsigned char* const characters = header + kCodedHeaderFixedSize;
  // Each character has one leaf in a code tree; a repeated one is damage (a
  // character changed into another), which would be read as the wrong letter.
  bool seen[256] = {};
  for (int j = 0; j < l; ++j) {
    if (seen[characters[j]]) return false;
    seen[characters[j]] = true;
    nodes[j].character = characters[j];
  }
  const unsigned char* children = characters + l;
  for (int j = l; j < n; ++j, children += kCodedInnerNodeSize) {
    const auto c0 = static_cast<std::int16_t>(GetU16(children));
    const auto c1 = static_cast<std::int16_t>(GetU16(children + 2));
    if (c0 < 0 || c1 < 0 || c0 >= n || c1 >= n) return false;
    nodes[j].child0 = c0;
    nodes[j].child1 = c1;
  }
  if (HasCycle(nodes, l)) return false;

  slot.rootCodes.clear();
  slot.nodeCount = n;
  slot.leafCount = l;
  slot.nodes = std::move(nodes);
  slot.offset = static_cast<long>(headerSize);
  return true;
}

void FreeSlot(CodedFile& slot) {
  if (slot.fd >= 0) ::close(slot.fd);
  slot.fd = -1;
  slot.nodeCount = 0;
  slot.leafCount = 0;
  slot.nodes.clear();
  slot.nodes.shrink_to_fit();
  slot.rootCodes.clear();
  slot.rootCodes.shrink_to_fit();
  slot.window.clear();
  slot.window.shrink_to_fit();
  slot.windowStart = 0;
  slot.windowLength = 0;
  slot.offset = 0;
  slot.length = 0;
}

}  // namespace

CodedFile* OpenCodedFile(const char* path) {
  CodedFile* slot = nullptr;
  for (CodedFile* candidate = slots; candidate != slots + kCodedFileSlots; ++candidate) {
    if (candidate->fd < 0) {
      slot = candidate;
      break;
    }
  }
  if (slot == nullptr || path == nullptr) return nullptr;
  // Strings are found by 32-bit offsets, so the file has no use for more.
  slot->fd = OpenDatabaseDescriptor(path, (std::uint64_t{1} << 32) + (1 << 16), &slot->length);
  if (slot->fd < 0) return nullptr;
  try {
    slot->window.resize(kWindowRoom);
  } catch (const std::bad_alloc&) {
    FreeSlot(*slot);
    return nullptr;
  }
  if (!LoadTree(*slot)) {
    FreeSlot(*slot);
    return nullptr;
  }
  return slot;
}

char* DecodeString(char* buffer, int maxLength, CodedFile* handle) {
  CodedFile& file = *handle;
  if (file.rootCodes.empty() && !BuildRootCodes(file.nodes, file.leafCount, &file.rootCodes)) {
    file.rootCodes.clear();
    return nullptr;
  }
  if (file.offset < file.windowStart || file.offset >= file.windowStart + file.windowLength) {
    FillWindow(file, file.offset);
  }
  const std::uint16_t* const rootCodes = file.rootCodes.data();
  const CodeNode* const nodes = file.nodes.data();
  const int leafCount = file.leafCount;
  const unsigned char* const window = file.window.data();
  // Bit positions in the window: of the next code, and of the end of what was read.
  // The bits past the read ones are zeros: a code found with some of them is
  // longer than what is left, which the test of its end catches.
  std::uint64_t bit = static_cast<std::uint64_t>(file.offset - file.windowStart) * 8;
  std::uint64_t end = static_cast<std::uint64_t>(file.windowLength) * 8;
  const auto entryAt = [&](std::uint64_t at) -> unsigned {
    return rootCodes[(GetU64(window + (at >> 3)) >> (at & 7)) & kRootMask];
  };
  int i = 0;
  for (;;) {
    // Runs of codes of the table's lengths out of one load of the bits ahead
    // (57 at least), while a whole run lies in the window and has room, until a
    // string's end or a long code.
    constexpr int kRun = 5;
    while (bit + kRun * kRootBits <= end && i + kRun <= maxLength) {
      std::uint64_t ahead = GetU64(window + (bit >> 3)) >> (bit & 7);
      int k = 0;
#pragma GCC unroll 5
      for (; k < kRun; ++k) {
        const unsigned entry = rootCodes[ahead & kRootMask];
        if (entry & CodedFile::kStop) break;
        buffer[i + k] = static_cast<char>(entry);
        ahead >>= entry >> 8;
        bit += entry >> 8;
      }
      i += k;
      if (k < kRun) break;
    }
    // One code.
    const unsigned entry = entryAt(bit);
    std::uint64_t length = entry >> 8 & 15;
    unsigned char character = static_cast<unsigned char>(entry);
    if ((entry & CodedFile::kLongCode) == CodedFile::kLongCode) {
      int node = static_cast<int>(entry & 0x3FF);
      std::uint64_t at = bit + kRootBits;
      while (node >= leafCount && at < end) {
        node = (window[at >> 3] >> (at & 7)) & 1 ? nodes[node].child1 : nodes[node].child0;
        ++at;
      }
      // Still inside the code at the end of the window: length past it.
      length = node >= leafCount ? end + 1 - bit : at - bit;
      character = nodes[node].character;
    }
    if (bit + length > end) {
      // The code goes on past the window: the window moves on to the code's first
      // byte, unless the file ends here. A code is at most 1023 bits, less than a
      // window.
      const std::int64_t next = file.windowStart + static_cast<std::int64_t>(bit >> 3);
      if (WindowReachesTheEnd(file) || next == file.windowStart) {
        file.offset = static_cast<long>(file.windowStart + file.windowLength);
        return nullptr;
      }
      FillWindow(file, next);
      bit &= 7;
      end = static_cast<std::uint64_t>(file.windowLength) * 8;
      continue;
    }
    bit += length;
    const char c = i >= maxLength ? '\0' : static_cast<char>(character);
    buffer[i] = c;
    if (c == '\0') break;
    ++i;
  }
  // The rest of the last byte is unused: the next string begins with the next.
  file.offset = static_cast<long>(file.windowStart + static_cast<std::int64_t>((bit + 7) >> 3));
  return buffer;
}

void CloseCodedFile(CodedFile* handle) {
  if (handle != nullptr) FreeSlot(*handle);
}

bool SeekCodedFile(CodedFile* handle, std::uint32_t offset) {
  if (handle == nullptr || handle->fd < 0) return false;
  handle->offset = static_cast<long>(offset);
  return true;
}

std::int64_t CodedFileLength(const CodedFile* handle) {
  return handle == nullptr || handle->fd < 0 ? -1 : handle->length;
}

long CodedFileOffset(CodedFile* handle) {
  if (handle == nullptr || handle->fd < 0) return -1;
  return handle->offset;
}

}  // namespace zelmar
