// Round trips of the word index files: word.d1, word.d3, word.d4, nfnd.d2.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <random>

#include "engine/search/entry_keys.h"
#include "engine/base/atomic_file.h"
#include "engine/base/coding.h"
#include "engine/base/file_bytes.h"
#include "engine/base/processor.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"
#include "tests/support/cp866.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::TempDir;

std::string Write(const TempDir& dir, const char* name, const std::string& bytes) {
  const Status written = ReplaceFile(dir.File(name), bytes);
  EXPECT_TRUE(written.ok()) << written.message();
  return dir.File(name);
}

TEST(WordEntryFile, RoundTripFindsEachKeyAndNothingBetweenOrOutside) {
  std::vector<WordEntry> entries;
  for (int32_t k = 0; k < 1000; ++k) entries.push_back({k * 3 + 10, k * 4, 0, 4});
  std::reverse(entries.begin(), entries.end());  // the writer sorts
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeWordEntries(entries, &bytes, &error)) << error;
  TempDir dir;
  WordEntryFile file;
  ASSERT_TRUE(file.Open(Write(dir, "word.d1", bytes).c_str()));
  EXPECT_EQ(file.record_count(), 1000);
  EXPECT_EQ(file.list_end(), 4000);
  for (int32_t k = 0; k < 1000; ++k) {
    WordEntry e;
    ASSERT_TRUE(file.Find(k * 3 + 10, &e));
    EXPECT_EQ(e.listOffset, k * 4);
    EXPECT_FALSE(file.Find(k * 3 + 11, &e));
  }
  WordEntry e;
  EXPECT_FALSE(file.Find(9, &e));
  EXPECT_FALSE(file.Find(3 * 999 + 11, &e));
  EXPECT_FALSE(file.Find(INT32_MIN, &e));
  EXPECT_EQ(file.LowerBound(3 * 600 + 11), 601);  // past a block's first key
  EXPECT_EQ(file.LowerBound(INT32_MAX), 1000);
}

TEST(WordEntryFile, GapsBelowTheLimitAndABlockChangedSinceTheOpen) {
  std::string bytes;
  std::string error;
  std::vector<WordEntry> entries;
  for (int32_t k = 0; k < 600; ++k) entries.push_back({k * 2 + 1, k, 0, 1});
  ASSERT_TRUE(EncodeWordEntries(entries, &bytes, &error)) << error;
  TempDir dir;
  const std::string path = Write(dir, "word.d1", bytes);
  WordEntryFile file;
  file.SetGapLimit(6);
  ASSERT_TRUE(file.Open(path.c_str()));
  const std::vector<std::pair<int32_t, int32_t>> gaps = {{0, 1}, {2, 3}, {4, 5}};
  EXPECT_EQ(file.gaps(), gaps);
  // Keys of the second block rewritten in place after the open: that block is not
  // searched as if it were what the open checked; the first still is.
  std::string changed = bytes;
  std::swap_ranges(changed.begin() + 300 * kWordEntrySize, changed.begin() + 301 * kWordEntrySize,
                   changed.begin() + 301 * kWordEntrySize);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), f), changed.size());
  std::fclose(f);
  WordEntry e;
  EXPECT_TRUE(file.Find(1, &e));
  EXPECT_FALSE(file.Find(601, &e));
  EXPECT_FALSE(file.Read(300, &e));
}

