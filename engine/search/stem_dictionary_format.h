#pragma once
// mcillroy.yx0 and mcillroy.yx: the stem dictionary, entries sorted by stem hash
// (see stem_hash.h), each carrying one paradigm number; a hash with several
// paradigms has several consecutive entries.
//
// mcillroy.yx0: 2B signed 32-bit little-endian values. Values 0 .. B-1 are the
// separators of blocks 1 .. B, values B .. 2B-1 their entry-key bases: block b >= 1
// has separator value[b-1] and base value[B+b-1]; block 0 has separator 0 and base 0.
// A hash x lives in block b = the number of separators <= x.
//
// mcillroy.yx: blocks of 512 bytes, block b at byte 512*b (B+1 blocks, each padded
// to 512 bytes with zeros):
//   offset 0    uint16     K: bytes of the key area
//   offset 2    uint16     N: entries in the block
//   offset 4    K bytes    N hashes as packed numbers (engine/base/coding.h), each the
//                          difference from the previous hash, the first the
//                          difference from the block's separator
//   offset 4+K  bit field  N 2-bit width codes, entry 0 in the lowest bits of the
//                          first byte; then, from bit 2N, the paradigm numbers one
//                          after another, entry j taking 4*code(j) bits (code 0:
//                          paradigm 0 and no bits), least significant bit first
// The entry key of entry j of block b is base(b) + j.
//
// The writer keeps the entries of one hash in one block and makes each block's
// separator its first hash, so the block a hash is looked up in holds all of it.
// It numbers the entries densely from 0 in their order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr size_t kStemBlockSize = 512;
inline constexpr int kMaxStemParadigm = 4095;    // paradigm numbers take at most 12 bits
inline constexpr int32_t kMaxStemEntries = 200000;  // entry keys stay below 200000
// Every block but a padding last one holds an entry: at most this many separators
// and bases in mcillroy.yx0, and blocks in mcillroy.yx.
inline constexpr uint64_t kMaxStemBlockIndexBytes = 8 * (uint64_t{kMaxStemEntries} + 1);
inline constexpr uint64_t kMaxStemDictionaryBytes = kStemBlockSize * (uint64_t{kMaxStemEntries} + 2);

struct StemEntry {
  uint32_t hash = 0;      // StemHash of the stem, below kStemHashModulus
  uint16_t paradigm = 0;  // 0 .. kMaxStemParadigm
};

struct StemDictionaryImage {
  std::string index;            // mcillroy.yx0
  std::string blocks;           // mcillroy.yx
  std::vector<int32_t> keys;    // the entry key of each input entry, in input order
  size_t blockCount = 0;
};

// Writes the entries, which must be sorted by hash (entries of one hash keep their
// order and get consecutive keys). Fails when they are not sorted, a hash or
// paradigm number is out of range, the entries of one hash do not fit one block,
// or there are more than 200000 entries. When all entries fit block 0 it adds an
// empty block 1 whose separator no hash reaches, so that mcillroy.yx0 is never
// empty.
bool EncodeStemDictionary(const std::vector<StemEntry>& entries, StemDictionaryImage* image, std::string* error);

// What the blocks of a whole mcillroy.yx hold, read on their own.
struct StemBlockSummary {
  uint32_t entries = 0;   // N
  uint32_t lastKey = 0;   // the last hash, relative to the block's separator
};

// Every kStemSkipStride-th entry of each block, for starting a walk through the
// block part way: skip s of a block is the state after its entry
// (s + 1) * kStemSkipStride - 1, that entry's hash relative to the block's
// separator and the offset of the next key in the key area. Skips of block b are
// [first[b], first[b + 1]).
inline constexpr size_t kStemSkipStride = 8;
struct StemBlockSkips {
  std::vector<uint32_t> first;
  std::vector<uint32_t> keys;
  std::vector<uint16_t> offsets;
  void Clear();
};

// Reads every block of a mcillroy.yx as the writer lays it out: N packed keys that
// fill exactly the K bytes of the key area, the first of a block after block 0
// being its separator itself (difference 0), the bit field within the block, and
// an entry in every block unless there are two (block 0 and the padding block
// after it). False when a block breaks this. With skips, also gathers those.
bool SummariseStemBlocks(std::string_view bytes, std::vector<StemBlockSummary>* blocks,
                         StemBlockSkips* skips = nullptr);
// The largest paradigm number the entries of a mcillroy.yx name; -1 for none.
int LargestStemParadigm(std::string_view bytes);

// The block index of mcillroy.yx0, held in memory.
class StemBlockIndex {
 public:
  // False when empty, of a length no multiple of 8, or when the separators do not
  // ascend or the bases decrease.
  bool Load(std::string_view bytes);
  void Clear();
  // Blocks of mcillroy.yx: B + 1.
  size_t block_count() const { return separators_.size() + 1; }
  // The block a hash lives in.
  size_t BlockOf(uint32_t hash) const;
  uint32_t Separator(size_t block) const { return block == 0 ? 0 : static_cast<uint32_t>(separators_[block - 1]); }
  int32_t Base(size_t block) const { return block == 0 ? 0 : bases_[block - 1]; }
  // How the index fits the blocks: it was made for them when their number is its
  // block count, their entry counts give its bases and each block's keys stay
  // below the next block's separator.
  enum class Fit { kFits, kOtherBlockCount, kOtherBases, kKeysPastSeparator };
  Fit FitOf(const std::vector<StemBlockSummary>& blocks) const;

 private:
  std::vector<int32_t> separators_;
  std::vector<int32_t> bases_;
};

// Looks a hash up in one block (512 bytes). Appends the paradigm numbers of its
// entries to *paradigms (cleared first) and sets *firstKey to the entry key of the
// first of them. False when the hash is not in the block or the block is damaged.
bool FindInStemBlock(const uint8_t* block, uint32_t separator, int32_t base, uint32_t hash, int32_t* firstKey,
                     std::vector<uint16_t>* paradigms);

// As FindInStemBlock, for a block that SummariseStemBlocks has read whole: the
// walk starts at the last of the block's skips (skipCount of them from
// skipKeys/skipOffsets) below the hash, and finds what the walk from the start
// finds.
bool FindInSummarisedStemBlock(const uint8_t* block, uint32_t separator, int32_t base, uint32_t hash,
                               const uint32_t* skipKeys, const uint16_t* skipOffsets, size_t skipCount,
                               int32_t* firstKey, std::vector<uint16_t>* paradigms);
// The paradigm numbers of entries first .. first+count-1 of a block appended to
// *paradigms, and *firstKey the key of the first; false when the bit field does
// not hold them. What FindInStemBlock gives once it has found the entries.
bool StemBlockParadigms(const uint8_t* block, int32_t base, size_t first, size_t count, int32_t* firstKey,
                        std::vector<uint16_t>* paradigms);

}  // namespace zelmar
