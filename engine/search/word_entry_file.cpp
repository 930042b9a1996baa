#include "engine/search/word_entry_file.h"

#include <algorithm>
#include <cerrno>

#include "engine/search/file_bytes.h"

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
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const long length = FileLength(file);
  bool ok = length >= 0 && length % static_cast<long>(kWordEntrySize) == 0 &&
            length / static_cast<long>(kWordEntrySize) <= INT32_MAX;
  if (length >= 0 && !ok) errno = 0;
  int64_t listEnd = 0;
  std::vector<int32_t> keys;
  if (ok) {
    keys.reserve(static_cast<size_t>(length / static_cast<long>(kWordEntrySize)));
    uint8_t buffer[kWordEntrySize * 1024];
    int64_t previousKey = INT64_MIN;
    size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      for (size_t at = 0; ok && at + kWordEntrySize <= got; at += kWordEntrySize) {
        const WordEntry e = DecodeWordEntry(buffer + at);
        ok = e.key > previousKey && e.listOffset >= 0 && e.listLength >= 1;
        previousKey = e.key;
        keys.push_back(e.key);
        listEnd = std::max(listEnd, int64_t{e.listOffset} + e.listLength);
      }
      if (!ok) errno = 0;
    }
    if (ok && std::ferror(file) != 0) ok = false;
    if (ok && static_cast<long>(keys.size()) != length / static_cast<long>(kWordEntrySize)) {
      ok = false;  // fewer records than the length promised
      errno = 0;
    }
  }
  if (!ok) {
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    return false;
  }
  file_ = file;
  keys_ = std::move(keys);
  count_ = static_cast<int32_t>(length / static_cast<long>(kWordEntrySize));
  listEnd_ = listEnd;
  return true;
}

void WordEntryFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  keys_.clear();
  keys_.shrink_to_fit();
  count_ = 0;
  listEnd_ = 0;
}

bool WordEntryFile::Read(int32_t index, WordEntry* entry) const {
  if (file_ == nullptr || index < 0 || index >= count_) return false;
  uint8_t record[kWordEntrySize];
  if (std::fseek(file_, static_cast<long>(index) * static_cast<long>(kWordEntrySize), SEEK_SET) != 0 ||
      std::fread(record, 1, kWordEntrySize, file_) != kWordEntrySize) {
    return false;
  }
  *entry = DecodeWordEntry(record);
  return true;
}

bool WordEntryFile::Find(int32_t key, WordEntry* entry) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (at == keys_.end() || *at != key) return false;
  WordEntry e;
  if (!Read(static_cast<int32_t>(at - keys_.begin()), &e) || e.key != key) return false;
  *entry = e;
  return true;
}

}  // namespace zelmar