TEST(WordEntryFile, BadRecordsAreRefused) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(EncodeWordEntries({{1, 0, 0, 1}, {1, 1, 0, 1}}, &bytes, &error));
  EXPECT_FALSE(EncodeWordEntries({{-1, 0, 0, 1}}, &bytes, &error));
  EXPECT_FALSE(EncodeWordEntries({{1, 0, 0, 0}}, &bytes, &error));
  ASSERT_TRUE(EncodeWordEntries({{1, 0, 0, 1}, {2, 1, 0, 1}}, &bytes, &error));
  TempDir dir;
  WordEntryFile file;
  EXPECT_FALSE(file.Open(Write(dir, "cut", bytes.substr(0, 31)).c_str()));
  std::string swapped = bytes.substr(16) + bytes.substr(0, 16);
  EXPECT_FALSE(file.Open(Write(dir, "swapped", swapped).c_str()));
  EXPECT_EQ(errno, 0);  // the contents, not the system, failed
  EXPECT_FALSE(file.Open(dir.File("missing").c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(file.Open(Write(dir, "empty", "").c_str()));
  EXPECT_EQ(file.record_count(), 0);
}

TEST(WordEntryFile, EveryRecordOfALongFileIsCheckedAndTheBoundsMatchASearch) {
  // Keys with gaps below 50 and runs beyond, over several pieces of the read.
  std::vector<WordEntry> entries;
  for (int32_t k = 0; k < 9000; ++k) entries.push_back({k < 40 ? k * 3 : 80 + k, k, 0, 1});
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeWordEntries(entries, &bytes, &error)) << error;
  TempDir dir;
  WordEntryFile file;
  file.SetGapLimit(50);
  file.SetKeyBounds({INT32_MIN, 50, 1000, 8000, 9079, 9080, INT32_MAX});
  ASSERT_TRUE(file.Open(Write(dir, "word.d1", bytes).c_str()));
  EXPECT_EQ(file.list_end(), 9000);
  EXPECT_EQ(file.list_bytes(), 9000);
  std::vector<std::pair<int32_t, int32_t>> gaps;
  for (int32_t k = 1; k * 3 < 50; ++k) gaps.emplace_back(k * 3 - 2, k * 3);  // keys below the limit only
  EXPECT_EQ(file.gaps(), gaps);
  // From what the open saw, and by searching the blocks (5 and 7 are no bounds).
  const std::pair<int32_t, int32_t> ranges[] = {{INT32_MIN, 50}, {50, 1000}, {1000, 8000}, {8000, 9079},
                                                {9079, 9080},    {9080, INT32_MAX}, {5, 7}, {INT32_MIN, INT32_MAX}};
  for (const auto& [from, to] : ranges) {
    const WordEntryFile::KeyRange range = file.RecordsBetween(from, to);
    EXPECT_EQ(range.first, file.LowerBound(from)) << from;
    EXPECT_EQ(range.end, std::max(range.first, file.LowerBound(to))) << from;
    WordEntry e;
    if (range.end > range.first) {
      ASSERT_TRUE(file.Read(range.first, &e));
      EXPECT_EQ(range.firstKey, e.key) << from;
      ASSERT_TRUE(file.Read(range.end - 1, &e));
      EXPECT_EQ(range.lastKey, e.key) << from;
    }
  }
  // One bad record anywhere is found: a key out of order, a negative offset, an
  // empty list.
  for (const int32_t at : {1, 7, 4100, 8999}) {
    for (int what = 0; what < 3; ++what) {
      std::vector<WordEntry> bad = entries;
      if (what == 0) std::swap(bad[static_cast<size_t>(at) - 1].key, bad[static_cast<size_t>(at)].key);
      if (what == 1) bad[static_cast<size_t>(at)].listOffset = -1;
      if (what == 2) bad[static_cast<size_t>(at)].listLength = 0;
      std::string raw(bad.size() * kWordEntrySize, '\0');
      for (size_t i = 0; i < bad.size(); ++i) EncodeWordEntry(bad[i], reinterpret_cast<uint8_t*>(raw.data()) + i * kWordEntrySize);
      WordEntryFile damaged;
      EXPECT_FALSE(damaged.Open(Write(dir, "bad.d1", raw).c_str())) << at << " " << what;
      EXPECT_EQ(errno, 0);
    }
  }
}

