#include "engine/search/stem_dictionary_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/base/coding.h"
#include "engine/base/processor.h"
#include "engine/search/stem_hash.h"
#include "tests/support/cp866.h"

namespace zelmar {
namespace {

// Looks a hash up the way the engine does: block by the index, then the block.
struct Dictionary {
  StemDictionaryImage image;
  StemBlockIndex index;

  bool Find(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* paradigms) const {
    const size_t b = index.BlockOf(hash);
    if (b >= image.blockCount) return false;
    const auto* block = reinterpret_cast<const uint8_t*>(image.blocks.data()) + b * kStemBlockSize;
    return FindInStemBlock(block, index.Separator(b), index.Base(b), hash, firstKey, paradigms);
  }
};

void Build(const std::vector<StemEntry>& entries, Dictionary* d) {
  std::string error;
  ASSERT_TRUE(EncodeStemDictionary(entries, &d->image, &error)) << error;
  ASSERT_TRUE(d->index.Load(d->image.index));
  ASSERT_EQ(d->image.blocks.size(), d->image.blockCount * kStemBlockSize);
  ASSERT_EQ(d->index.block_count(), d->image.blockCount);
}

TEST(StemHash, FollowsTheLetterValues) {
  EXPECT_EQ(StemHash(""), 1u);
  // "аб": 1 + 1*2 + 33*3
  EXPECT_EQ(StemHash(testing::Cp866("аб")), 1u + 2u + 99u);
  EXPECT_EQ(StemHash(testing::Cp866("я-")), 1u + 33u + 33u * 1u);
  EXPECT_EQ(StemHash("x"), 1u);  // bytes other than letters and '-' weigh 0
  // Long stems wrap at 32 bits and end below the modulus.
  uint32_t h = 1;
  uint32_t m = 1;
  const std::string long_stem = testing::Cp866("преподобнейшими");
  for (char c : long_stem) {
    h += m * StemHashLetterValue(static_cast<uint8_t>(c));
    m *= 33;
  }
  EXPECT_EQ(StemHash(long_stem), h % kStemHashModulus);
  EXPECT_LT(StemHash(long_stem), kStemHashModulus);
}

TEST(StemDictionaryFormat, RoundTripFindsEveryHashWithItsKeysAcrossManyBlocks) {
  std::mt19937 random(7);
  std::map<uint32_t, std::vector<uint16_t>> byHash;
  while (byHash.size() < 5000) {
    const uint32_t hash = random() % kStemHashModulus;
    auto& list = byHash[hash];
    const int n = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < n; ++k) list.push_back(static_cast<uint16_t>(random() % 4096));
  }
  byHash[0] = {5};                    // the smallest hash, in block 0 from separator 0
  byHash[kStemHashModulus - 1] = {0};  // the largest, paradigm 0 (width code 0)
  std::vector<StemEntry> entries;
  for (const auto& [hash, list] : byHash) {
    for (uint16_t p : list) entries.push_back({hash, p});
  }
  Dictionary d;
  Build(entries, &d);
  EXPECT_GT(d.image.blockCount, 20u);
  ASSERT_EQ(d.image.keys.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(d.image.keys[i], static_cast<int32_t>(i));

  size_t i = 0;
  for (const auto& [hash, list] : byHash) {
    int32_t firstKey = -1;
    std::vector<uint16_t> paradigms;
    ASSERT_TRUE(d.Find(hash, &firstKey, &paradigms)) << hash;
    EXPECT_EQ(firstKey, static_cast<int32_t>(i));
    EXPECT_EQ(paradigms, list);
    i += list.size();
    // A neighbouring hash not in the dictionary is not found.
    if (byHash.count(hash + 1) == 0) {
      EXPECT_FALSE(d.Find(hash + 1, &firstKey, &paradigms));
      EXPECT_TRUE(paradigms.empty());
    }
  }
  // Every block fits and each block's separator is its first hash.
  for (size_t b = 0; b < d.image.blockCount; ++b) {
    const auto* block = reinterpret_cast<const uint8_t*>(d.image.blocks.data()) + b * kStemBlockSize;
    const size_t k = GetU16(block);
    EXPECT_LE(4 + k, kStemBlockSize);
    if (b > 0) {
      EXPECT_EQ(block[4], 0) << "first delta of block " << b;
    }
  }
}

// A walk that starts at a block's skips gives each hash what the walk from the
// block's start gives it: the run of its entries (first key, paradigms) or
// nothing, also for runs that straddle a skip. A damaged block is refused by the
// summary, so no look-up starts at its skips.
TEST(StemDictionaryFormat, AWalkFromTheSkipsFindsWhatTheWholeWalkFinds) {
  std::mt19937 random(11);
  std::map<uint32_t, std::vector<uint16_t>> byHash;
  while (byHash.size() < 3000) {
    const uint32_t hash = random() % 200000;  // dense: neighbours in and out of the dictionary
    auto& list = byHash[hash];
    for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) {
      list.push_back(static_cast<uint16_t>(k == 0 && random() % 4 == 0 ? 0 : random() % 4096));
    }
  }
  std::vector<StemEntry> entries;
  for (const auto& [hash, list] : byHash) {
    for (uint16_t p : list) entries.push_back({hash, p});
  }
  Dictionary d;
  Build(entries, &d);
  std::vector<StemBlockSummary> summary;
  StemBlockSkips skips;
  ASSERT_TRUE(SummariseStemBlocks(d.image.blocks, &summary, &skips));
  ASSERT_EQ(skips.first.size(), d.image.blockCount + 1);
  for (size_t b = 0; b < d.image.blockCount; ++b) {
    const auto* block = reinterpret_cast<const uint8_t*>(d.image.blocks.data()) + b * kStemBlockSize;
    const size_t count = skips.first[b + 1] - skips.first[b];
    ASSERT_EQ(count, GetU16(block + 2) / kStemSkipStride) << b;
    const uint32_t from = d.index.Separator(b);
    const uint32_t to = from + summary[b].lastKey + 2;
    for (uint32_t hash = from > 0 ? from - 1 : 0; hash < to; ++hash) {
      int32_t walkKey = -1, skipKey = -1;
      std::vector<uint16_t> walkParadigms, skipParadigms;
      const bool walked =
          FindInStemBlock(block, d.index.Separator(b), d.index.Base(b), hash, &walkKey, &walkParadigms);
      ASSERT_EQ(FindInSummarisedStemBlock(block, d.index.Separator(b), d.index.Base(b), hash,
                                          skips.keys.data() + skips.first[b], skips.offsets.data() + skips.first[b],
                                          count, &skipKey, &skipParadigms),
                walked)
          << hash;
      if (!walked) continue;
      ASSERT_EQ(skipKey, walkKey) << hash;
      ASSERT_EQ(skipParadigms, walkParadigms) << hash;
    }
  }
  // A key area one byte short, so that its last number is cut: the walk still finds
  // the block's first hash, the summary refuses the file.
  std::string damaged = d.image.blocks;
  auto* block = reinterpret_cast<uint8_t*>(damaged.data()) + kStemBlockSize;
  ASSERT_GT(GetU16(block + 2), 2u);
  block[0] = static_cast<uint8_t>(block[0] - 1);  // K (little-endian), not a multiple of 256 here
  ASSERT_NE(block[0], 0xFF);
  EXPECT_FALSE(SummariseStemBlocks(damaged, &summary, &skips));
  int32_t key = -1;
  std::vector<uint16_t> paradigms;
  EXPECT_TRUE(FindInStemBlock(block, d.index.Separator(1), d.index.Base(1), d.index.Separator(1), &key, &paradigms));
}

// Differences of every packed size (one to four bytes) between the hashes: the
// summary of each block gives its entry count and last key, and its skips the
// keys and key-area offsets the entries give; width codes that claim one bit
// more than the block holds are refused. With the processor's bit count and
// without.
TEST(StemDictionaryFormat, TheSummaryFollowsDifferencesOfEverySize) {
  std::mt19937 random(5);
  std::vector<StemEntry> entries;
  uint32_t hash = 0;
  for (int i = 0; i < 4000; ++i) {
    // Differences of one, two, three bytes, and now and then four.
    const uint32_t from[] = {1, 0x80, 0x4000, 0x200000};
    const uint32_t spans[] = {0x7F, 0x3F80, 0xC000, 0x100000};
    const int size = i % 97 == 0 ? 3 : static_cast<int>(random() % 3);
    hash += from[size] + static_cast<uint32_t>(random() % spans[size]);
    ASSERT_LT(hash, kStemHashModulus);
    entries.push_back({hash, static_cast<uint16_t>(random() % 16)});
  }
  Dictionary d;
  Build(entries, &d);
  ASSERT_GT(d.image.blockCount, 20u);
  std::vector<StemBlockSummary> wantBlocks;
  StemBlockSkips want;
  size_t e = 0;
  for (size_t b = 0; b < d.image.blockCount; ++b) {
    const size_t n = GetU16(reinterpret_cast<const uint8_t*>(d.image.blocks.data()) + b * kStemBlockSize + 2);
    want.first.push_back(static_cast<uint32_t>(want.keys.size()));
    uint32_t previous = d.index.Separator(b);
    size_t offset = 0;
    for (size_t j = 0; j < n; ++j, ++e) {
      offset += static_cast<size_t>(PackedNumberSize(entries[e].hash - previous));
      previous = entries[e].hash;
      if ((j + 1) % kStemSkipStride == 0) {
        want.keys.push_back(previous - d.index.Separator(b));
        want.offsets.push_back(static_cast<uint16_t>(offset));
      }
    }
    wantBlocks.push_back({static_cast<uint32_t>(n), n == 0 ? 0 : previous - d.index.Separator(b)});
  }
  want.first.push_back(static_cast<uint32_t>(want.keys.size()));
  ASSERT_EQ(e, entries.size());
  // Width codes of a block set to claim its bit field exactly, and 4 bits more.
  const auto claiming = [&](size_t b, int extra) {
    std::string bytes = d.image.blocks;
    auto* block = reinterpret_cast<uint8_t*>(bytes.data()) + b * kStemBlockSize;
    const size_t k = GetU16(block);
    const size_t n = GetU16(block + 2);
    uint8_t* field = block + 4 + k;
    size_t sum = ((kStemBlockSize - 4 - k) * 8 - 2 * n) / 4 + static_cast<size_t>(extra);
    for (size_t j = 0; j < n; ++j) {
      const size_t code = std::min<size_t>(sum, 3);
      sum -= code;
      field[j / 4] = static_cast<uint8_t>((field[j / 4] & ~(3u << (2 * (j % 4)))) | code << (2 * (j % 4)));
    }
    EXPECT_EQ(sum, 0u);
    return bytes;
  };
  size_t even = 1;  // a block whose field the codes can fill to the bit
  while (GetU16(reinterpret_cast<const uint8_t*>(d.image.blocks.data()) + even * kStemBlockSize + 2) % 4 != 2) ++even;
  const std::string full = claiming(even, 0);
  const std::string over = claiming(even, 1);
  for (const bool baseline : {false, true}) {
    SetBaselineLoops(baseline);
    std::vector<StemBlockSummary> blocks;
    StemBlockSkips skips;
    ASSERT_TRUE(SummariseStemBlocks(d.image.blocks, &blocks, &skips));
    ASSERT_EQ(blocks.size(), wantBlocks.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
      EXPECT_EQ(blocks[b].entries, wantBlocks[b].entries) << b;
      EXPECT_EQ(blocks[b].lastKey, wantBlocks[b].lastKey) << b;
    }
    EXPECT_EQ(skips.first, want.first);
    EXPECT_EQ(skips.keys, want.keys);
    EXPECT_EQ(skips.offsets, want.offsets);
    EXPECT_TRUE(SummariseStemBlocks(full, &blocks, &skips));
    EXPECT_FALSE(SummariseStemBlocks(over, &blocks, &skips));
  }
  SetBaselineLoops(false);
}

// The summary of blocks changed at random in their heads and key areas is the
// same with the processor's wide loop (eight blocks at once) and the baseline's:
// the same refusal, or the same summary and skips.
TEST(StemDictionaryFormat, EachLoopSummarisesADamagedFileAlike) {
  std::mt19937 random(9);
  std::vector<StemEntry> entries;
  uint32_t hash = 0;
  for (int i = 0; i < 3000; ++i) {
    hash += 1 + static_cast<uint32_t>(random() % (i % 5 == 0 ? 40000 : 300));
    entries.push_back({hash, static_cast<uint16_t>(random() % 300)});
  }
  Dictionary d;
  Build(entries, &d);
  ASSERT_GT(d.image.blockCount, 17u);
  const auto summarise = [](const std::string& bytes, bool baseline, std::vector<StemBlockSummary>* blocks,
                            StemBlockSkips* skips) {
    SetBaselineLoops(baseline);
    const bool sound = SummariseStemBlocks(bytes, blocks, skips);
    SetBaselineLoops(false);
    return sound;
  };
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = d.image.blocks;
    for (int change = 0, changes = 1 + round % 3; change < changes; ++change) {
      const size_t block = random() % d.image.blockCount;
      const size_t at = round % 4 == 0 ? random() % 4 : random() % 60;  // the head, or the key area's start
      bytes[block * kStemBlockSize + at] = static_cast<char>(random());
    }
    std::vector<StemBlockSummary> wide, plain;
    StemBlockSkips wideSkips, plainSkips;
    const bool sound = summarise(bytes, false, &wide, &wideSkips);
    ASSERT_EQ(summarise(bytes, true, &plain, &plainSkips), sound) << round;
    refused += sound ? 0 : 1;
    if (!sound) continue;
    ASSERT_EQ(wide.size(), plain.size());
    for (size_t b = 0; b < wide.size(); ++b) {
      ASSERT_EQ(wide[b].entries, plain[b].entries) << round << " " << b;
      ASSERT_EQ(wide[b].lastKey, plain[b].lastKey) << round << " " << b;
    }
    ASSERT_EQ(wideSkips.first, plainSkips.first) << round;
    ASSERT_EQ(wideSkips.keys, plainSkips.keys) << round;
    ASSERT_EQ(wideSkips.offsets, plainSkips.offsets) << round;
  }
  EXPECT_GT(refused, 1000);
  EXPECT_LT(refused, 3000);
  // A block whose keys pass 32 bits by their differences of four bytes: eight of
  // 2^29 - 1 stay below, nine do not.
  for (const int large : {8, 9}) {
    std::string block(kStemBlockSize, '\0');
    auto* b = reinterpret_cast<uint8_t*>(block.data());
    PutU16(b, static_cast<uint16_t>(1 + 4 * large));
    PutU16(b + 2, static_cast<uint16_t>(1 + large));
    std::fill_n(b + 5, 4 * large, uint8_t{0xFF});
    for (const bool baseline : {false, true}) {
      std::vector<StemBlockSummary> blocks;
      StemBlockSkips skips;
      EXPECT_EQ(summarise(block, baseline, &blocks, &skips), large == 8) << large << (baseline ? " (baseline)" : "");
    }
  }
}

