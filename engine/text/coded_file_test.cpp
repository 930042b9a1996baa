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
  const std::string tree = SmallTree();
  CodedFile* file = Open(tree + "\xFF\xFF" + std::string(1, '\0'));  // "bbbbbbbb"
  ASSERT_NE(file, nullptr);
  char buffer[16];
  ASSERT_EQ(DecodeString(buffer, 3, file), buffer);
  EXPECT_STREQ(buffer, "bbb");
  // The cut string's fourth character ends its first byte: the next string is read
  // from the second.
  EXPECT_EQ(CodedFileOffset(file), static_cast<long>(tree.size() + 1));
  ASSERT_NE(DecodeString(buffer, 10, file), nullptr);
  EXPECT_STREQ(buffer, "bbbb");
}

// Bits written first bit lowest, strings from byte boundaries, as the coded file
// holds them.
class BitWriter {
 public:
  void Put(bool bit) {
    if (bits_ % 8 == 0) bytes_ += '\0';
    if (bit) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (bits_ % 8));
    ++bits_;
  }
  void EndString() { bits_ = bytes_.size() * 8; }
  std::size_t bits() const { return bits_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t bits_ = 0;
};

TEST_F(CodedFileTest, LongCodesAndStringsAcrossTheReadWindow) {
  // The deepest tree there is: 1024 nodes, inner node j leads on bit 0 to j - 1
  // and on bit 1 to leaf 1 + j % 99, several parents to each leaf; the last inner
  // node leads to the end (leaf 0) and to leaf 1 + 100 % 99. A character after z
  // zeros is 1 + (1023 - z) % 99, its code z + 1 bits long; the end is 924 zeros.
  constexpr int kNodes = 1024;
  constexpr int kLeaves = 100;
  std::string leaves;
  for (int j = 0; j < kLeaves; ++j) leaves += static_cast<char>(j);
  std::vector<std::pair<int, int>> inner;
  for (int j = kLeaves; j < kNodes; ++j) inner.push_back({j == kLeaves ? 0 : j - 1, 1 + j % 99});
  const std::string tree = Header(kNodes, kLeaves, leaves, inner);

  std::mt19937 random(11);
  BitWriter writer;
  std::vector<std::string> strings;
  std::vector<std::uint32_t> offsets;
  // Each string cut after 5 characters: where the sixth code ends.
  std::vector<std::uint32_t> offsetsAfterCut;
  while (writer.bytes().size() < 4 * CodedFile::kWindowBytes) {
    offsets.push_back(static_cast<std::uint32_t>(tree.size() + writer.bytes().size()));
    std::string s;
    const int length = static_cast<int>(random() % 40);
    std::size_t sixthEnd = 0;
    for (int k = 0; k <= length; ++k) {
      const bool end = k == length;
      // Mostly short codes, some of a few dozen bits and some of hundreds.
      const unsigned r = random() % 16;
      const int zeros = end ? kNodes - kLeaves : static_cast<int>(r < 12 ? r % 8 : r < 15 ? random() % 60 : random() % 924);
      for (int z = 0; z < zeros; ++z) writer.Put(false);
      if (!end) {
        writer.Put(true);
        s += static_cast<char>(1 + (kNodes - 1 - zeros) % 99);
      }
      if (k == 5) sixthEnd = writer.bits();
    }
    writer.EndString();
    if (sixthEnd == 0) sixthEnd = writer.bits();
    offsetsAfterCut.push_back(static_cast<std::uint32_t>(tree.size() + (sixthEnd + 7) / 8));
    strings.push_back(s);
  }
  CodedFile* file = Open(tree + writer.bytes());
  ASSERT_NE(file, nullptr);
  char buffer[64];
  for (std::size_t i = 0; i < strings.size(); ++i) {
    ASSERT_EQ(CodedFileOffset(file), static_cast<long>(offsets[i])) << i;
    ASSERT_NE(DecodeString(buffer, 50, file), nullptr) << i;
    ASSERT_EQ(std::string(buffer), strings[i]) << i;
  }
  EXPECT_EQ(CodedFileOffset(file), static_cast<long>(tree.size() + writer.bytes().size()));
  for (std::size_t i = strings.size(); i-- > 0;) {
    ASSERT_TRUE(SeekCodedFile(file, offsets[i]));
    ASSERT_NE(DecodeString(buffer, 5, file), nullptr) << i;
    EXPECT_EQ(std::string(buffer), strings[i].substr(0, 5)) << i;
    EXPECT_EQ(CodedFileOffset(file), static_cast<long>(offsetsAfterCut[i])) << i;
  }
  // The last string without its last byte: the end is never reached.
  WriteBytes(dir_.File("cut"), tree + writer.bytes().substr(0, writer.bytes().size() - 1));
  CodedFile* cut = OpenCodedFile(dir_.File("cut").c_str());
  ASSERT_NE(cut, nullptr);
  opened_.push_back(cut);
  ASSERT_TRUE(SeekCodedFile(cut, offsets.back()));
  EXPECT_EQ(DecodeString(buffer, 50, cut), nullptr);
  ASSERT_TRUE(SeekCodedFile(cut, offsets.front()));
  ASSERT_NE(DecodeString(buffer, 50, cut), nullptr);
  EXPECT_EQ(std::string(buffer), strings.front());
}

TEST_F(CodedFileTest, EndOfFileInsideAStringFailsAndTheNextSeekWorks) {
  const std::string tree = SmallTree();
  CodedFile* file = Open(tree + "\x03" + "\xFF");  // "b", then "bbbb" without an end
  ASSERT_NE(file, nullptr);
  char buffer[16];
  ASSERT_TRUE(SeekCodedFile(file, static_cast<std::uint32_t>(tree.size() + 1)));
  EXPECT_EQ(DecodeString(buffer, 10, file), nullptr);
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
  // Text of several read windows, in short codes.
  std::vector<std::string> running;
  for (int i = 0; i < 1500; ++i) {
    std::string s;
    for (int k = static_cast<int>(random() % 70); k > 0; --k) s += static_cast<char>("  eeetaoinshrdlucmfwyp"[random() % 22]);
    running.push_back(s);
  }
  texts.push_back(running);
  texts.push_back({"", "", ""});            // the terminator is the only character
  texts.push_back({std::string(500, 'z')});  // one character and the terminator
  texts.push_back({});

  for (const auto& strings : texts) {
    const CodedFileImage image = EncodeCodedFile(strings);
    ASSERT_EQ(image.offsets.size(), strings.size());
    if (&strings == &texts[1]) {
      ASSERT_GT(image.bytes.size(), 4u * CodedFile::kWindowBytes);
    }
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