// Every loop an open may check records with sees the same: the gaps, the list
// end and sum, the bounds, and a bad record anywhere in a group or a piece.
TEST(WordEntryFile, EachScanOfTheOpenFindsTheSame) {
  std::mt19937 random(7);
  std::vector<WordEntry> entries;
  int32_t key = -5;
  for (int32_t k = 0; k < 10000; ++k) {
    // Runs of keys in a row broken by gaps, often below the limit, a few beyond.
    key += random() % 5 == 0 ? 1 + static_cast<int32_t>(random() % 7) : 1;
    entries.push_back({key, static_cast<int32_t>(random() % 100000), 0, 1 + static_cast<int32_t>(random() % 300)});
  }
  std::string bytes;
  std::string error;
  entries[0].key = 0;
  ASSERT_TRUE(EncodeWordEntries(entries, &bytes, &error)) << error;
  TempDir dir;
  const std::string path = Write(dir, "word.d1", bytes);
  const int32_t gapLimit = entries[6000].key;
  const std::vector<int32_t> bounds = {INT32_MIN, 3, entries[2047].key, entries[4096].key + 1, entries[8191].key,
                                       gapLimit,  INT32_MAX};
  struct Seen {
    int64_t listEnd, listBytes;
    std::vector<std::pair<int32_t, int32_t>> gaps;
    std::vector<int32_t> ranges;
  };
  const auto open = [&](WordEntryScan scan, const std::string& file, Seen* seen) {
    EXPECT_TRUE(ChooseWordEntryScan(scan) || scan == WordEntryScan::kAvx2);
    WordEntryFile f;
    f.SetGapLimit(gapLimit);
    f.SetKeyBounds(bounds);
    const bool opened = f.Open(file.c_str());
    ChooseWordEntryScan(WordEntryScan::kBest);
    if (!opened || seen == nullptr) return opened;
    *seen = {f.list_end(), f.list_bytes(), f.gaps(), {}};
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
      const WordEntryFile::KeyRange r = f.RecordsBetween(bounds[b], bounds[b + 1]);
      seen->ranges.insert(seen->ranges.end(), {r.first, r.end, r.firstKey, r.lastKey});
    }
    return true;
  };
  Seen scalar;
  ASSERT_TRUE(open(WordEntryScan::kScalar, path, &scalar));
  int64_t sum = 0;
  int64_t end = 0;
  for (const WordEntry& e : entries) sum += e.listLength, end = std::max<int64_t>(end, e.listOffset + e.listLength);
  EXPECT_EQ(scalar.listBytes, sum);
  EXPECT_EQ(scalar.listEnd, end);
  std::vector<std::pair<int32_t, int32_t>> gaps;
  for (size_t i = 1; i < entries.size() && entries[i].key < gapLimit; ++i) {
    if (entries[i].key > entries[i - 1].key + 1) gaps.emplace_back(entries[i - 1].key + 1, entries[i].key);
  }
  EXPECT_EQ(scalar.gaps, gaps);
  for (const WordEntryScan scan : {WordEntryScan::kSse2, WordEntryScan::kAvx2, WordEntryScan::kBest}) {
    Seen seen;
    ASSERT_TRUE(open(scan, path, &seen));
    EXPECT_EQ(seen.listEnd, scalar.listEnd);
    EXPECT_EQ(seen.listBytes, scalar.listBytes);
    EXPECT_EQ(seen.gaps, scalar.gaps);
    EXPECT_EQ(seen.ranges, scalar.ranges);
  }
  // Lists that end past 2^22, long enough that the lengths of a lane pass 32 bits:
  // each scan still sums them exactly.
  std::vector<WordEntry> far = entries;
  for (WordEntry& e : far) {
    e.listOffset = static_cast<int32_t>(random() % (1 << 30));
    e.listLength = 1 + static_cast<int32_t>(random() % (1 << 24));
  }
  ASSERT_TRUE(EncodeWordEntries(far, &bytes, &error)) << error;
  const std::string farPath = Write(dir, "far.d1", bytes);
  int64_t farSum = 0;
  int64_t farEnd = 0;
  for (const WordEntry& e : far) farSum += e.listLength, farEnd = std::max<int64_t>(farEnd, e.listOffset + e.listLength);
  for (const WordEntryScan scan :
       {WordEntryScan::kScalar, WordEntryScan::kSse2, WordEntryScan::kAvx2, WordEntryScan::kBest}) {
    Seen seen;
    ASSERT_TRUE(open(scan, farPath, &seen));
    EXPECT_EQ(seen.listBytes, farSum) << static_cast<int>(scan);
    EXPECT_EQ(seen.listEnd, farEnd) << static_cast<int>(scan);
  }
  // Each lane of a group, at the start and end of a piece, and past the last group.
  for (const int32_t at : {1, 2, 3, 4, 5, 6, 7, 8, 9, 2047, 2048, 2049, 4095, 4096, 4097, 6001, 9996, 9999}) {
    for (int what = 0; what < 4; ++what) {
      std::vector<WordEntry> bad = entries;
      const auto i = static_cast<size_t>(at);
      if (what == 0) std::swap(bad[i - 1].key, bad[i].key);
      if (what == 1) bad[i].listOffset = -1;
      if (what == 2) bad[i].listLength = 0;
      if (what == 3) bad[i].key = bad[i - 1].key;
      std::string raw(bad.size() * kWordEntrySize, '\0');
      for (size_t j = 0; j < bad.size(); ++j) {
        EncodeWordEntry(bad[j], reinterpret_cast<uint8_t*>(raw.data()) + j * kWordEntrySize);
      }
      const std::string badPath = Write(dir, "bad.d1", raw);
      for (const WordEntryScan scan :
           {WordEntryScan::kScalar, WordEntryScan::kSse2, WordEntryScan::kAvx2, WordEntryScan::kBest}) {
        EXPECT_FALSE(open(scan, badPath, nullptr)) << at << " " << what << " " << static_cast<int>(scan);
      }
    }
  }
}

