#include "engine/search/hits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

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

TEST(HugeCharVector, GrowsInWholeStepsKeepingContentsAndZeroFilling) {
  HugeCharVector v(10, 8);
  EXPECT_EQ(v.Capacity(), 10u);
  v.Data()[9] = 0x5A;
  ASSERT_TRUE(v.Ensure(10));
  EXPECT_EQ(v.Capacity(), 10u);
  ASSERT_TRUE(v.Ensure(27));  // 10 + 8 * ceil(17 / 8)
  EXPECT_EQ(v.Capacity(), 34u);
  EXPECT_EQ(v.Data()[9], 0x5A);
  for (uint32_t i = 10; i < 34; ++i) ASSERT_EQ(v.Data()[i], 0) << i;

  HugeCharVector fixed(16, 0);
  EXPECT_TRUE(fixed.Ensure(16));
  EXPECT_FALSE(fixed.Ensure(17));
  EXPECT_EQ(fixed.Capacity(), 16u);

  HugeCharVector none(0, 4);  // no block yet: the first growth allocates it
  ASSERT_TRUE(none.Ensure(5));
  EXPECT_EQ(none.Capacity(), 8u);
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

  Hits growing(1, 4096);  // as a found list starts
  for (uint32_t p = 1; p <= 5000; ++p) ASSERT_TRUE(Append(growing, p * 200));
  EXPECT_FALSE(growing.Failed());
  EXPECT_EQ(growing.Capacity() % 4096, 1u);
  EXPECT_EQ(Positions(growing).size(), 5000u);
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