TEST(StemDictionaryFormat, AHashEqualToASeparatorIsInTheBlockItOpens) {
  // Hand-made: block 0 holds hash 100 (paradigm 1); block 1, separator 500, holds
  // 500 (paradigm 2) and 510 (paradigms 3, 4). Keys of block 1 start at base 7.
  std::string index(8, '\0');
  PutU32(index.data(), 500);
  index[4] = 7;
  std::string blocks(2 * kStemBlockSize, '\0');
  // Block 0: K=1, N=1, key 100, codes: 1 (4 bits), value 1.
  // The bit field: code 1 in bits 0-1, then the 4-bit value 1 from bit 2: 0x05.
  const unsigned char b0[] = {1, 0, 1, 0, 100, 0x05};
  std::copy(b0, b0 + 6, blocks.begin());
  // Block 1: K=3, N=3, deltas 0, 10, 0; codes 1,1,1 (bits 0-5 = 0b010101), values
  // 2, 3, 4 from bit 6: 2 at bits 6-9, 3 at 10-13, 4 at 14-17.
  unsigned char* b1 = reinterpret_cast<unsigned char*>(blocks.data()) + kStemBlockSize;
  const unsigned char head[] = {3, 0, 3, 0, 0, 10, 0};
  std::copy(head, head + 7, b1);
  PutU32(b1 + 7, 0b010101u | 2u << 6 | 3u << 10 | 4u << 14);

  StemBlockIndex idx;
  ASSERT_TRUE(idx.Load(index));
  EXPECT_EQ(idx.BlockOf(499), 0u);
  EXPECT_EQ(idx.BlockOf(500), 1u);
  int32_t firstKey = 0;
  std::vector<uint16_t> paradigms;
  const auto* data = reinterpret_cast<const uint8_t*>(blocks.data());
  ASSERT_TRUE(FindInStemBlock(data, idx.Separator(0), idx.Base(0), 100, &firstKey, &paradigms));
  EXPECT_EQ(firstKey, 0);
  EXPECT_EQ(paradigms, std::vector<uint16_t>{1});
  ASSERT_TRUE(FindInStemBlock(data + kStemBlockSize, idx.Separator(1), idx.Base(1), 500, &firstKey, &paradigms));
  EXPECT_EQ(firstKey, 7);
  EXPECT_EQ(paradigms, std::vector<uint16_t>{2});
  ASSERT_TRUE(FindInStemBlock(data + kStemBlockSize, idx.Separator(1), idx.Base(1), 510, &firstKey, &paradigms));
  EXPECT_EQ(firstKey, 8);
  EXPECT_EQ(paradigms, (std::vector<uint16_t>{3, 4}));

  // The writer lays the same entries out the same way (separator = first hash).
  Dictionary d;
  Build({{100, 1}, {500, 2}, {510, 3}, {510, 4}}, &d);
  EXPECT_EQ(d.image.blockCount, 2u);  // they all fit block 0; block 1 is empty
  ASSERT_TRUE(d.Find(510, &firstKey, &paradigms));
  EXPECT_EQ(firstKey, 2);
  EXPECT_EQ(paradigms, (std::vector<uint16_t>{3, 4}));
}

