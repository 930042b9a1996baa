// The real text.d2 read by the coded file's decoder, string by string, against a
// walk of its code tree a bit at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/coding.h"
#include "engine/text/coded_file.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

struct Walked {
  std::string text;
  std::size_t next = 0;  // offset of the byte after the string
};

// The string at offset by the tree alone; false when the bytes end inside it.
bool WalkString(const std::string& bytes, std::size_t offset, int leaves, const std::vector<CodeNode>& nodes,
                Walked* out) {
  out->text.clear();
  std::uint64_t bit = std::uint64_t{offset} * 8;
  const std::uint64_t end = std::uint64_t{bytes.size()} * 8;
  for (;;) {
    int node = static_cast<int>(nodes.size()) - 1;
    while (node >= leaves) {
      if (bit == end) return false;
      const bool one = (static_cast<unsigned char>(bytes[bit >> 3]) >> (bit & 7)) & 1;
      node = one ? nodes[node].child1 : nodes[node].child0;
      ++bit;
    }
    if (nodes[node].character == 0) break;
    out->text += static_cast<char>(nodes[node].character);
  }
  out->next = static_cast<std::size_t>((bit + 7) / 8);
  return true;
}

TEST(CodedTextOnTheText, EveryStringDecodesAsTheTreeReadsIt) {
  if (!testing::HaveDatabase()) GTEST_SKIP() << "no database at " << testing::DatabaseDir();
  const std::string path = testing::DatabaseDir() + "/text.d2";
  const std::string bytes = testing::ReadBytes(path);
  ASSERT_GT(bytes.size(), 4u);
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  const int n = GetU16(header);
  const int l = GetU16(header + 2);
  ASSERT_LT(l, n);
  std::vector<CodeNode> nodes(static_cast<std::size_t>(n));
  for (int j = 0; j < l; ++j) nodes[j].character = header[4 + j];
  for (int j = l; j < n; ++j) {
    nodes[j].child0 = static_cast<std::int16_t>(GetU16(header + 4 + l + 4 * (j - l)));
    nodes[j].child1 = static_cast<std::int16_t>(GetU16(header + 4 + l + 4 * (j - l) + 2));
  }

  CodedFile* file = OpenCodedFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::vector<std::size_t> starts;
  std::vector<std::string> texts;
  char buffer[1001];
  Walked walked;
  for (std::size_t at = CodedHeaderSize(n, l); at < bytes.size(); at = walked.next) {
    ASSERT_TRUE(WalkString(bytes, at, l, nodes, &walked)) << at;
    ASSERT_EQ(CodedFileOffset(file), static_cast<long>(at));
    ASSERT_NE(DecodeString(buffer, 1000, file), nullptr) << at;
    ASSERT_EQ(std::string(buffer), walked.text) << at;
    starts.push_back(at);
    texts.push_back(walked.text);
  }
  EXPECT_EQ(CodedFileOffset(file), static_cast<long>(bytes.size()));
  EXPECT_GT(starts.size(), 30000u);
  // Read again by seeks, from the end back, every seventh string.
  for (std::size_t i = starts.size(); i-- > 0;) {
    if (i % 7 != 0) continue;
    ASSERT_TRUE(SeekCodedFile(file, static_cast<std::uint32_t>(starts[i])));
    ASSERT_NE(DecodeString(buffer, 1000, file), nullptr) << starts[i];
    ASSERT_EQ(std::string(buffer), texts[i]) << starts[i];
  }
  CloseCodedFile(file);
}

}  // namespace
}  // namespace zelmar
