#include "builder/index_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "builder/index_check.h"
#include "builder/test_words.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/database.h"
#include "tests/support/word_lookup.h"

namespace zelmar::builder {
namespace {

using zelmar::testing::TempDir;

// A tiny text with its lexemes, built into a database the engine opens.
class IndexLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(
                  folder_.path(), {{0, 1, {"Земля и земли. Шел и шла.", "Авраам, Авраама; земля-стол и стол.",
                                           "Восшел и восшла. Иоас, Иоаса; стол-иоаса."}}}),
              "");
    if (const Status s = CollectTextWords(folder_.path(), &words_); !s.ok()) FAIL() << s.ToString();
    lexemes_.Add("земля", {"земля", "земли", "землю"});
    lexemes_.Add("идти", {"идти", "иду", "шел", "шла"});
    lexemes_.Add("стол", {"стол", "стола"});
    lexemes_.Add("и", {"и"});
  }
  void TearDown() override { CloseDatabase(); }

  void Build(const std::set<std::string>& own = {}) {
    if (const Status s = BuildMorphologyModel(words_, lexemes_, own, &model_); !s.ok()) FAIL() << s.ToString();
    if (const Status s = LayOutIndex(model_, words_, &files_, &figures_); !s.ok()) FAIL() << s.ToString();
    if (const Status s = WriteIndexFiles(files_, folder_.path()); !s.ok()) FAIL() << s.ToString();
    const char* failure = OpenDatabase(folder_.path().c_str());
    ASSERT_EQ(failure, nullptr) << failure;
  }

  // The positions a word finds, typed in lower case or in capitals.
  std::vector<std::uint32_t> Find(const std::string& utf8, bool capitals = false) {
    return testing::PositionsFoundBy(Dos(utf8), capitals);
  }
  std::vector<std::uint32_t> At(std::initializer_list<const char*> forms) {
    std::vector<std::uint32_t> out;
    for (const char* f : forms) {
      const auto& p = words_.forms.at(Dos(f)).positions;
      out.insert(out.end(), p.begin(), p.end());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir folder_;
  TextWords words_;
  TableLexemes lexemes_;
  MorphologyModel model_;
  IndexFiles files_;
  IndexFigures figures_;
};

TEST_F(IndexLayoutTest, AWordFindsEveryFormOfItsLexemes) {
  Build();
  EXPECT_EQ(Find("земля"), At({"земля", "земли"}));
  EXPECT_EQ(Find("землю"), At({"земля", "земли"}));  // a form the text does not have
  // идти has no common stem: two entries joined as related keys.
  EXPECT_EQ(Find("шла"), At({"шел", "шла"}));
  EXPECT_EQ(Find("идти"), At({"шел", "шла"}));
  EXPECT_EQ(figures_.relatedRecords, 1u);  // ид- leads to ш-; ид- has no list, so nothing leads to it
  EXPECT_EQ(Find("иду"), At({"шел", "шла"}));  // a form the text does not have, through the related key
  EXPECT_TRUE(Find("стул").empty());
}

TEST_F(IndexLayoutTest, UnanalysedFormsFindTheStemTheLookUpCuts) {
  Build();
  // "ел" and "ла" are endings (шел, шла): both forms are cut to восш.
  ASSERT_EQ(figures_.unanalysedStems, 1u);
  EXPECT_EQ(UnanalysedStem(0), Dos("восш"));
  EXPECT_EQ(Find("восшла"), At({"восшел", "восшла"}));
  EXPECT_TRUE(figures_.formsSharingAStem.empty());
}

// Names the look-up cuts to one unanalysed stem (the endings -ари, -ед, -яли are
// in the tree) cannot be told apart until they get entries of their own.
class SharedStemTest : public IndexLayoutTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(folder_.path(), {{0, 1, {"Вари и Мерари, и Меред, и меряли."}}}),
              "");
    if (const Status s = CollectTextWords(folder_.path(), &words_); !s.ok()) FAIL() << s.ToString();
    lexemes_.Add("вари", {"вари", "вед", "вяли"});
    lexemes_.Add("и", {"и"});
  }
};

TEST_F(SharedStemTest, NamesSharingAnUnanalysedStemAreNamedAndThenFindOnlyThemselves) {
  Build();
  ASSERT_EQ(figures_.unanalysedStems, 1u);
  EXPECT_EQ(UnanalysedStem(0), Dos("мер"));
  EXPECT_EQ(Find("меред"), At({"мерари", "меред", "меряли"}));
  EXPECT_EQ(figures_.formsSharingAStem, (std::vector<std::string>{Dos("мерари"), Dos("меред")}));
  CloseDatabase();
  Build({Dos("мерари"), Dos("меред")});
  EXPECT_EQ(Find("меред"), At({"меред"}));
  EXPECT_EQ(Find("мерари"), At({"мерари"}));
  EXPECT_EQ(Find("меряли"), At({"меряли"}));
  EXPECT_TRUE(figures_.formsSharingAStem.empty());
}

