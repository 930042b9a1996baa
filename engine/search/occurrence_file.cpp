#include "engine/search/occurrence_file.h"

#include <atomic>
#include <cerrno>
#include <climits>

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"
#include "engine/base/coding.h"

namespace zelmar {

bool DecodeOccurrenceList(std::string_view list, std::vector<uint32_t>* positions) {
  positions->clear();
  if (list.empty()) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(list.data());
  size_t at = 0;
  uint64_t position = 0;
  while (at < list.size()) {
    uint32_t delta = 0;
    const int used = ReadPackedNumber(p + at, list.size() - at, &delta);
    if (used == 0 || delta == 0) return false;
    position += delta;
    if (position > UINT32_MAX) return false;
    positions->push_back(static_cast<uint32_t>(position));
    at += static_cast<size_t>(used);
  }
  return true;
}

bool IsSoundOccurrenceList(const uint8_t* list, size_t length) {
  if (length == 0) return false;
  uint64_t position = 0;
  const uint8_t* p = list;
  const uint8_t* const end = list + length;
  // Every list a search reads is checked: the one- and two-byte differences that
  // nearly all positions take are read here without a branch on which, and the
  // faults are gathered and looked at once at the end (the positions only grow,
  // by less than 2^14 a step, so the last one tells whether any passed 32 bits).
  // The walk is by pointer: the next number's address is then one addition away.
  uint32_t faults = 0;
  while (end - p >= 2 && *p < 0xC0) {
    uint32_t delta = 0;
    p += DecodeShortPackedNumber(p, &delta);
    position += delta;
    faults |= static_cast<uint32_t>(delta == 0) | static_cast<uint32_t>(position % 64 == 0);
  }
  if (faults != 0 || position > UINT32_MAX) return false;
  while (p != end) {
    uint32_t delta = 0;
    const int used = ReadPackedNumber(p, static_cast<size_t>(end - p), &delta);
    if (used == 0 || delta == 0) return false;
    position += delta;
    if (position > UINT32_MAX || position % 64 == 0) return false;
    p += used;
  }
  return true;
}

bool EncodeOccurrenceList(const std::vector<uint32_t>& positions, std::string* list) {
  list->clear();
  uint32_t previous = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] <= previous && (i > 0 || positions[i] == 0)) return false;
    const uint32_t delta = positions[i] - previous;
    if (delta > kPackedNumberMax) return false;
    AppendPackedNumber(list, delta);
    previous = positions[i];
  }
  return !positions.empty();
}

bool OccurrenceFileBuilder::Place(std::string_view list, WordEntry* entry, std::string* error) {
  std::vector<uint32_t> positions;
  if (!DecodeOccurrenceList(list, &positions)) {
    return FormatError(error, "word.d3: the list of entry " + std::to_string(entry->key) + " is not a valid list");
  }
  if (bytes_.size() + list.size() > static_cast<size_t>(INT32_MAX)) {
    return FormatError(error, "word.d3: the lists pass 2 GiB");
  }
  entry->listOffset = static_cast<int32_t>(bytes_.size());
  entry->listLength = static_cast<int32_t>(list.size());
  bytes_.append(list);
  return true;
}

namespace {
std::atomic<uint64_t> changes{0};
}  // namespace

uint64_t OccurrenceFileChanges() { return changes.load(std::memory_order_acquire); }

bool OccurrenceFile::Open(const char* path) {
  Close();
  changes.fetch_add(1, std::memory_order_acq_rel);
  // Lists are found by 32-bit offsets and end within 2 GiB.
  int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, INT32_MAX, &length);
  if (file == nullptr) return false;
  // Lists are read one at a time at scattered offsets: a stream buffer would read
  // (and copy) more than the list each time, so the reads go straight through.
  std::setvbuf(file, nullptr, _IONBF, 0);
  file_ = file;
  length_ = length;
  return true;
}

void OccurrenceFile::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    changes.fetch_add(1, std::memory_order_acq_rel);
  }
  file_ = nullptr;
  length_ = 0;
}

bool OccurrenceFile::Read(const WordEntry& entry, std::string* list) const {
  if (file_ == nullptr || entry.listOffset < 0 || entry.listLength < 1 ||
      int64_t{entry.listOffset} + entry.listLength > length_) {
    return false;
  }
  list->resize(static_cast<size_t>(entry.listLength));
  // One call by offset: the stream's position is not used.
  return ReadAt(::fileno(file_), list->data(), list->size(), entry.listOffset) == static_cast<long long>(list->size());
}

}  // namespace zelmar