TEST(OccurrenceFile, PlacedListsReadBackAndAListPastTheEndIsNotRead) {
  OccurrenceFileBuilder builder;
  std::vector<std::vector<uint32_t>> lists = {{65, 66, 200}, {64 * 40000 + 3}, {70, 70 + 0x4000, 70 + 0x4000 + 0x200000}};
  std::vector<WordEntry> entries;
  for (size_t i = 0; i < lists.size(); ++i) {
    std::string list;
    ASSERT_TRUE(EncodeOccurrenceList(lists[i], &list));
    WordEntry e{static_cast<int32_t>(i), 0, 0, 0};
    std::string error;
    ASSERT_TRUE(builder.Place(list, &e, &error)) << error;
    entries.push_back(e);
  }
  TempDir dir;
  const std::string path = Write(dir, "word.d3", builder.bytes());
  OccurrenceFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  EXPECT_EQ(file.length(), entries.back().listOffset + entries.back().listLength);
  for (size_t i = 0; i < lists.size(); ++i) {
    std::string list;
    ASSERT_TRUE(file.Read(entries[i], &list));
    std::vector<uint32_t> positions;
    ASSERT_TRUE(DecodeOccurrenceList(list, &positions));
    EXPECT_EQ(positions, lists[i]);
  }
  std::string list;
  EXPECT_FALSE(file.Read(WordEntry{7, entries.back().listOffset, 0, entries.back().listLength + 1}, &list));

  WordEntry e{9, 0, 0, 0};
  std::string error;
  const size_t before = builder.bytes().size();
  EXPECT_FALSE(builder.Place("", &e, &error));
  EXPECT_FALSE(builder.Place(std::string("\x05\x00", 2), &e, &error));  // a zero step
  EXPECT_FALSE(builder.Place(std::string("\x85", 1), &e, &error));      // cut inside a number
  EXPECT_EQ(builder.bytes().size(), before);
  list.clear();
  EXPECT_FALSE(EncodeOccurrenceList({5, 5}, &list));
  EXPECT_FALSE(EncodeOccurrenceList({}, &list));
}

TEST(OccurrenceFile, ASoundListIsOneItsWriterCouldHaveMade) {
  // Random bytes, mostly one- and two-byte numbers with now and then a zero, a
  // word 0 or a number cut short: sound exactly when the list decodes, ascends
  // and names no word 0.
  std::mt19937 rng(64);
  for (int round = 0; round < 20000; ++round) {
    std::string list;
    for (int i = static_cast<int>(rng() % 30); i > 0; --i) {
      const uint32_t b = rng() % 256;
      list += static_cast<char>(round % 5 == 0 ? b : b % 0xC0 | (b % 7 == 0 ? 0 : 1));
    }
    std::vector<uint32_t> positions;
    const bool decodes = DecodeOccurrenceList(list, &positions);
    const bool expected =
        decodes && std::none_of(positions.begin(), positions.end(), [](uint32_t p) { return p % 64 == 0; });
    ASSERT_EQ(IsSoundOccurrenceList(reinterpret_cast<const uint8_t*>(list.data()), list.size()), expected)
        << "round " << round;
  }
}

