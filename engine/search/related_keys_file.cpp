/*
 * Encodes pairs of related word keys as fixed-size records in ascending key order, and loads such
 * a file into memory to look up the values of a key. The encoder sorts and refuses bad pairs. The
 * open scans the records once, with AVX2 where the processor check permits, and keeps them only if
 * the order holds, because the binary search of the look-up depends on it. Equal keys may stand
 * side by side, so one key can have several values.
 */
#include "engine/search/related_keys_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"
#include "engine/base/processor.h"
#include "engine/search/word_entry.h"

namespace zelmar {

// Writes to bytes only after every record has passed; a refused set leaves the caller's string as
// it was.
bool EncodeRelatedKeys(std::vector<RelatedKey> records, std::string* bytes, std::string* error) {
  // A stable sort keeps the values of one key in the order they were given.
  std::stable_sort(records.begin(), records.end(),
                   [](const RelatedKey& a, const RelatedKey& b) { return a.key < b.key; });
  std::string out(records.size() * kRelatedKeyRecordSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  for (size_t i = 0; i < records.size(); ++i) {
    const RelatedKey& r = records[i];
    const std::string name = "word.d4: the record " + std::to_string(r.key) + " -> " + std::to_string(r.value);
    if (r.key < 0 || r.value < 0) return FormatError(error, name + " holds a negative key");
    if (r.key == r.value) return FormatError(error, name + " relates a key to itself");
    // After the sort equal keys are neighbours, so walking back to the start of the run finds a
    // repeated pair. The cost grows with the square of the run's length.
    for (size_t j = i; j-- > 0 && records[j].key == r.key;) {
      if (records[j].value == r.value) return FormatError(error, name + " is given twice");
    }
    PutI32(p + i * kRelatedKeyRecordSize, r.key);
    PutI32(p + i * kRelatedKeyRecordSize + 4, r.value);
  }
  *bytes = std::move(out);
  return true;
}

namespace {

// What the open asks of the records: keys that do not descend and none related
// to itself (a zeroed file shows so); and the largest key or value, INT32_MAX
// when one is negative. One record at a time from index first, key before the
// key of the record before it.
struct RecordsFound {
  bool sound = true;
  int32_t largest = -1;
};

// Adds to what found already holds, so a scan can be split. The 64-bit before lets INT64_MIN stand
// for "no record before": no 32-bit key is below it.
void CheckRecordsOneByOne(const uint8_t* p, size_t first, size_t count, int64_t before, RecordsFound* found) {
  uint32_t faults = 0;
  int32_t largest = found->largest;
  int32_t signs = 0;
  for (size_t i = first; i < count; ++i) {
    const int32_t key = GetI32(p + i * kRelatedKeyRecordSize);
    const int32_t value = GetI32(p + i * kRelatedKeyRecordSize + 4);
    faults |= static_cast<uint32_t>(key < before) | static_cast<uint32_t>(key == value);
    before = key;
    largest = std::max({largest, key, value});
    // The sign bit of the OR is set as soon as one key or value is negative.
    signs |= key | value;
  }
  found->sound = found->sound && faults == 0;
  found->largest = signs < 0 ? INT32_MAX : largest;
}

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_RELATED_KEYS_AVX2 1
// Four records a step: keys in the even lanes, values in the odd ones, and
// beside them the same lanes one record earlier.
__attribute__((target("avx2"))) void CheckRecordsAvx2(const uint8_t* p, size_t count, RecordsFound* found) {
  // The loop below starts at record 1 and takes four, so it needs five records. An empty input
  // must also leave here, since record 0 is read unconditionally later.
  if (count < 5) {
    CheckRecordsOneByOne(p, 0, count, INT64_MIN, found);
    return;
  }
  const __m256i keyLanes = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
  __m256i faults = _mm256_setzero_si256();
  __m256i largest = _mm256_set1_epi32(-1);
  __m256i signs = _mm256_setzero_si256();
  size_t i = 1;
  // With 11 records the steps start at 1 and 5; 9 + 4 exceeds 11, so records 9 and 10 are left
  // with i at 9.
  for (; i + 4 <= count; i += 4) {
    const uint8_t* r = p + i * kRelatedKeyRecordSize;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r - kRelatedKeyRecordSize));
    const __m256i swapped = _mm256_shuffle_epi32(v, 0xB1);  // each key beside its value
    faults = _mm256_or_si256(faults, _mm256_or_si256(_mm256_cmpgt_epi32(before, v), _mm256_cmpeq_epi32(v, swapped)));
    largest = _mm256_max_epi32(largest, v);
    signs = _mm256_or_si256(signs, v);
  }
  alignas(32) int32_t most[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(most), largest);
  found->largest = std::max({most[0], most[1], most[2], most[3], most[4], most[5], most[6], most[7]});
  // The comparisons also ran on the value lanes, where descending is allowed; the mask keeps only
  // the key lanes.
  found->sound = _mm256_testz_si256(faults, keyLanes) != 0;
  const bool negative = _mm256_movemask_ps(_mm256_castsi256_ps(signs)) != 0;
  // Record 0 and those after the last step.
  RecordsFound rest;
  CheckRecordsOneByOne(p, 0, 1, INT64_MIN, &rest);
  // The tail starts from the key of the last record the loop covered, so the order is checked
  // across the seam too.
  CheckRecordsOneByOne(p, i, count, GetI32(p + (i - 1) * kRelatedKeyRecordSize), &rest);
  found->sound = found->sound && rest.sound;
  found->largest = negative ? INT32_MAX : std::max(found->largest, rest.largest);
}
#endif

}  // namespace

// Closes first, so a failed open leaves the object closed and not with its former records.
bool RelatedKeysFile::Open(const char* path) {
  Close();
  RecordBytes bytes;
  if (!ReadRecordFile(path, kRelatedKeyRecordSize, kMaxRelatedKeyFileBytes, &bytes)) return false;
  const size_t count = bytes.size() / kRelatedKeyRecordSize;
  RecordsFound found;
#if defined(ZELMAR_RELATED_KEYS_AVX2)
  if (UseAvx2Loops()) {
    CheckRecordsAvx2(bytes.data(), count, &found);
  } else {
    CheckRecordsOneByOne(bytes.data(), 0, count, INT64_MIN, &found);
  }
#else
  CheckRecordsOneByOne(bytes.data(), 0, count, INT64_MIN, &found);
#endif
  if (!found.sound) {
    // Zero marks a refusal for the content of the records, not a system error.
    errno = 0;
    return false;
  }
  largest_ = found.largest;
  count_ = static_cast<int32_t>(count);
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

// Appends to values without clearing it and returns how many were added, 0 for an absent key or a
// closed file.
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
      // This may be any record of a run of equal keys. For keys 3 5 5 5 8 the first probe is index
      // 2, so the values come from records 2, 1, 3, not in file order.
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
