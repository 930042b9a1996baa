#include "engine/search/word_entry_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"

namespace zelmar {

bool EncodeWordEntries(std::vector<WordEntry> entries, std::string* bytes, std::string* error) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WordEntry& a, const WordEntry& b) { return a.key < b.key; });
  std::string out(entries.size() * kWordEntrySize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  for (size_t i = 0; i < entries.size(); ++i) {
    const WordEntry& e = entries[i];
    const std::string name = "word.d1: the entry " + std::to_string(e.key);
    if (e.key < 0) return FormatError(error, name + " has a negative key");
    if (i > 0 && entries[i - 1].key == e.key) return FormatError(error, name + " is given twice");
    if (e.listOffset < 0 || e.listLength < 1) return FormatError(error, name + " locates no list");
    if (int64_t{e.listOffset} + e.listLength > INT32_MAX) return FormatError(error, name + " ends past 2 GiB");
    EncodeWordEntry(e, p + i * kWordEntrySize);
  }
  *bytes = std::move(out);
  return true;
}

bool WordEntryFile::Open(const char* path) {
  Close();
  int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, kMaxWordEntryFileBytes, &length);
  if (file == nullptr) return false;
  const auto refuse = [file](int error) {
    std::fclose(file);
    errno = error;
    return false;
  };
  if (length % kWordEntrySize != 0 || length / kWordEntrySize > INT32_MAX) return refuse(0);
  const auto count = static_cast<int32_t>(length / kWordEntrySize);
  // Read through in pieces of whole blocks into one buffer.
  constexpr size_t kBlockBytes = size_t{kWordEntryBlockRecords} * kWordEntrySize;
  constexpr size_t kPieceBlocks = 16;
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kPieceBlocks * kBlockBytes]);
  std::vector<int32_t> firstKeys;
  firstKeys.reserve(static_cast<size_t>((count + kWordEntryBlockRecords - 1) / kWordEntryBlockRecords));
  std::vector<std::pair<int32_t, int32_t>> gaps;
  int64_t listEnd = 0;
  int64_t listBytes = 0;
  int64_t previousKey = INT64_MIN;
  for (int32_t done = 0; done < count;) {
    const int32_t records =
        static_cast<int32_t>(std::min<int64_t>(int64_t{count} - done, int64_t{kPieceBlocks} * kWordEntryBlockRecords));
    const size_t bytes = static_cast<size_t>(records) * kWordEntrySize;
    // A file that shrank since its length was taken is cut short: bad contents.
    if (std::fread(piece.get(), 1, bytes, file) != bytes) return refuse(std::ferror(file) != 0 ? errno : 0);
    for (int32_t i = 0; i < records; ++i) {
      const WordEntry e = DecodeWordEntry(piece.get() + static_cast<size_t>(i) * kWordEntrySize);
      if (e.key <= previousKey || e.listOffset < 0 || e.listLength < 1) return refuse(0);
      if ((done + i) % kWordEntryBlockRecords == 0) firstKeys.push_back(e.key);
      const int64_t from = previousKey == INT64_MIN ? 0 : previousKey + 1;
      if (e.key < gapLimit_ && from < e.key) gaps.emplace_back(static_cast<int32_t>(from), e.key);
      previousKey = e.key;
      listEnd = std::max(listEnd, int64_t{e.listOffset} + e.listLength);
      listBytes += e.listLength;
    }
    done += records;
  }
  // Nothing after the last record: the file has not grown since it was measured.
  if (uint8_t extra = 0; std::fread(&extra, 1, 1, file) != 0) return refuse(0);
  if (std::ferror(file) != 0) return refuse(errno);
  file_ = file;
  count_ = count;
  listEnd_ = listEnd;
  listBytes_ = listBytes;
  gaps_ = std::move(gaps);
  blockFirstKeys_ = std::move(firstKeys);
  blocks_.resize(blockFirstKeys_.size());
  return true;
}

const uint8_t* WordEntryFile::Block(int32_t b) const {
  std::unique_ptr<uint8_t[]>& block = blocks_[static_cast<size_t>(b)];
  if (block != nullptr) return block.get();
  const int32_t first = b * kWordEntryBlockRecords;
  const int32_t records = std::min(kWordEntryBlockRecords, count_ - first);
  const size_t bytes = static_cast<size_t>(records) * kWordEntrySize;
  std::unique_ptr<uint8_t[]> read(new uint8_t[bytes]);
  const auto at = static_cast<off_t>(first) * kWordEntrySize;
  if (::pread(::fileno(file_), read.get(), bytes, at) != static_cast<ssize_t>(bytes)) return nullptr;
  // As the open saw it: the first key, keys ascending, valid entries (a block the
  // search would go wrong in is not taken).
  int64_t previousKey = INT64_MIN;
  for (int32_t i = 0; i < records; ++i) {
    const WordEntry e = DecodeWordEntry(read.get() + static_cast<size_t>(i) * kWordEntrySize);
    if (e.key <= previousKey || e.listOffset < 0 || e.listLength < 1) return nullptr;
    if (i == 0 && e.key != blockFirstKeys_[static_cast<size_t>(b)]) return nullptr;
    previousKey = e.key;
  }
  if (b + 1 < static_cast<int32_t>(blockFirstKeys_.size()) && previousKey >= blockFirstKeys_[static_cast<size_t>(b) + 1]) {
    return nullptr;
  }
  block = std::move(read);
  return block.get();
}

int32_t WordEntryFile::LowerBound(int32_t key) const {
  // The last block whose first key is not above the key, then within it.
  const auto after = std::upper_bound(blockFirstKeys_.begin(), blockFirstKeys_.end(), key);
  if (after == blockFirstKeys_.begin()) return 0;
  const auto b = static_cast<int32_t>(after - blockFirstKeys_.begin()) - 1;
  if (blockFirstKeys_[static_cast<size_t>(b)] == key) return b * kWordEntryBlockRecords;
  int32_t lo = b * kWordEntryBlockRecords + 1;
  int32_t hi = std::min(count_, lo - 1 + kWordEntryBlockRecords);
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    WordEntry e;
    if (!Read(mid, &e)) return mid;  // an unreadable block: a bound, if not the right one
    if (e.key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void WordEntryFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  count_ = 0;
  listEnd_ = 0;
  listBytes_ = 0;
  gaps_.clear();
  blockFirstKeys_.clear();
  blockFirstKeys_.shrink_to_fit();
  blocks_.clear();
  blocks_.shrink_to_fit();
}

bool WordEntryFile::Read(int32_t index, WordEntry* entry) const {
  if (file_ == nullptr || index < 0 || index >= count_) return false;
  const uint8_t* block = Block(index / kWordEntryBlockRecords);
  if (block == nullptr) return false;
  *entry = DecodeWordEntry(block + static_cast<size_t>(index % kWordEntryBlockRecords) * kWordEntrySize);
  return true;
}

bool WordEntryFile::Find(int32_t key, WordEntry* entry) const {
  const int32_t at = LowerBound(key);
  WordEntry e;
  if (at >= count_ || !Read(at, &e) || e.key != key) return false;
  *entry = e;
  return true;
}

}  // namespace zelmar
