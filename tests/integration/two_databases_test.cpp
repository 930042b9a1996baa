// Two databases open at once, the one built from the real text and a small
// fixture: each search, look-up and verse text reads its own database, neither
// reaches the default one, and closing one leaves the other working.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/m_request.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/search.h"
#include "engine/text/bible.h"
#include "tests/support/index_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::Dos;
using testing::TempDir;

constexpr const char* kQuery = "свет тьма";

struct Found {
  std::vector<int32_t> verses;
  std::string firstText;  // code page 866
  bool operator==(const Found&) const = default;
};

// The query on db (the default database when null), with every book chosen.
Found Search(Database* db) {
  DatabaseQueryIndex index = db != nullptr ? DatabaseQueryIndex(db->search_data()) : DatabaseQueryIndex();
  const TextStore& text = db != nullptr ? db->text() : DefaultTextStore();
  BuildBookLimit(AllBooks(), text);
  BitVector verses(text.total_verses());
  Hits hits(1, 4096);
  const Status result = SearchWith(index, text, kQuery, verses, hits, kModeReplace);
  EXPECT_TRUE(result.ok()) << result.ToString();
  Found found;
  for (int32_t p = verses.FirstSet(); p >= 0; p = verses.NextSet(p)) found.verses.push_back(p);
  if (!found.verses.empty()) {
    TVerse verse(db != nullptr ? &db->text() : nullptr);
    if (verse.Set(found.verses[0])) found.firstText = verse.Text();
  }
  return found;
}

// The positions of the entries the word (UTF-8, lower case) finds in db, read
// from its word.d3.
std::vector<uint32_t> Positions(Database& db, const std::string& utf8) {
  const std::string word = Dos(utf8);
  std::vector<WordEntry> entries;
  db.morphology().LookUpWord(db.words(), word, 0, &entries);
  std::vector<uint32_t> positions;
  for (const WordEntry& e : entries) {
    std::string bytes;
    std::vector<uint32_t> list;
    EXPECT_TRUE(db.words().ReadOccurrenceList(e, &bytes) && DecodeOccurrenceList(bytes, &list)) << utf8;
    positions.insert(positions.end(), list.begin(), list.end());
  }
  return positions;
}

class TwoDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    // Бытие 1: the words of the query in verses 0 and 2, neither in verse 1.
    ASSERT_EQ(testing::WriteFixtureDatabase(fixtureDir_.path(),
                                            {{0, 1, {"Свет и тьма.", "Вода.", "Тьма и свет."}}}),
              "");
    testing::IndexFixture index;
    index.Ending("", 0);
    const int p = index.Paradigm({0});
    index.Stem("свет", static_cast<uint16_t>(p), {0 * 64 + 1, 2 * 64 + 3});
    index.Stem("тьма", static_cast<uint16_t>(p), {0 * 64 + 3, 2 * 64 + 1});
    index.Stem("вода", static_cast<uint16_t>(p), {1 * 64 + 1});
    ASSERT_EQ(index.Write(fixtureDir_.path()), "");

    // What the query finds in the real text through the default database.
    ASSERT_EQ(OpenDatabase(testing::DatabaseDir().c_str()), nullptr);
    real_ = Search(nullptr);
    CloseDatabase();
    ASSERT_GT(real_.verses.size(), 2u);
    ASSERT_FALSE(real_.firstText.empty());
  }
  void TearDown() override { CloseDatabase(); }

  TempDir fixtureDir_;
  Found real_;
  const Found fixture_{{0, 2}, Dos(" Свет и тьма. ")};
};

TEST_F(TwoDatabases, EachFindsItsOwnVersesAndOutlivesTheOther) {
  std::unique_ptr<Database> real;
  std::unique_ptr<Database> fixture;
  ASSERT_TRUE(Database::Open(testing::DatabaseDir(), &real).ok());
  ASSERT_TRUE(Database::Open(fixtureDir_.path(), &fixture).ok());
  // Neither became the default.
  EXPECT_EQ(DefaultDatabase(), nullptr);
  EXPECT_EQ(TotalVerses(), 0);

  EXPECT_EQ(Search(real.get()), real_);
  EXPECT_EQ(Search(fixture.get()), fixture_);
  EXPECT_EQ(fixture->text().total_verses(), 3);
  EXPECT_GT(real->text().total_verses(), 30000);
  // Each look-up reads its own morphology and word index.
  EXPECT_EQ(Positions(*fixture, "вода"), std::vector<uint32_t>{1 * 64 + 1});
  const std::vector<uint32_t> realWater = Positions(*real, "вода");
  EXPECT_GT(realWater.size(), 100u);
  // A verse made for one store names and reads its own text.
  TVerse first(&fixture->text());
  ASSERT_TRUE(first.Set(1));
  EXPECT_EQ(std::string(first.Text()), Dos(" Вода. "));
  TVerse later(&real->text());
  ASSERT_TRUE(later.Set(1000));
  EXPECT_NE(std::string(later.Text()), "");
  EXPECT_FALSE(first.Set(1000));

  // Closing the fixture leaves the real database as it was, searches included.
  fixture.reset();
  EXPECT_EQ(Search(real.get()), real_);
  EXPECT_EQ(Positions(*real, "вода"), realWater);

  // And the other way round, with the real database open as the default meanwhile.
  ASSERT_TRUE(Database::Open(fixtureDir_.path(), &fixture).ok());
  ASSERT_EQ(OpenDatabase(testing::DatabaseDir().c_str()), nullptr);
  EXPECT_EQ(Search(nullptr), real_);
  EXPECT_EQ(Search(fixture.get()), fixture_);
  real.reset();
  CloseDatabase();
  EXPECT_EQ(Search(fixture.get()), fixture_);
  EXPECT_EQ(Positions(*fixture, "свет"), (std::vector<uint32_t>{0 * 64 + 1, 2 * 64 + 3}));
}

TEST_F(TwoDatabases, AFailedOpenNamesTheFileAndLeavesTheOtherOpen) {
  std::unique_ptr<Database> real;
  ASSERT_TRUE(Database::Open(testing::DatabaseDir(), &real).ok());
  testing::WriteBytes(fixtureDir_.File("word.d3"), "");
  std::unique_ptr<Database> fixture;
  const Status status = Database::Open(fixtureDir_.path(), &fixture);
  EXPECT_EQ(fixture, nullptr);
  EXPECT_TRUE(status.IsCorruption()) << status.ToString();
  EXPECT_EQ(status.message(), "word.d3: Invalid file contents");
  EXPECT_EQ(Search(real.get()), real_);
}

}  // namespace
}  // namespace zelmar
