#include "engine/text/coded_file.h"

#include <cstring>
#include <new>

#include "engine/base/database_file.h"
#include "engine/base/coding.h"

namespace zelmar {
namespace {

constexpr std::size_t kStreamBufferSize = 1 << 16;

// Never destroyed: a text store closes its file whenever it goes, which may be
// after this file's statics at the end of the process.
CodedFile* const slots = new CodedFile[kCodedFileSlots];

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

// For every inner node and nibble value: the walk of its four bits, least
// significant first, restarting at the root after each leaf. A string's end (a 0
// leaf) inside a nibble is found by the decoder among the characters.
bool BuildNibbleSteps(const std::vector<CodeNode>& nodes, int leafCount, std::vector<CodedFile::NibbleStep>* steps) {
  const int n = static_cast<int>(nodes.size());
  const int root = n - 1;
  try {
    steps->resize(static_cast<std::size_t>(n - leafCount) * 16);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int start = leafCount; start < n; ++start) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      CodedFile::NibbleStep& step = (*steps)[static_cast<std::size_t>(start - leafCount) * 16 + nibble];
      step.count = 0;
      int a = start;
      for (int bit = 0; bit < 4; ++bit) {
        a = (nibble >> bit) & 1 ? nodes[a].child1 : nodes[a].child0;
        if (a < leafCount) {
          step.characters[step.count++] = nodes[a].character;
          a = root;
        }
      }
      step.endNode = static_cast<std::int16_t>(a);
    }
  }
  return true;
}

// The same for whole bytes, each the low nibble's walk followed by the high
// nibble's from where the first stopped.
bool BuildByteSteps(const std::vector<CodedFile::NibbleStep>& nibbles, int leafCount,
                    std::vector<CodedFile::ByteStep>* steps) {
  const std::size_t inner = nibbles.size() / 16;
  try {
    steps->resize(inner * 256);
  } catch (const std::bad_alloc&) {
    return false;
  }
  CodedFile::ByteStep* out = steps->data();
  for (std::size_t start = 0; start < inner; ++start) {
    for (int byte = 0; byte < 256; ++byte, ++out) {
      const CodedFile::NibbleStep& low = nibbles[start * 16 + (byte & 15)];
      const CodedFile::NibbleStep& high =
          nibbles[static_cast<std::size_t>(low.endNode - leafCount) * 16 + (byte >> 4)];
      std::memcpy(out->characters, low.characters, 4);
      std::memcpy(out->characters + low.count, high.characters, 4);
      out->count = static_cast<std::uint8_t>(low.count + high.count);
      out->endNode = high.endNode;
    }
  }
  return true;
}

// Decoding of the next string by steps of Bits bits (4 or 8) from the table steps;
// *consumed counts the bytes read. As DecodeString.
template <int Bits, typename Step>
char* DecodeBySteps(char* buffer, int maxLength, CodedFile* handle, const Step* steps, std::int64_t* consumed) {
  constexpr int kPerByte = 8 / Bits;
  constexpr int kRow = 1 << Bits;
  const int leafCount = handle->leafCount;
  std::FILE* stream = handle->stream;
  // Strings begin on a byte boundary, and the bits after a string's end are
  // dropped: so the bit state is empty here and a walk starts at the root.
  int node = handle->nodeCount - 1;
  int i = 0;
  for (;;) {
    const int c = getc_unlocked(stream);
    if (c == EOF) {
      handle->currentByte = 0;
      handle->bitPosition = 8;
      return nullptr;
    }
    ++handle->offset;
    ++*consumed;
    for (int part = 0; part < kPerByte; ++part) {
      const int bits = (c >> (part * Bits)) & (kRow - 1);
      const Step& step = steps[static_cast<std::size_t>(node - leafCount) * kRow + bits];
      for (int k = 0; k < step.count; ++k, ++i) {
        const char ch = i >= maxLength ? '\0' : static_cast<char>(step.characters[k]);
        buffer[i] = ch;
        if (ch == '\0') {
          handle->currentByte = 0;
          handle->bitPosition = 8;
          return buffer;
        }
      }
      node = step.endNode;
    }
  }
}

// The byte table costs about as much to make as decoding this much text by nibbles
// loses against it.
constexpr std::int64_t kByteTableAfter = 256 << 10;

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
  // Each character has one leaf in a code tree; a repeated one is damage (a
  // character changed into another), which would be read as the wrong letter.
  bool seen[256] = {};
  for (int j = 0; j < l; ++j) {
    if (seen[characters[j]]) return false;
    seen[characters[j]] = true;
    nodes[j].character = characters[j];
  }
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

  // The step tables are made by the first decodes: a process that never reads
  // the text (a search that prints references) does not pay for them.
  slot.nibbleSteps.clear();
  slot.byteSteps.clear();
  slot.decodedBytes = 0;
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
  slot.nibbleSteps.clear();
  slot.nibbleSteps.shrink_to_fit();
  slot.byteSteps.clear();
  slot.byteSteps.shrink_to_fit();
  slot.decodedBytes = 0;
  slot.offset = 0;
  slot.length = 0;
  slot.currentByte = 0;
  slot.bitPosition = 8;
}

}  // namespace

CodedFile* OpenCodedFile(const char* path) {
  CodedFile* slot = nullptr;
  for (CodedFile* candidate = slots; candidate != slots + kCodedFileSlots; ++candidate) {
    if (candidate->stream == nullptr) {
      slot = candidate;
      break;
    }
  }
  if (slot == nullptr || path == nullptr) return nullptr;
  // Strings are found by 32-bit offsets, so the file has no use for more.
  slot->stream = OpenDatabaseFile(path, (std::uint64_t{1} << 32) + (1 << 16), &slot->length);
  if (slot->stream == nullptr) return nullptr;
  std::setvbuf(slot->stream, nullptr, _IOFBF, kStreamBufferSize);
  if (!LoadTree(*slot)) {
    FreeSlot(*slot);
    return nullptr;
  }
  return slot;
}

char* DecodeString(char* buffer, int maxLength, CodedFile* handle) {
  if (handle->byteSteps.empty()) {
    if (handle->nibbleSteps.empty() && !BuildNibbleSteps(handle->nodes, handle->leafCount, &handle->nibbleSteps)) {
      handle->nibbleSteps.clear();
      return nullptr;
    }
    if (handle->decodedBytes < kByteTableAfter) {
      return DecodeBySteps<4>(buffer, maxLength, handle, handle->nibbleSteps.data(), &handle->decodedBytes);
    }
    // Memory refused for the byte table leaves the nibble table to go on with.
    if (!BuildByteSteps(handle->nibbleSteps, handle->leafCount, &handle->byteSteps)) {
      handle->byteSteps.clear();
      handle->decodedBytes = 0;
      return DecodeBySteps<4>(buffer, maxLength, handle, handle->nibbleSteps.data(), &handle->decodedBytes);
    }
  }
  std::int64_t unused = 0;
  return DecodeBySteps<8>(buffer, maxLength, handle, handle->byteSteps.data(), &unused);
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

std::int64_t CodedFileLength(const CodedFile* handle) {
  return handle == nullptr || handle->stream == nullptr ? -1 : handle->length;
}

long CodedFileOffset(CodedFile* handle) {
  if (handle == nullptr || handle->stream == nullptr) return -1;
  return handle->offset;
}

}  // namespace zelmar
