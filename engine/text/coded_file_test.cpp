#include "engine/text/coded_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/coding.h"
#include "engine/text/coded_file_writer.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::string U16(int v) {
  std::string bytes;
  AppendU16(&bytes, static_cast<std::uint16_t>(v));
  return bytes;
}

// A header from counts, leaf characters and (child0, child1) pairs.
std::string Header(int n, int l, const std::string& leaves, const std::vector<std::pair<int, int>>& inner) {
  std::string bytes = U16(n) + U16(l) + leaves;
  for (const auto& [c0, c1] : inner) bytes += U16(c0) + U16(c1);
  return bytes;
}

// Leaves 0:'\0' 1:'a' 2:'b'; node 3 = (a, b); root 4 = ('\0', node 3).
// Codes, first bit first: '\0' = 0, 'a' = 10, 'b' = 11.
std::string SmallTree() { return Header(5, 3, std::string("\0ab", 3), {{1, 2}, {0, 3}}); }

class CodedFileTest : public ::testing::Test {
 protected:
  CodedFile* Open(const std::string& bytes) {
    WriteBytes(dir_.File("coded"), bytes);
    CodedFile* file = OpenCodedFile(dir_.File("coded").c_str());
    if (file != nullptr) opened_.push_back(file);
    return file;
  }
  void TearDown() override {
    for (CodedFile* f : opened_) CloseCodedFile(f);
  }
  TempDir dir_;
  std::vector<CodedFile*> opened_;
};

TEST_F(CodedFileTest, HeaderValidation) {
  // 1024 nodes: two leaves and 1022 inner nodes that all lead to them.
  std::vector<std::pair<int, int>> inner(1022, {0, 1});
  EXPECT_NE(Open(Header(1024, 2, std::string("\0x", 2), inner)), nullptr);
  inner.push_back({0, 1});
  EXPECT_EQ(Open(Header(1025, 2, std::string("\0x", 2), inner)), nullptr);

  const struct { const char* what; std::string bytes; } rejected[] = {
      {"N = L", Header(3, 3, std::string("\0ab", 3), {})},
      {"N < L", Header(2, 3, std::string("\0ab", 3), {})},
      {"negative N", Header(-1, 0, "", {})},
      {"negative L", Header(3, -1, "", {{0, 0}})},
      {"empty tree", Header(0, 0, "", {})},
      {"child equal to N", Header(5, 3, std::string("\0ab", 3), {{1, 2}, {0, 5}})},
      {"negative child", Header(5, 3, std::string("\0ab", 3), {{1, -2}, {0, 3}})},
      {"ends inside the leaves", U16(5) + U16(3) + "a"},
      {"ends inside the children", SmallTree().substr(0, 4 + 3 + 6)},
      {"ends inside the counts", U16(5) + "\x03"},
      {"empty file", ""},
      // Node 3 leads back to the root: bits 1,1,1,... never reach a leaf.
      {"cycle through the root", Header(5, 3, std::string("\0ab", 3), {{1, 4}, {0, 3}})},
      {"inner node that is its own child", Header(4, 2, std::string("\0a", 2), {{0, 3}, {1, 2}})},
      {"one inner node as its own root", Header(1, 0, "", {{0, 0}})},
  };
  for (const auto& c : rejected) EXPECT_EQ(Open(c.bytes), nullptr) << c.what;

  EXPECT_NE(Open(SmallTree()), nullptr);
  // Nodes shared by two parents are no cycle.
  EXPECT_NE(Open(Header(6, 3, std::string("\0ab", 3), {{1, 2}, {3, 3}, {0, 4}})), nullptr);
  EXPECT_EQ(OpenCodedFile(dir_.File("missing").c_str()), nullptr);
}

TEST_F(CodedFileTest, TwentySlots) {
  std::vector<CodedFile*> files;
  for (int i = 0; i < kCodedFileSlots; ++i) {
    files.push_back(Open(SmallTree()));
    ASSERT_NE(files.back(), nullptr) << i;
  }
  EXPECT_EQ(Open(SmallTree()), nullptr);
  CloseCodedFile(files[7]);
  opened_.erase(opened_.begin() + 7);
  EXPECT_NE(Open(SmallTree()), nullptr);
}

TEST_F(CodedFileTest, BitsAreTakenFromTheLeastSignificantUp) {
  // Root with two leaf children: byte 1 takes the root's child for bit 1 first.
  const std::string twoLeaves = Header(3, 2, std::string("\0x", 2), {{0, 1}});
  CodedFile* file = Open(twoLeaves + "\x01" + "\x03");
  ASSERT_NE(file, nullptr);
  char buffer[16];
  ASSERT_NE(DecodeString(buffer, 10, file), nullptr);
  EXPECT_STREQ(buffer, "x");
  ASSERT_NE(DecodeString(buffer, 10, file), nullptr);
  EXPECT_STREQ(buffer, "xx");
}

