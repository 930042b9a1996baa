#include "builder/morphology_stage.h"

#include <gtest/gtest.h>

#include "builder/test_words.h"
#include "engine/database.h"
#include "engine/search/entry_keys.h"
#include "engine/search/word_index.h"
#include "engine/search/word_positions.h"
#include "tests/support/word_lookup.h"

namespace zelmar::builder {
namespace {

using zelmar::testing::TempDir;

// The stage on a tiny text and a table of lexemes. The look-up cuts Мерари, Меред
// and меряли to one unanalysed stem (-ари, -ед and -яли are endings of вари), so
// the first round's names would find one another.
class MorphologyStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(folder_.path(), {{0, 1, {"Вари и Мерари, и Меред, и меряли.",
                                                                             "Земля и земли."}}}),
              "");
    if (const Status s = CollectTextWords(folder_.path(), &words_); !s.ok()) FAIL() << s.ToString();
    lexemes_.Add("вари", {"вари", "вед", "вяли"});
    lexemes_.Add("и", {"и"});
    lexemes_.Add("земля", {"земля", "земли", "землю"});
  }
  void TearDown() override { CloseDatabase(); }

  std::vector<std::uint32_t> At(const char* form) const { return words_.forms.at(Dos(form)).positions; }

  TempDir folder_;
  TextWords words_;
  TableLexemes lexemes_;
};

TEST_F(MorphologyStageTest, EveryFormFindsItsOccurrencesAndSharedStemsGetEntriesOfTheirOwn) {
  MorphologyStageReport report;
  if (const Status s = RunMorphologyStage(lexemes_, folder_.path(), &report); !s.ok()) FAIL() << s.ToString();
  EXPECT_EQ(report.rounds, 2);
  EXPECT_EQ(report.ownEntryForms, (std::vector<std::string>{Dos("мерари"), Dos("меред")}));
  EXPECT_EQ(report.check.forms, words_.forms.size());
  EXPECT_TRUE(report.check.missed.empty());
  EXPECT_TRUE(report.check.capitalsWrong.empty());

  // The files the stage left are the ones a reader's look-up uses.
  ASSERT_EQ(OpenDatabase(folder_.path().c_str()), nullptr);
  std::vector<std::uint32_t> land = At("земля");
  const std::vector<std::uint32_t> lands = At("земли");
  land.insert(land.end(), lands.begin(), lands.end());
  std::sort(land.begin(), land.end());
  EXPECT_EQ(testing::PositionsFoundBy(Dos("землю")), land);
  EXPECT_EQ(testing::PositionsFoundBy(Dos("земли"), true), lands);
  EXPECT_EQ(testing::PositionsFoundBy(Dos("меред")), At("меред"));
  EXPECT_EQ(testing::PositionsFoundBy(Dos("мерари")), At("мерари"));

  // меряли, which no lexeme covers, is left to its unanalysed stem in nfnd.d2.
  ASSERT_EQ(UnanalysedStemCount(), 1);
  EXPECT_EQ(UnanalysedStem(0), Dos("мер"));
  std::vector<WordEntry> entries;
  ASSERT_EQ(LookUpTypedWord(Dos("меряли"), false, &entries), 1);
  EXPECT_EQ(KindOfEntryKey(entries[0].key), EntryKeyKind::kUnanalysedStem);
  EXPECT_EQ(testing::PositionsFoundBy(Dos("меряли")), At("меряли"));
}

TEST_F(MorphologyStageTest, AFolderWithoutTheTextFailsNamingTheFile) {
  TempDir empty;
  MorphologyStageReport report;
  const Status run = RunMorphologyStage(lexemes_, empty.path(), &report);
  EXPECT_TRUE(run.IsCorruption()) << run.ToString();
  EXPECT_NE(run.message().find(empty.path()), std::string::npos) << run.message();
  EXPECT_NE(run.message().find("text.d"), std::string::npos) << run.message();
}

}  // namespace
}  // namespace zelmar::builder
