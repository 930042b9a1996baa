/*
 * Checks word lookup end to end against a small database written to a temporary directory. The
 * fixture gives two related stems overlapping lists, so merging, duplicates and exact forms each
 * show in the result. Two tests then overwrite the list file while the database is open, which
 * separates lists held in a cache from lists read anew.
 */
#include "engine/search/word_positions.h"

#include <gtest/gtest.h>

#include "engine/database.h"
#include "tests/support/cp866.h"
#include "tests/support/index_fixture.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using zelmar::testing::Cp866;
using Positions = std::vector<uint32_t>;

// стол (стол, стола) and двор share position 130; looking up стол also takes двор
// (a related key).
class WordPositionsTest : public ::testing::Test {
 protected:
  // The index must be written before OpenDatabase, which opens the finished directory.
  void SetUp() override {
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(dir_.path(), {{0, 1, {"Стол."}}}), "");
    f_.Ending("", 0);
    f_.Ending("а", 1);
    const auto p = static_cast<uint16_t>(f_.Paradigm({0, 1}));
    f_.Stem("стол", p, {65, 130});
    f_.Stem("двор", p, {66, 130});
    f_.Relate("стол", p, "двор", p);
    f_.Form("стол", {65});
    f_.Form("стола", {130});
    f_.Form("двор", {66});
    ASSERT_EQ(f_.Write(dir_.path()), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  void TearDown() override { CloseDatabase(); }

  zelmar::testing::TempDir dir_;
  zelmar::testing::IndexFixture f_;
};

TEST_F(WordPositionsTest, LowerCaseTakesEveryEntryAndCapitalsTheExactForm) {
  // The union of {65, 130} and {66, 130}, through the related stem.
  EXPECT_EQ(PositionsOfWord(Cp866("стола"), false), (Positions{65, 66, 130}));  // 130 once
  EXPECT_EQ(PositionsOfWord(Cp866("стола"), true), (Positions{130}));
  EXPECT_EQ(PositionsOfWord(Cp866("двор"), false), (Positions{66, 130}));
  // Not in the text: found, and nothing.
  EXPECT_EQ(PositionsOfWord(Cp866("дом"), false), Positions{});
}

// Every list 0: a difference of 0 is no list's, yet the lengths still agree.
void DamageEveryList(const std::string& path) {
  // The size is kept, so it is the contents of the lists that get refused, not their lengths.
  zelmar::testing::WriteBytes(path, std::string(zelmar::testing::ReadBytes(path).size(), '\0'));
}

TEST_F(WordPositionsTest, TheCacheReadsEachListOnce) {
  OccurrenceListCache cache;
  std::vector<WordEntry> entries;
  ASSERT_EQ(LookUpTypedWord(Cp866("стол"), false, &entries), 2);
  ASSERT_EQ(PositionsOfEntries(entries, &cache), (Positions{65, 66, 130}));
  DamageEveryList(dir_.File("word.d3"));
  // The file is damaged by now, so this result can only come from the lists decoded before.
  EXPECT_EQ(PositionsOfEntries(entries, &cache), (Positions{65, 66, 130}));
  // Without a cache the lists are read again, and the damage shows.
  EXPECT_EQ(PositionsOfEntries(entries), std::nullopt);
}

TEST_F(WordPositionsTest, AListThatCannotBeReadGivesNone) {
  DamageEveryList(dir_.File("word.d3"));
  EXPECT_EQ(PositionsOfWord(Cp866("стол"), false), std::nullopt);
  EXPECT_EQ(PositionsOfWord(Cp866("стола"), true), std::nullopt);
  std::vector<WordEntry> entries;
  // The lookup still finds its entry; it is reading the list that fails.
  ASSERT_EQ(LookUpTypedWord(Cp866("двор"), false, &entries), 1);
  std::vector<uint32_t> positions;
  EXPECT_FALSE(ReadEntryPositions(entries[0], &positions));
}

TEST(AtLastWordNumber, IsTheWordEveryLateWordOfALongVerseShares) {
  EXPECT_TRUE(AtLastWordNumber(5 * 64 + 63));
  // 382 has word number 62, one short of the last; below, 385 has word number 1.
  EXPECT_FALSE(AtLastWordNumber(5 * 64 + 62));
  EXPECT_FALSE(AtLastWordNumber(6 * 64 + 1));
}

}  // namespace
}  // namespace zelmar