TEST_F(CodedFileTest, StringsStartOnByteBoundariesAndOffsetsFollow) {
  // "b" = 1,1,0 -> 0x03; "ab" = 1,0,1,1,0 -> 0x0D; "" = 0 -> 0x00;
  // "bbbb" = 8 bits 0xFF then the terminator in a byte of its own.
  const std::string tree = SmallTree();
  CodedFile* file = Open(tree + "\x03\x0D" + std::string(1, '\0') + "\xFF" + std::string(1, '\0'));
  ASSERT_NE(file, nullptr);
  const long start = static_cast<long>(tree.size());
  EXPECT_EQ(CodedFileOffset(file), start);
  char buffer[16];
  const char* expected[] = {"b", "ab", "", "bbbb"};
  const long offsetAfter[] = {start + 1, start + 2, start + 3, start + 5};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(DecodeString(buffer, 10, file), nullptr) << i;
    EXPECT_STREQ(buffer, expected[i]);
    EXPECT_EQ(CodedFileOffset(file), offsetAfter[i]);
  }
  // A seek to any string's offset decodes it alone.
  ASSERT_TRUE(SeekCodedFile(file, static_cast<std::uint32_t>(start + 1)));
  ASSERT_NE(DecodeString(buffer, 10, file), nullptr);
  EXPECT_STREQ(buffer, "ab");
}

TEST_F(CodedFileTest, LongStringIsCutAtMaxLength) {
  CodedFile* file = Open(SmallTree() + "\xFF\xFF" + std::string(1, '\0'));  // "bbbbbbbb"
  ASSERT_NE(file, nullptr);
  char buffer[4];
  ASSERT_EQ(DecodeString(buffer, 3, file), buffer);
  EXPECT_STREQ(buffer, "bbb");
}

TEST_F(CodedFileTest, EndOfFileInsideAStringFailsAndTheNextSeekWorks) {
  const std::string tree = SmallTree();
  CodedFile* file = Open(tree + "\x03" + "\xFF");  // "b", then "bbbb" without an end
  ASSERT_NE(file, nullptr);
  char buffer[16];
  ASSERT_TRUE(SeekCodedFile(file, static_cast<std::uint32_t>(tree.size() + 1)));
  EXPECT_EQ(DecodeString(buffer, 10, file), nullptr);
  EXPECT_EQ(file->bitPosition, 8);
  ASSERT_TRUE(SeekCodedFile(file, static_cast<std::uint32_t>(tree.size())));
  ASSERT_NE(DecodeString(buffer, 10, file), nullptr);
  EXPECT_STREQ(buffer, "b");
}

TEST_F(CodedFileTest, WriterRoundTrip) {
  std::mt19937 random(7);
  std::vector<std::vector<std::string>> texts;
  // Skewed frequencies over every byte value but 0, with empty strings between.
  std::vector<std::string> mixed;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    const int length = i % 7 == 0 ? 0 : static_cast<int>(random() % 90);
    for (int k = 0; k < length; ++k) {
      const unsigned r = random();
      s += static_cast<char>(r % 4 == 0 ? 1 + r % 255 : 'a' + r % 3);
    }
    mixed.push_back(s);
  }
  for (int c = 1; c < 256; ++c) mixed.push_back(std::string(1, static_cast<char>(c)));
  texts.push_back(mixed);
  texts.push_back({"", "", ""});            // the terminator is the only character
  texts.push_back({std::string(500, 'z')});  // one character and the terminator
  texts.push_back({});

  for (const auto& strings : texts) {
    const CodedFileImage image = EncodeCodedFile(strings);
    ASSERT_EQ(image.offsets.size(), strings.size());
    CodedFile* file = Open(image.bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_LE(file->nodeCount, 511);
    std::vector<char> buffer(1024);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      EXPECT_EQ(CodedFileOffset(file), static_cast<long>(image.offsets[i])) << i;
      ASSERT_NE(DecodeString(buffer.data(), 1000, file), nullptr) << i;
      EXPECT_EQ(std::string(buffer.data()), strings[i]) << i;
    }
    EXPECT_EQ(CodedFileOffset(file), static_cast<long>(image.bytes.size()));
    for (std::size_t i = strings.size(); i-- > 0;) {
      ASSERT_TRUE(SeekCodedFile(file, image.offsets[i]));
      ASSERT_NE(DecodeString(buffer.data(), 1000, file), nullptr);
      EXPECT_EQ(std::string(buffer.data()), strings[i]) << i;
    }
  }
}

}  // namespace
}  // namespace zelmar
