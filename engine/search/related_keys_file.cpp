#include "engine/search/related_keys_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"
#include "engine/search/word_entry.h"

namespace zelmar {

bool EncodeRelatedKeys(std::vector<RelatedKey> records, std::string* bytes, std::string* error) {
  std::stable_sort(records.begin(), records.end(),
                   [](const RelatedKey& a, const RelatedKey& b) { return a.key < b.key; });
  std::string out(records.size() * kRelatedKeyRecordSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  for (size_t i = 0; i < records.size(); ++i) {
    const RelatedKey& r = records[i];
    const std::string name = "word.d4: the record " + std::to_string(r.key) + " -> " + std::to_string(r.value);
    if (r.key < 0 || r.value < 0) return FormatError(error, name + " holds a negative key");
    if (r.key == r.value) return FormatError(error, name + " relates a key to itself");
    for (size_t j = i; j-- > 0 && records[j].key == r.key;) {
      if (records[j].value == r.value) return FormatError(error, name + " is given twice");
    }
    PutI32(p + i * kRelatedKeyRecordSize, r.key);
    PutI32(p + i * kRelatedKeyRecordSize + 4, r.value);
  }
  *bytes = std::move(out);
  return true;
}

bool RelatedKeysFile::Open(const char* path) {
  Close();
  RecordBytes bytes;
  if (!ReadRecordFile(path, kRelatedKeyRecordSize, kMaxRelatedKeyFileBytes, &bytes)) return false;
  int64_t previous = INT64_MIN;
  int32_t largest = -1;
  for (size_t at = 0; at < bytes.size(); at += kRelatedKeyRecordSize) {
    const int32_t key = GetI32(bytes.data() + at);
    const int32_t value = GetI32(bytes.data() + at + 4);
    // A key related to itself is no record the writer makes: a zeroed file shows so.
    if (key < previous || key == value) {
      errno = 0;
      return false;
    }
    previous = key;
    largest = std::max({largest, key, value});
    if (key < 0 || value < 0) largest = INT32_MAX;
  }
  largest_ = largest;
  count_ = static_cast<int32_t>(bytes.size() / kRelatedKeyRecordSize);
  records_ = std::move(bytes);
  open_ = true;
  return true;
}

void RelatedKeysFile::Close() {
  records_.clear();
  records_.shrink_to_fit();
  open_ = false;
  count_ = 0;
  largest_ = -1;
}

bool RelatedKeysFile::Read(int32_t index, int32_t* key, int32_t* value) const {
  if (!open_ || index < 0 || index >= count_) return false;
  const uint8_t* record = records_.data() + static_cast<size_t>(index) * kRelatedKeyRecordSize;
  *key = GetI32(record);
  *value = GetI32(record + 4);
  return true;
}

int RelatedKeysFile::Find(int32_t key, std::vector<int32_t>* values) const {
  int32_t lo = 0;
  int32_t hi = count_;
  int32_t found = -1;
  int32_t foundValue = 0;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    int32_t k = 0;
    int32_t v = 0;
    if (!Read(mid, &k, &v)) return 0;
    if (key < k) {
      hi = mid;
    } else if (key == k) {
      found = mid;
      foundValue = v;
      break;
    } else {
      lo = mid + 1;
    }
  }
  if (found < 0) return 0;
  const size_t before = values->size();
  values->push_back(foundValue);
  int32_t k = 0;
  int32_t v = 0;
  for (int32_t i = found - 1; i >= 0 && Read(i, &k, &v) && k == key; --i) values->push_back(v);
  for (int32_t i = found + 1; i < count_ && Read(i, &k, &v) && k == key; ++i) values->push_back(v);
  return static_cast<int>(values->size() - before);
}

}  // namespace zelmar
