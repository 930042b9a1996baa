/*
 * Serves byte ranges of a file from one buffer as long as the whole file, filled in 4096-byte
 * blocks on demand. Use must come first and leave a buffer, since Read indexes the block flags
 * without checking. Read has Load fetch the blocks it lacks, while CopyHeld only looks at what is
 * there. Checked keeps its verdicts beside the blocks, and Use drops both together, so table
 * pointers handed out earlier die with them.
 */
#include "engine/search/list_blocks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "engine/search/occurrence_file.h"

namespace zelmar {

void ListBlocks::Use(std::FILE* file, int64_t length) {
  const uint64_t changes = OccurrenceFileChanges();
  if (file == file_ && length == length_ && changes == changes_) return;
  file_ = file;
  length_ = length;
  changes_ = changes;
  // Left uninitialised: only the pages of blocks read take memory.
  bytes_.reset(length > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(length)] : nullptr);
  // Rounds up so that a partial last block gets a flag: 4097 bytes make 2 blocks.
  loaded_.assign(bytes_ ? static_cast<size_t>((length + kBlock - 1) / kBlock) : 0, 0);
  checked_.clear();
}

bool ListBlocks::Read(int32_t offset, int32_t count, Hits& list) {
  const auto first = static_cast<size_t>(offset / kBlock);
  // The sum is 64-bit so it cannot overflow; offset 4090 with count 10 ends at byte 4099, in block
  // 1.
  const auto last = static_cast<size_t>((int64_t{offset} + count - 1) / kBlock);
  for (size_t b = first; b <= last; ++b) {
    if (loaded_[b]) continue;
    size_t past = b + 1;  // the missing blocks from b on are read at once
    while (past <= last && !loaded_[past]) ++past;
    if (!Load(b, past)) return false;
    b = past - 1;
  }
  return list.AssignBytes(bytes_.get() + offset, static_cast<uint32_t>(count));
}

bool ListBlocks::CopyHeld(std::FILE* file, int32_t offset, int32_t count, std::string* bytes) const {
  if (file == nullptr || file != file_ || !bytes_ || changes_ != OccurrenceFileChanges() || offset < 0 ||
      count < 1 || int64_t{offset} + count > length_) {
    return false;
  }
  const auto first = static_cast<size_t>(offset / kBlock);
  const auto last = static_cast<size_t>((int64_t{offset} + count - 1) / kBlock);
  for (size_t b = first; b <= last; ++b) {
    if (!loaded_[b]) return false;
  }
  bytes->assign(reinterpret_cast<const char*>(bytes_.get()) + offset, static_cast<size_t>(count));
  return true;
}

const ListSkips* ListBlocks::Checked(const WordEntry& entry, const Hits& list) {
  // The casts to unsigned keep a negative length from spreading its sign bits over the offset
  // half.
  const uint64_t key = uint64_t{static_cast<uint32_t>(entry.listOffset)} << 32 | static_cast<uint32_t>(entry.listLength);
  auto it = checked_.find(key);
  if (it == checked_.end()) {
    auto skips = std::make_unique<ListSkips>();
    if (!CheckAndIndexList(list, skips.get())) skips.reset();
    // A failed check is stored as null, so the same list is not checked again.
    it = checked_.emplace(key, std::move(skips)).first;
  }
  return it->second.get();
}

bool ListBlocks::Load(size_t first, size_t past) {
  const int64_t start = static_cast<int64_t>(first) * kBlock;
  // The file's last block may be short, so the size is cut at its end.
  const auto size = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(past - first) * kBlock, length_ - start));
  uint8_t* to = bytes_.get() + start;
  const int fd = ::fileno(file_);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(start) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the file ended early
    done += static_cast<size_t>(n);
  }
  // Flags are set only once all bytes have arrived; after a failure the blocks are read anew.
  std::fill(loaded_.begin() + static_cast<std::ptrdiff_t>(first), loaded_.begin() + static_cast<std::ptrdiff_t>(past), 1);
  return true;
}

}  // namespace zelmar
