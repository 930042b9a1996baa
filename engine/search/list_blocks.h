#pragma once
// The lists of one open word.d3, read block by block and kept while it stays open,
// with the skip tables of the lists found sound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/search/hits.h"
#include "engine/search/list_skips.h"
#include "engine/search/word_entry.h"

namespace zelmar {

// The open word.d3 in blocks, each read once while it stays open: a search reads
// a few short lists, and a call into the system for each was much of its time. The
// lists checked sound are kept with their skip tables: the bytes they were checked
// on stay as they are while the blocks are held.
class ListBlocks {
 public:
  static constexpr uint32_t kBlock = 4096;

  // The blocks of file, of the given length; drops what it holds of another.
  void Use(std::FILE* file, int64_t length);

  // False when there was no room for them (the lists are then read one by one).
  bool Ready() const { return bytes_ != nullptr; }

  // The count bytes at offset (inside the file) into list; false when a read fails.
  bool Read(int32_t offset, int32_t count, Hits& list);

  // The count bytes at offset into *bytes when they are held already, for the
  // open file given (a list that another reader wants is then not read again);
  // false, with *bytes as it was, when they are not.
  bool CopyHeld(std::FILE* file, int32_t offset, int32_t count, std::string* bytes) const;

  // The skip table of the list of entry, read into list: checked and made at its
  // first read; null when the list is not sound.
  const ListSkips* Checked(const WordEntry& entry, const Hits& list);

 private:
  // Reads blocks first .. past - 1.
  bool Load(size_t first, size_t past);

  std::FILE* file_ = nullptr;
  int64_t length_ = -1;
  uint64_t changes_ = 0;
  std::unique_ptr<uint8_t[]> bytes_;  // the file, as far as its blocks are loaded
  std::vector<uint8_t> loaded_;       // per block
  std::unordered_map<uint64_t, std::unique_ptr<ListSkips>> checked_;  // by offset and length
};

}  // namespace zelmar