TEST(RelatedKeysFile, FiveEqualKeysComeFoundOneFirstThenBackwardsThenForwards) {
  // Seven records; the binary search hits index 3 first.
  std::vector<RelatedKey> records = {{1, 100}, {5, 10}, {5, 20}, {5, 30}, {5, 40}, {5, 50}, {9, 900}};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeRelatedKeys(records, &bytes, &error)) << error;
  TempDir dir;
  RelatedKeysFile file;
  ASSERT_TRUE(file.Open(Write(dir, "word.d4", bytes).c_str()));
  std::vector<int32_t> values;
  EXPECT_EQ(file.Find(5, &values), 5);
  EXPECT_EQ(values, (std::vector<int32_t>{30, 20, 10, 40, 50}));
  values.clear();
  EXPECT_EQ(file.Find(9, &values), 1);
  EXPECT_EQ(values, std::vector<int32_t>{900});
  for (int32_t absent : {0, 4, 6, 10}) EXPECT_EQ(file.Find(absent, &values), 0);

  EXPECT_FALSE(file.Open(Write(dir, "cut", bytes.substr(0, bytes.size() - 1)).c_str()));
  const size_t last = bytes.size() - kRelatedKeyRecordSize;
  const std::string unsorted = bytes.substr(last) + bytes.substr(0, last);
  EXPECT_FALSE(file.Open(Write(dir, "unsorted", unsorted).c_str()));
  EXPECT_EQ(errno, 0);
  EXPECT_FALSE(EncodeRelatedKeys({{3, 3}}, &bytes, &error));
  EXPECT_FALSE(EncodeRelatedKeys({{3, 4}, {2, 1}, {3, 4}}, &bytes, &error));
}

// Each record of a longer file is checked, four at a time by the processor's wide
// loop and one at a time by the baseline's: a key below the one before it or a
// key related to itself anywhere refuses the file, and a negative key or value
// makes the largest key the most there is.
TEST(RelatedKeysFile, EveryRecordIsCheckedByEachLoop) {
  std::vector<RelatedKey> records;
  for (int32_t i = 0; i < 23; ++i) records.push_back({3 * i + 1, 100 - i});
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeRelatedKeys(records, &bytes, &error)) << error;
  TempDir dir;
  const auto open = [&](const std::string& file, int32_t* largest) {
    RelatedKeysFile f;
    const bool opened = f.Open(Write(dir, "word.d4", file).c_str());
    *largest = f.largest_key();
    return opened;
  };
  for (const bool baseline : {false, true}) {
    SetBaselineLoops(baseline);
    int32_t largest = 0;
    ASSERT_TRUE(open(bytes, &largest));
    EXPECT_EQ(largest, 100);
    for (size_t i = 0; i < records.size(); ++i) {
      std::string below = bytes;
      PutI32(reinterpret_cast<uint8_t*>(below.data()) + i * kRelatedKeyRecordSize, i == 0 ? 5 : 3 * static_cast<int32_t>(i) - 3);
      std::string self = bytes;
      PutI32(reinterpret_cast<uint8_t*>(self.data()) + i * kRelatedKeyRecordSize + 4, 3 * static_cast<int32_t>(i) + 1);
      EXPECT_FALSE(open(below, &largest)) << i;
      EXPECT_FALSE(open(self, &largest)) << i;
      std::string negative = bytes;
      PutI32(reinterpret_cast<uint8_t*>(negative.data()) + i * kRelatedKeyRecordSize + 4, -7);
      ASSERT_TRUE(open(negative, &largest)) << i;
      EXPECT_EQ(largest, INT32_MAX) << i;
      std::string large = bytes;
      PutI32(reinterpret_cast<uint8_t*>(large.data()) + i * kRelatedKeyRecordSize + 4, 1000 + static_cast<int32_t>(i));
      ASSERT_TRUE(open(large, &largest)) << i;
      EXPECT_EQ(largest, 1000 + static_cast<int32_t>(i)) << i;
    }
  }
  SetBaselineLoops(false);
}

