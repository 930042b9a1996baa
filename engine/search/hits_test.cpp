#include "engine/search/hits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/search/occurrence_file.h"

namespace zelmar {
namespace {

std::vector<uint32_t> Positions(const Hits& list) {
  std::vector<uint32_t> out;
  for (HitsCursor c(list); c.Valid(); c.Next()) out.push_back(c.Position());
  return out;
}

std::vector<uint8_t> Bytes(const HugeCharVector& v) {
  return std::vector<uint8_t>(v.Data(), v.Data() + v.Length());
}

TEST(HugeCharVector, GrowthKeepsTheContentsAndZeroFillsTheRest) {
  HugeCharVector v(10, 8);
  for (uint32_t i = 0; i < 10; ++i) v.Data()[i] = static_cast<uint8_t>(0x50 + i);
  ASSERT_TRUE(v.Ensure(10));
  EXPECT_EQ(v.Capacity(), 10u);  // room enough: nothing moves
  for (uint32_t need : {11u, 27u, 1000u}) {
    ASSERT_TRUE(v.Ensure(need)) << need;
    ASSERT_GE(v.Capacity(), need);
    for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(v.Data()[i], 0x50 + i) << need;
    for (uint32_t i = 10; i < v.Capacity(); ++i) ASSERT_EQ(v.Data()[i], 0) << need << " " << i;
  }

  // A buffer that cannot grow refuses and stays as it was.
  HugeCharVector fixed(16, 0);
  fixed.Data()[15] = 0x5A;
  EXPECT_TRUE(fixed.Ensure(16));
  EXPECT_FALSE(fixed.Ensure(17));
  EXPECT_EQ(fixed.Capacity(), 16u);
  EXPECT_EQ(fixed.Data()[15], 0x5A);

  HugeCharVector none(0, 4);  // no block yet: the first growth allocates it
  ASSERT_TRUE(none.Ensure(5));
  ASSERT_GE(none.Capacity(), 5u);
  for (uint32_t i = 0; i < none.Capacity(); ++i) EXPECT_EQ(none.Data()[i], 0) << i;
}

TEST(HugeCharVector, ReadFromTakesTheRangeOrFailsOnAShortFile) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const uint8_t content[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(std::fwrite(content, 1, sizeof content, f), sizeof content);
  std::fflush(f);

  HugeCharVector v(2, 4);
  ASSERT_TRUE(v.ReadFrom(f, 3, 4));
  EXPECT_EQ(Bytes(v), (std::vector<uint8_t>{4, 5, 6, 7}));
  EXPECT_GE(v.Capacity(), 5u);  // one byte more than was read

  ASSERT_TRUE(v.ReadFrom(f, 0, 0));  // count 0: the whole file
  EXPECT_EQ(Bytes(v), std::vector<uint8_t>(content, content + sizeof content));

  EXPECT_FALSE(v.ReadFrom(f, 6, 4));  // runs past the end
  EXPECT_FALSE(v.ReadFrom(f, -1, 2));
  HugeCharVector small(4, 0);
  EXPECT_FALSE(small.ReadFrom(f, 0, 4));  // needs 5 bytes and cannot grow
  // A count that a damaged index entry gives, far past the end: refused before
  // any room is made for it.
  HugeCharVector huge(2, 4);
  EXPECT_FALSE(huge.ReadFrom(f, 1, INT32_MAX));
  EXPECT_FALSE(huge.ReadFrom(f, INT32_MAX - 1, 2));
  EXPECT_EQ(huge.Capacity(), 2u);
  std::fclose(f);
}

TEST(Hits, CodesDifferencesInTheShortestForm) {
  Hits only300;
  ASSERT_TRUE(Append(only300, 300));
  EXPECT_EQ(Bytes(only300), (std::vector<uint8_t>{0x81, 0x2C}));

  Hits list;
  for (uint32_t p : {1u, 2u, 130u, 130u + 0x4000u, 130u + 0x4000u + 0x200000u}) {
    ASSERT_TRUE(Append(list, p));
  }
  EXPECT_EQ(Bytes(list), (std::vector<uint8_t>{0x01, 0x01, 0x80, 0x80, 0xC0, 0x00, 0x40, 0xE0,
                                               0x20, 0x00, 0x00}));
  EXPECT_EQ(Positions(list),
            (std::vector<uint32_t>{1, 2, 130, 130 + 0x4000, 130 + 0x4000 + 0x200000}));
  EXPECT_EQ(list.Last(), 130u + 0x4000u + 0x200000u);

  // Only ascending positions go in; the list is unchanged by the others.
  EXPECT_FALSE(Append(list, 2));
  EXPECT_FALSE(Append(list, list.Last()));
  EXPECT_FALSE(Append(list, kPackedNumberMax + 1));
  EXPECT_EQ(list.Length(), 11u);
  EXPECT_FALSE(list.Failed());
}

TEST(Hits, AFullBufferThatCannotGrowSetsTheFailedFlag) {
  Hits list(5, 0);
  ASSERT_TRUE(Append(list, 1));
  ASSERT_TRUE(Append(list, 2));  // 4 bytes were free before it
  EXPECT_FALSE(Append(list, 3));  // 3 bytes free: less than the longest number
  EXPECT_TRUE(list.Failed());
  EXPECT_EQ(Positions(list), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(list.Last(), 2u);

  Hits copy(1, 4096);
  copy = list;
  EXPECT_TRUE(copy.Failed());
  EXPECT_EQ(copy.Last(), 2u);
  EXPECT_EQ(Positions(copy), Positions(list));

  list.Clear();
  EXPECT_FALSE(list.Failed());
  EXPECT_EQ(list.Length(), 0u);
  EXPECT_EQ(list.Last(), 0u);

}

// A list that grows many times, with differences of every coded length, so that
// numbers fall across every growth boundary, still decodes to what went in and
// holds the bytes of the same list coded in one piece.
TEST(Hits, AListGrownPastManyBoundsStillDecodes) {
  const uint32_t differences[] = {1, 0x7F, 0x80, 0x3FFF, 0x4000, 0x1FFFFF, 0x200000, 3};
  std::vector<uint32_t> positions;
  uint32_t p = 0;
  for (int i = 0; i < 600; ++i) {
    p += differences[i % 8];
    positions.push_back(p);
  }
  for (uint16_t step : {uint16_t{1}, uint16_t{3}, uint16_t{4096}}) {
    Hits growing(1, step);
    for (uint32_t position : positions) ASSERT_TRUE(Append(growing, position)) << step;
    EXPECT_FALSE(growing.Failed());
    EXPECT_EQ(Positions(growing), positions) << step;
    std::vector<uint32_t> read;
    for (PositionReader r(growing); r.Valid(); r.Advance()) read.push_back(r.Position());
    EXPECT_EQ(read, positions) << step;
    std::string whole;
    ASSERT_TRUE(EncodeOccurrenceList(positions, &whole));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(growing.Data()), growing.Length()), whole) << step;
  }
}

TEST(HitsCursor, StopsAtATruncatedNumber) {
  Hits list;
  ASSERT_TRUE(Append(list, 5));
  ASSERT_TRUE(Append(list, 5 + 300));  // 0x81 0x2C
  // A copy of the bytes without the last one, as a damaged file would give.
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(std::fwrite(list.Data(), 1, list.Length() - 1, f), list.Length() - 1);
  Hits cut;
  ASSERT_TRUE(cut.ReadFrom(f, 0, static_cast<int32_t>(list.Length() - 1)));
  std::fclose(f);

  HitsCursor c(cut);
  ASSERT_TRUE(c.Valid());
  EXPECT_EQ(c.Position(), 5u);
  EXPECT_FALSE(c.HasNext());
  c.Next();
  EXPECT_FALSE(c.Valid());

  HitsCursor whole(list);
  EXPECT_TRUE(whole.HasNext());
  whole.Next();
  EXPECT_EQ(whole.Position(), 305u);
  EXPECT_FALSE(whole.HasNext());
}

}  // namespace
}  // namespace zelmar
