#include "engine/search/word_entry_file.h"

#include <algorithm>
#include <cerrno>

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
  RecordBytes bytes;
  if (!ReadRecordFile(path, kWordEntrySize, kMaxWordEntryFileBytes, &bytes)) return false;
  int64_t listEnd = 0;
  int64_t listBytes = 0;
  int64_t previousKey = INT64_MIN;
  for (size_t at = 0; at < bytes.size(); at += kWordEntrySize) {
    const WordEntry e = DecodeWordEntry(bytes.data() + at);
    if (e.key <= previousKey || e.listOffset < 0 || e.listLength < 1) {
      errno = 0;
      return false;
    }
    previousKey = e.key;
    listEnd = std::max(listEnd, int64_t{e.listOffset} + e.listLength);
    listBytes += e.listLength;
  }
  count_ = static_cast<int32_t>(bytes.size() / kWordEntrySize);
  records_ = std::move(bytes);
  open_ = true;
  listEnd_ = listEnd;
  listBytes_ = listBytes;
  return true;
}

int32_t WordEntryFile::LowerBound(int32_t key) const {
  int32_t lo = 0;
  int32_t hi = count_;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    WordEntry e;
    Read(mid, &e);
    if (e.key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void WordEntryFile::Close() {
  records_.clear();
  records_.shrink_to_fit();
  open_ = false;
  count_ = 0;
  listEnd_ = 0;
  listBytes_ = 0;
}

bool WordEntryFile::Read(int32_t index, WordEntry* entry) const {
  if (!open_ || index < 0 || index >= count_) return false;
  *entry = DecodeWordEntry(records_.data() + static_cast<size_t>(index) * kWordEntrySize);
  return true;
}

bool WordEntryFile::Find(int32_t key, WordEntry* entry) const {
  int32_t lo = 0;
  int32_t hi = count_;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    WordEntry e;
    if (!Read(mid, &e)) return false;
    if (key < e.key) {
      hi = mid;
    } else if (key == e.key) {
      *entry = e;
      return true;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

}  // namespace zelmar
