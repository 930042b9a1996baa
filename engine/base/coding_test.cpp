#include "engine/base/coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelmar {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Coding, FixedWidthsAreLittleEndianAtAnyOffset) {
  // Written one after another, so that every value but the first lies unaligned.
  std::string out;
  AppendU16(&out, 0x1234);
  AppendU32(&out, 0x89ABCDEF);
  AppendU64(&out, 0x0102030405060708u);
  AppendU16(&out, 0xFFFF);
  const std::string expected = Bytes({0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
                                      0x02, 0x01, 0xFF, 0xFF});
  ASSERT_EQ(out, expected);

  EXPECT_EQ(GetU16(out.data()), 0x1234);
  EXPECT_EQ(GetU32(out.data() + 2), 0x89ABCDEFu);
  EXPECT_EQ(GetU64(out.data() + 6), 0x0102030405060708u);
  EXPECT_EQ(GetU16(out.data() + 14), 0xFFFF);

  // Put writes the same bytes in place and nothing beside them.
  std::string placed(expected.size() + 2, '\x5A');
  PutU16(placed.data() + 1, 0x1234);
  PutU32(placed.data() + 3, 0x89ABCDEF);
  PutU64(placed.data() + 7, 0x0102030405060708u);
  PutU16(placed.data() + 15, 0xFFFF);
  EXPECT_EQ(placed, "\x5A" + expected + "\x5A");
}

TEST(Coding, ReadRefusesWhatPassesTheEnd) {
  const std::string bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    size_t at;
    bool u16, u32, u64;
  };
  const Case cases[] = {
      {0, true, true, true},
      {1, true, true, true},   // the last 8 bytes
      {2, true, true, false},  // 7 left
      {5, true, true, false},  // exactly 4 left
      {6, true, false, false},
      {7, true, false, false},  // exactly 2 left
      {8, false, false, false},
      {9, false, false, false},  // at the end
      {10, false, false, false},
      {SIZE_MAX, false, false, false},  // at + size would wrap
  };
  for (const Case& c : cases) {
    uint16_t v16 = 0xAAAA;
    uint32_t v32 = 0xAAAAAAAA;
    uint64_t v64 = 0xAAAAAAAAAAAAAAAAu;
    EXPECT_EQ(ReadU16(bytes, c.at, &v16), c.u16) << c.at;
    EXPECT_EQ(ReadU32(bytes, c.at, &v32), c.u32) << c.at;
    EXPECT_EQ(ReadU64(bytes, c.at, &v64), c.u64) << c.at;
    // A refused read leaves the value alone; one that fits agrees with Get.
    EXPECT_EQ(v16, c.u16 ? GetU16(bytes.data() + c.at) : 0xAAAA) << c.at;
    EXPECT_EQ(v32, c.u32 ? GetU32(bytes.data() + c.at) : 0xAAAAAAAAu) << c.at;
    EXPECT_EQ(v64, c.u64 ? GetU64(bytes.data() + c.at) : 0xAAAAAAAAAAAAAAAAu) << c.at;
  }
}

TEST(Coding, GetLittleEndianReadsOnlyTheBytesAskedFor) {
  const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44, 0x99};
  EXPECT_EQ(GetLittleEndian(bytes, 0), 0u);
  EXPECT_EQ(GetLittleEndian(bytes, 1), 0x11u);
  EXPECT_EQ(GetLittleEndian(bytes, 2), 0x2211u);
  EXPECT_EQ(GetLittleEndian(bytes, 3), 0x332211u);
  EXPECT_EQ(GetLittleEndian(bytes, 4), 0x44332211u);
}

TEST(PackedNumber, ShortestFormAndKnownBytes) {
  struct Case {
    uint32_t value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x80, 0x80}},
      {300, {0x81, 0x2C}},  // the first position 300 of a list
      {0x3FFF, {0xBF, 0xFF}},
      {0x4000, {0xC0, 0x00, 0x40}},
      {0x1FFFFF, {0xDF, 0xFF, 0xFF}},
      {0x200000, {0xE0, 0x20, 0x00, 0x00}},
      {0x12345678, {0xF2, 0x34, 0x78, 0x56}},
      {kPackedNumberMax, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t out[4] = {};
    const int size = WritePackedNumber(c.value, out);
    ASSERT_EQ(size, static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(size, PackedNumberSize(c.value));
    EXPECT_EQ(size, PackedNumberSizeOf(out[0])) << c.value;
    EXPECT_EQ(std::vector<uint8_t>(out, out + size), c.bytes) << c.value;
    std::string appended = "x";
    AppendPackedNumber(&appended, c.value);
    EXPECT_EQ(appended, "x" + std::string(c.bytes.begin(), c.bytes.end())) << c.value;

    uint32_t back = 0;
    EXPECT_EQ(ReadPackedNumber(out, size, &back), size);
    EXPECT_EQ(back, c.value);
    back = 0;
    EXPECT_EQ(DecodePackedNumber(out, &back), size);
    EXPECT_EQ(back, c.value);
    // Every length short of the whole number is a truncated one.
    for (int cut = 0; cut < size; ++cut) EXPECT_EQ(ReadPackedNumber(out, cut, &back), 0) << c.value << " " << cut;
  }
}

TEST(PackedNumber, RoundTripsEveryBoundaryNeighbourhood) {
  for (uint32_t base : {0u, 0x80u, 0x4000u, 0x200000u, kPackedNumberMax - 3}) {
    for (uint32_t v = base >= 3 ? base - 3 : 0; v <= base + 3 && v <= kPackedNumberMax; ++v) {
      uint8_t out[4];
      const int size = WritePackedNumber(v, out);
      uint32_t back = 0;
      ASSERT_EQ(ReadPackedNumber(out, 4, &back), size);
      EXPECT_EQ(back, v);
    }
  }
}

// The list cursors' branch-free decoding of the short forms gives what the
// general decoding gives, for every value those forms hold and whatever byte
// follows a one-byte number.
TEST(PackedNumber, ShortDecodingAgreesWithTheGeneralOne) {
  for (uint32_t v = 0; v < 0x4000; ++v) {
    for (uint8_t next : {uint8_t{0x00}, uint8_t{0xFF}}) {
      uint8_t bytes[4] = {next, next, next, next};
      const int size = WritePackedNumber(v, bytes);
      ASSERT_LT(bytes[0], 0xC0);
      uint32_t fast = 0;
      uint32_t general = 0;
      ASSERT_EQ(DecodeShortPackedNumber(bytes, &fast), static_cast<uint32_t>(size)) << v;
      ASSERT_EQ(ReadPackedNumber(bytes, 4, &general), size) << v;
      ASSERT_EQ(fast, v);
      ASSERT_EQ(general, v);
    }
  }
}

}  // namespace
}  // namespace zelmar
