#pragma once
// word.d4: related entry keys. Records of 8 bytes, {key: int32, value: int32},
// little-endian, sorted ascending by key (signed); a key may have several
// consecutive records. record count = file length / 8. Each value is another
// entry key that a look-up of the key also takes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"

namespace zelmar {

inline constexpr size_t kRelatedKeyRecordSize = 8;

struct RelatedKey {
  int32_t key = 0;
  int32_t value = 0;
};

// Sorts the records by key (records of one key keep their order) and writes them.
// Fails on a negative key or value, a key related to itself, or a repeated record.
bool EncodeRelatedKeys(std::vector<RelatedKey> records, std::string* bytes, std::string* error);

// word.d4 relates stem keys, of which there are fewer than 200000 (each with a few
// related keys): far fewer records than this many.
inline constexpr uint64_t kMaxRelatedKeyFileBytes = uint64_t{kRelatedKeyRecordSize} << 24;

// word.d4 read whole when opened and searched in memory.
class RelatedKeysFile {
 public:
  RelatedKeysFile() = default;
  ~RelatedKeysFile() { Close(); }
  RelatedKeysFile(const RelatedKeysFile&) = delete;
  RelatedKeysFile& operator=(const RelatedKeysFile&) = delete;

  // False (errno 0 for bad contents) when the length is no multiple of 8 or the
  // keys do not ascend.
  bool Open(const char* path);
  void Close();
  bool is_open() const { return open_; }
  int32_t record_count() const { return count_; }
  // The largest key or value of any record; -1 for none.
  int32_t largest_key() const { return largest_; }

  // The values of the key's records (appended to *values), in the order: the
  // record the binary search hits, then those before it going backwards, then
  // those after it going forwards. Returns how many were appended.
  int Find(int32_t key, std::vector<int32_t>* values) const;
  // The key of record index, 0 .. record_count()-1 (the records ascend by it).
  int32_t KeyOf(int32_t index) const { return GetI32(records_.data() + static_cast<size_t>(index) * kRelatedKeyRecordSize); }

 private:
  bool Read(int32_t index, int32_t* key, int32_t* value) const;

  RecordBytes records_;  // the file's bytes
  bool open_ = false;
  int32_t count_ = 0;
  int32_t largest_ = -1;
};

}  // namespace zelmar