TEST_F(IndexLayoutTest, AGuessedLexemeFindsItsCasesAndNoOtherName) {
  Build();
  ASSERT_EQ(model_.guessedLexemes.size(), 2u);
  EXPECT_EQ(Find("авраам"), At({"авраам", "авраама"}));
  EXPECT_EQ(Find("иоаса"), At({"иоас", "иоаса"}));
  EXPECT_EQ(Find("иоаса", true), At({"иоаса"}));
  // Split at its hyphen it would find стол and Иоас; its own entry wins.
  EXPECT_EQ(Find("стол-иоаса"), At({"стол-иоаса"}));
}

TEST_F(IndexLayoutTest, TheDictionaryListsEveryFormWithItsCountAndExactList) {
  Build();
  ASSERT_EQ(DictionaryLineCount(), static_cast<int>(words_.forms.size()));
  std::vector<std::string> lines;
  for (int n = 0; n < DictionaryLineCount(); ++n) lines.push_back(Cp1251ToUtf8(*DictionaryLine(n)));
  EXPECT_EQ(lines, (std::vector<std::string>{"авраам 1", "авраама 1", "восшел 1", "восшла 1", "земли 1", "земля 1",
                                             "земля-стол 1", "и 4", "иоас 1", "иоаса 1", "стол 1", "стол-иоаса 1",
                                             "шел 1", "шла 1"}));
  EXPECT_EQ(Find("земля", true), At({"земля"}));
  EXPECT_EQ(Find("авраама", true), At({"авраама"}));
  EXPECT_EQ(Find("земля-стол", true), At({"земля-стол"}));
}

TEST_F(IndexLayoutTest, AHyphenatedFormWhosePartsAreKnownFindsItself) {
  Build();
  // The look-up would split it and find земля and стол; its own entry wins.
  EXPECT_EQ(model_.ownEntryForms, (std::vector<std::string>{Dos("земля-стол"), Dos("стол-иоаса")}));
  EXPECT_EQ(Find("земля-стол"), At({"земля-стол"}));
}

TEST_F(IndexLayoutTest, TheCheckNamesTheFormsThatMissOccurrences) {
  Build();
  CloseDatabase();
  IndexCheckReport report;
  if (const Status s = CheckIndex(folder_.path(), words_, &report); !s.ok()) FAIL() << s.ToString();
  EXPECT_EQ(report.forms, words_.forms.size());
  EXPECT_TRUE(report.missed.empty());
  EXPECT_TRUE(report.capitalsWrong.empty());

  // An occurrence that no list holds.
  TextWords more = words_;
  more.forms.at(Dos("стол")).positions.push_back(9999 * 64 + 1);
  report = IndexCheckReport{};
  if (const Status s = CheckIndex(folder_.path(), more, &report); !s.ok()) FAIL() << s.ToString();
  EXPECT_EQ(report.missed, std::vector<std::string>{Dos("стол")});
  EXPECT_EQ(report.capitalsWrong, std::vector<std::string>{Dos("стол")});

  EXPECT_TRUE(report.entriesNotFound.empty());

  // A word of стол's entry that the text says is иоас's, whose look-up does not
  // find that entry.
  TextWords moved = words_;
  std::vector<uint32_t>& stol = moved.forms.at(Dos("стол")).positions;
  ASSERT_FALSE(stol.empty());
  const uint32_t p = stol.front();
  stol.erase(stol.begin());
  std::vector<uint32_t>& ioas = moved.forms.at(Dos("иоас")).positions;
  ioas.insert(std::lower_bound(ioas.begin(), ioas.end(), p), p);
  report = IndexCheckReport{};
  if (const Status s = CheckIndex(folder_.path(), moved, &report); !s.ok()) FAIL() << s.ToString();
  EXPECT_EQ(report.entriesNotFound, std::vector<std::string>{Dos("иоас")});

  const Status none = CheckIndex(folder_.path() + "/none", words_, &report);
  EXPECT_TRUE(none.IsCorruption()) << none.ToString();
  EXPECT_NE(none.message().find("does not open"), std::string::npos) << none.message();
}

}  // namespace
}  // namespace zelmar::builder
