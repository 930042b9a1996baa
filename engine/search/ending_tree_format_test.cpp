/*
 * Checks the ending tree from both sides: endings are encoded to bytes, decoded back to nodes, and
 * words are walked over those nodes to compare the stem lengths and ids found. Other tests pin the
 * exact byte layout, alter or shorten encoded trees to see the reader refuse them, and give the
 * writer input it must reject. Expected ids follow the endings listed in each test.
 */
#include "engine/search/ending_tree_format.h"

#include <gtest/gtest.h>

#include "tests/support/cp866.h"

namespace zelmar {
namespace {

using testing::Cp866;

// A failed encode is reported but does not stop the test; the bytes are then still empty, which
// DecodeEndingTree refuses.
std::string Encode(const std::vector<NumberedEnding>& endings) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(EncodeEndingTree(endings, &bytes, &error)) << error;
  return bytes;
}

// EndingCandidate has no comparison operator, so the results become pairs of stem length and
// ending id.
std::vector<std::pair<int, int>> Candidates(const std::vector<FlexNode>& nodes, const std::string& word) {
  std::vector<EndingCandidate> out;
  CollectEndingCandidates(nodes, word.c_str(), static_cast<int>(word.size()), &out);
  std::vector<std::pair<int, int>> pairs;
  for (const EndingCandidate& c : out) pairs.emplace_back(c.stemLength, c.endingId);
  return pairs;
}

TEST(EndingTreeFormat, RoundTripYieldsEveryEndingOfAWordLongestStemFirst) {
  const std::vector<NumberedEnding> endings = {
      {"", 0}, {Cp866("а"), 1}, {Cp866("я"), 2}, {Cp866("ля"), 7}, {Cp866("ями"), 3}, {Cp866("и"), 4}, {Cp866("ю"), 5}};
  std::vector<FlexNode> nodes;
  ASSERT_TRUE(DecodeEndingTree(Encode(endings), &nodes));
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Candidates(nodes, Cp866("земля")), (P{{5, 0}, {4, 2}, {3, 7}}));
  // The walk takes и (stem 6, id 4), then м, which ends no ending and adds nothing, then я,
  // completing "ями" at stem 4.
  EXPECT_EQ(Candidates(nodes, Cp866("землями")), (P{{7, 0}, {6, 4}, {4, 3}}));
  EXPECT_EQ(Candidates(nodes, Cp866("мир")), (P{{3, 0}}));
  // The character after the word is its end whatever the buffer holds there.
  const std::string compound = Cp866("земля-мир");
  std::vector<EndingCandidate> out;
  CollectEndingCandidates(nodes, compound.c_str(), 5, &out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].stemLength, 4);
}

TEST(EndingTreeFormat, WithoutTheEmptyEndingTheWholeWordIsNoCandidate) {
  std::vector<FlexNode> nodes;
  ASSERT_TRUE(DecodeEndingTree(Encode({{Cp866("а"), 9}}), &nodes));
  EXPECT_EQ(nodes[0].endingId, -1);
  EXPECT_EQ(Candidates(nodes, Cp866("вода")), (std::vector<std::pair<int, int>>{{3, 9}}));
  EXPECT_TRUE(Candidates(nodes, Cp866("мир")).empty());
}

TEST(EndingTreeFormat, RecordsArePreorderWithSiblingsAscending) {
  // Endings "a", "b", "ab": root; child 'a' (id 1); child 'b' (id 2) with child 'a' (id 3).
  const std::string bytes = Encode({{"b", 2}, {"a", 1}, {"ab", 3}, {"", 0}});
  // The length 24 is explicit because the records hold NUL bytes. The literal is split per record
  // so that the letter opening the next one is not read as part of the \xFF escape.
  const std::string expected("\x00\x01\x00\x00\xFF\xFF"   // root, empty ending 0
                             "a\x00\x01\x00\x02\x00"      // 'a', ending 1, next sibling 2
                             "b\x01\x02\x00\xFF\xFF"      // 'b', ending 2, children
                             "a\x00\x03\x00\xFF\xFF",     // "ab" read backwards
                             24);
  EXPECT_EQ(bytes, expected);
}

// A changed record loses endings without a word (a root other than the end of the
// word finds nothing at all): the reader takes only the writer's tree.
TEST(EndingTreeFormat, RecordsThatAreNotTheWritersTreeAreRejected) {
  const std::string sound = Encode({{"", 0}, {Cp866("ами"), 1}, {Cp866("ом"), 2}, {Cp866("ах"), 3}, {Cp866("у"), 4}});
  std::vector<FlexNode> nodes;
  ASSERT_TRUE(DecodeEndingTree(sound, &nodes));
  // Finds the first record with a sibling: here record 1 (и), whose subtree fills records 2 and 3,
  // so its sibling is record 4.
  size_t withSibling = 0;
  while (withSibling < nodes.size() && nodes[withSibling].nextSibling == kNoSibling) ++withSibling;
  ASSERT_LT(withSibling, nodes.size());
  const size_t sibling = nodes[withSibling].nextSibling;
  // Overwrites one byte, field being the offset within the record. Offset 4 is the low byte of
  // nextSibling, so writing 1 turns the root's 0xFFFF into 0xFF01, no longer kNoSibling.
  auto changed = [&](size_t record, size_t field, uint8_t value) {
    std::string bytes = sound;
    bytes[record * kFlexNodeSize + field] = static_cast<char>(value);
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
  } rejected[] = {
      {"a root other than the end of the word", changed(0, 0, 'a')},
      {"a root with a sibling", changed(0, 4, 1)},
      {"a sibling inside its node's subtree", changed(withSibling, 4, static_cast<uint8_t>(withSibling + 1))},
      {"siblings out of order", changed(sibling, 0, nodes[withSibling].ch)},
      {"a last record with children", changed(nodes.size() - 1, 1, 1)},
  };
  for (const auto& r : rejected) EXPECT_FALSE(DecodeEndingTree(r.bytes, &nodes)) << r.what;
  // Such records, taken anyway, find nothing.
  nodes = {FlexNode{'a', 0, 1, kNoSibling}};
  EXPECT_TRUE(Candidates(nodes, "ba").empty());
}

TEST(EndingTreeFormat, AFileCutShortAnywhereIsRejected) {
  const std::string bytes = Encode({{"", 0}, {Cp866("ами"), 1}, {Cp866("ом"), 2}, {Cp866("ах"), 3}, {Cp866("у"), 4}});
  std::vector<FlexNode> nodes;
  // Cuts at a multiple of 6 pass the length check, but leave a last record expecting children or
  // an open node whose sibling is gone.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeEndingTree(std::string_view(bytes).substr(0, cut), &nodes)) << "cut at " << cut;
  }
}

TEST(EndingTreeFormat, WriterRefusesWhatTheFormatCannotHold) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(EncodeEndingTree({{"a", 40000}}, &bytes, &error));
  EXPECT_NE(error.find("closures.yx"), std::string::npos);
  EXPECT_FALSE(EncodeEndingTree({{"a", 1}, {"a", 2}}, &bytes, &error));
  // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
  // be just "a".
  EXPECT_FALSE(EncodeEndingTree({{std::string("a\0b", 3), 1}}, &bytes, &error));
  // Repeating an ending with the same id is accepted; only differing ids conflict.
  EXPECT_TRUE(EncodeEndingTree({{"a", 1}, {"a", 1}}, &bytes, &error));
}

}  // namespace
}  // namespace zelmar