TEST(UnanalysedStems, KeysAreLineNumbersAndALongerKeyDoesNotMatchItsStem) {
  std::vector<std::string> stems = {Cp866("авв"), Cp866("авраам"), Cp866("ис"), Cp866("исаак")};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeUnanalysedStems(stems, &bytes, &error)) << error;
  UnanalysedStems table;
  ASSERT_TRUE(table.Load(bytes));
  const std::string word = Cp866("исааков");
  EXPECT_EQ(table.Find(word.c_str(), 5), 3);   // "исаак"
  EXPECT_EQ(table.Find(word.c_str(), 2), 2);   // "ис"
  EXPECT_EQ(table.Find(word.c_str(), 6), -1);  // "исаако": longer than the stem
  EXPECT_EQ(table.Find(word.c_str(), 4), -1);  // "исаа": shorter than "исаак"
  const std::string first = Cp866("авв");
  EXPECT_EQ(table.Find(first.c_str(), 3), 0);
  EXPECT_EQ(table.Find(first.c_str(), 0), -1);

  EXPECT_FALSE(table.Load(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(table.Load("b\r\na\r\n"));
  EXPECT_TRUE(table.Load(""));
  EXPECT_EQ(table.count(), 0);
  EXPECT_FALSE(EncodeUnanalysedStems({"b", "a"}, &bytes, &error));
  EXPECT_FALSE(EncodeUnanalysedStems({""}, &bytes, &error));
}

// Lines compare by their unsigned bytes, a line before the lines it begins:
// pairs that differ early, late, past eight bytes or by their length, each first
// in a file, where eight bytes of both are compared at once, and last, where
// the text ends too soon for that.
TEST(UnanalysedStems, LinesAreOrderedByTheirBytesWhereverTheyLie) {
  const std::string pairs[][2] = {
      {"abc", "abd"},           {"abc", "abc"},           {"ab", "abc"},          {"a", "b"},
      {"abcdefgh", "abcdefgi"}, {"abcdefg", "abcdefgh"},  {"abcdefgh", "abcdefgh"}, {"abcdefghij", "abcdefghik"},
      {"abcdefghi", "abcdefghij"}, {"a\x7f", "a\x80"},  {"\xa0\xa1", "\xa0\xe0"}, {"abcdefg\x7f", "abcdefg\xa0"},
  };
  const std::string after = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\r\n\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\r\n";
  UnanalysedStems table;
  for (const auto& pair : pairs) {
    for (const bool swapped : {false, true}) {
      const std::string& a = swapped ? pair[1] : pair[0];
      const std::string& b = swapped ? pair[0] : pair[1];
      const bool ascends = a < b;  // std::string compares unsigned bytes
      const std::string lines = a + "\r\n" + b + "\r\n";
      EXPECT_EQ(table.Load(lines + after), ascends) << a << " " << b << " first";
      EXPECT_EQ(table.Load("\x01\r\n" + lines), ascends) << a << " " << b << " last";
      if (ascends) {
        EXPECT_EQ(table.Line(2), b);
      }
    }
  }
}

// A line without its CR, an empty line, a NUL or a last line without its LF is
// refused wherever it lies: in the file's last bytes, read one by one, or in
// the chunks read sixteen bytes at a time, at each place within a chunk.
TEST(UnanalysedStems, ADamagedLineIsRefusedWhereverItLies) {
  const std::string damaged[] = {"b\nc\r\n", "b\r\n\r\nc\r\n", "\r\nc\r\n", "\nc\r\n", std::string("b\0\r\nc\r\n", 7), "b\r\nc", "b\r\nc\r"};
  UnanalysedStems table;
  for (size_t before = 0; before < 40; ++before) {
    std::string lines;
    for (size_t n = 0; n < before; ++n) lines += std::string("a") + static_cast<char>('a' + n / 26) + static_cast<char>('a' + n % 26) + "\r\n";
    ASSERT_TRUE(table.Load(lines + "b\r\nc\r\n")) << before;
    for (const std::string& d : damaged) EXPECT_FALSE(table.Load(lines + d)) << before << " " << d;
    EXPECT_FALSE(table.Load("\r\n" + lines + "b\r\nc\r\n")) << before;  // an empty first line
  }
}

TEST(UnanalysedStems, AFileOverSixtyFourKilobytesKeepsEveryLine) {
  std::vector<std::string> stems;
  for (int i = 0; i < 20000; ++i) {
    std::string s = Cp866("стем");
    for (int d = 10000; d > 0; d /= 10) s += static_cast<char>(0xA0 + (i / d) % 10);
    stems.push_back(s);
  }
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeUnanalysedStems(stems, &bytes, &error)) << error;
  ASSERT_GT(bytes.size(), 65536u * 2);
  UnanalysedStems table;
  ASSERT_TRUE(table.Load(bytes));
  ASSERT_EQ(table.count(), 20000);
  for (int i = 0; i < 20000; i += 997) {
    EXPECT_EQ(table.Find(stems[static_cast<size_t>(i)].c_str(), static_cast<int>(stems[static_cast<size_t>(i)].size())), i);
  }
  EXPECT_EQ(table.Line(19999), stems.back());
}

}  // namespace
}  // namespace zelmar