TEST(StemDictionaryFormat, WidthCodeZeroGivesParadigmZeroWithoutConsumingBits) {
  // One block: N=3, deltas 5, 0, 0 (one hash, three paradigms); codes 0, 3, 1:
  // paradigm 0 takes no bits, then 12 bits of 0xABC, then 4 bits of 9.
  std::string block(kStemBlockSize, '\0');
  auto* b = reinterpret_cast<unsigned char*>(block.data());
  const unsigned char head[] = {3, 0, 3, 0, 5, 0, 0};
  std::copy(head, head + 7, b);
  const uint64_t field = 0u | 3u << 2 | 1u << 4 | uint64_t{0xABC} << 6 | uint64_t{9} << 18;
  for (int k = 0; k < 4; ++k) b[7 + k] = static_cast<unsigned char>(field >> (8 * k));
  int32_t firstKey = -1;
  std::vector<uint16_t> paradigms;
  ASSERT_TRUE(FindInStemBlock(b, 0, 40, 5, &firstKey, &paradigms));
  EXPECT_EQ(firstKey, 40);
  EXPECT_EQ(paradigms, (std::vector<uint16_t>{0, 0xABC, 9}));

  Dictionary d;
  Build({{5, 0}, {5, 0xABC}, {5, 9}}, &d);
  EXPECT_EQ(d.image.blocks.substr(0, 11), block.substr(0, 11));
}

TEST(StemDictionaryFormat, LimitsAreErrors) {
  StemDictionaryImage image;
  std::string error;
  EXPECT_FALSE(EncodeStemDictionary({{9, 1}, {8, 1}}, &image, &error));
  EXPECT_NE(error.find("sorted"), std::string::npos);
  EXPECT_FALSE(EncodeStemDictionary({{kStemHashModulus, 1}}, &image, &error));
  EXPECT_FALSE(EncodeStemDictionary({{1, 4096}}, &image, &error));
  // One hash with more paradigms than one block holds.
  std::vector<StemEntry> crowded(300, StemEntry{77, 4095});
  EXPECT_FALSE(EncodeStemDictionary(crowded, &image, &error));
  EXPECT_NE(error.find("do not fit one block"), std::string::npos);
  // 200000 entries fit the key space, 200001 do not.
  std::vector<StemEntry> many;
  for (uint32_t i = 0; i < 200000; ++i) many.push_back({i * 1999, static_cast<uint16_t>(i % 4096)});
  ASSERT_TRUE(EncodeStemDictionary(many, &image, &error)) << error;
  EXPECT_EQ(image.keys.back(), 199999);
  many.push_back({kStemHashModulus - 1, 1});
  EXPECT_FALSE(EncodeStemDictionary(many, &image, &error));
}

TEST(StemDictionaryFormat, EmptyDictionaryStillHasAnIndexAndFindsNothing) {
  Dictionary d;
  Build({}, &d);
  EXPECT_FALSE(d.image.index.empty());
  int32_t firstKey = 0;
  std::vector<uint16_t> paradigms;
  EXPECT_FALSE(d.Find(1, &firstKey, &paradigms));
  EXPECT_FALSE(d.Find(kStemHashModulus - 1, &firstKey, &paradigms));
}

TEST(StemDictionaryFormat, IndexRejectsCutOrDisorderedValues) {
  Dictionary d;
  std::vector<StemEntry> entries;
  for (uint32_t i = 0; i < 2000; ++i) entries.push_back({i * 1000, 1});
  Build(entries, &d);
  ASSERT_GE(d.image.index.size(), 16u);
  StemBlockIndex index;
  EXPECT_FALSE(index.Load(d.image.index.substr(0, d.image.index.size() - 4)));
  EXPECT_FALSE(index.Load(""));
  std::string swapped = d.image.index;
  std::swap_ranges(swapped.begin(), swapped.begin() + 4, swapped.begin() + 4);
  EXPECT_FALSE(index.Load(swapped));
}

}  // namespace
}  // namespace zelmar
