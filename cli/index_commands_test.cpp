#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "tests/support/index_fixture.h"
#include "tests/support/text_fixture.h"

namespace zelmar::cli {
namespace {

// стол in five places, as стол (twice), столу, стола and столом; авраам and мир
// once, unanalysed.
class IndexCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(dir_.path(), {{0, 1, {"Стол."}}}), "");
    f_.Ending("", 0);
    f_.Ending("у", 1);
    f_.Ending("а", 2);
    f_.Ending("ом", 3);
    const auto p = static_cast<uint16_t>(f_.Paradigm({0, 1, 2, 3}));
    // 127 is word 63 of verse 1: столом and мир both stand after the 63rd word.
    f_.Stem("стол", p, {65, 127, 129, 130, 200});
    f_.Unanalysed("авраам", {140});
    f_.Unanalysed("мир", {127});
    f_.Form("стол", {65, 200});
    f_.Form("столу", {129});
    f_.Form("стола", {130});
    f_.Form("столом", {127});
    f_.Form("авраам", {140});
    f_.Form("мир", {127});
    ASSERT_EQ(f_.Write(dir_.path()), "");
    stemKey_ = f_.StemKey("стол", p);
  }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    args.insert(args.begin(), {"--data", dir_.path()});
    return RunCli(args, out_, err_);
  }

  zelmar::testing::TempDir dir_;
  zelmar::testing::IndexFixture f_;
  int32_t stemKey_ = -1;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(IndexCommandTest, LookupShowsEachEntryWithTheFormsItCovers) {
  ASSERT_EQ(Run({"lookup", "столу"}), kExitOk) << err_.str();
  // мир shares its one (folded) position with столом but is no form of стол.
  EXPECT_EQ(out_.str(), "столу: 1 entry, 5 occurrences\n"
                        "  stem entry " + std::to_string(stemKey_) + ": 5 occurrences in 4 forms\n"
                        "    стол\t2\n"
                        "    стола\t1\n"
                        "    столом\t1\n"
                        "    столу\t1\n");
}

TEST_F(IndexCommandTest, LookupInCapitalsShowsTheExactForm) {
  ASSERT_EQ(Run({"lookup", "СТОЛА"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "стола: 1 entry, 1 occurrence\n"
                        "  exact form " + std::to_string(f_.FormKey("стола")) + ": 1 occurrence in 1 form\n"
                        "    стола\t1\n");
  ASSERT_EQ(Run({"lookup", "Авраама"}), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("unanalysed stem " + std::to_string(f_.UnanalysedKey("авраам"))), std::string::npos);
}

TEST_F(IndexCommandTest, LookupRefusesWhatIsNoWordOfTheText) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"lookup", "дом"}, "zelmar-cli lookup: дом: not in the text\n"},
      {{"lookup", "два слова"}, "zelmar-cli lookup: \"два слова\" is not one Russian word\n"},
      {{"lookup", "word"}, "zelmar-cli lookup: \"word\" is not one Russian word\n"},
      {{"lookup", "стол", "стола"}, "zelmar-cli lookup: give one word\n"},
      {{"lookup"}, "zelmar-cli lookup: give one word\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), kExitBadInput) << c.error;
    EXPECT_EQ(err_.str().substr(0, std::string(c.error).size()), c.error);
    EXPECT_TRUE(out_.str().empty()) << c.error;
  }
}

TEST_F(IndexCommandTest, LookupOfAnEntryWhoseListIsDamagedFailsNamingTheFile) {
  // Every byte of every list 0: no list decodes (a difference of 0), yet the files
  // still agree on their lengths, so the database opens.
  const std::string path = dir_.File("word.d3");
  zelmar::testing::WriteBytes(path, std::string(zelmar::testing::ReadBytes(path).size(), '\0'));
  EXPECT_EQ(Run({"lookup", "столу"}), kExitFailure);
  EXPECT_EQ(err_.str(), "zelmar-cli lookup: word.d3: the list of entry " + std::to_string(stemKey_) +
                            " cannot be read\n");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(IndexCommandTest, WordsListsTheDictionaryFromThePrefix) {
  ASSERT_EQ(Run({"words", "СТО"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "стол 2 *\nстола 1 *\nстолом 1 *\nстолу 1 *\n");
  ASSERT_EQ(Run({"words", "--count", "2"}), kExitOk);
  EXPECT_EQ(out_.str(), "авраам 1 *\nмир 1 *\n");
  ASSERT_EQ(Run({"words", "--count", "1", "стоп"}), kExitOk);  // greater than all: the last line
  EXPECT_EQ(out_.str(), "столу 1 *\n");
  ASSERT_EQ(Run({"words", "сто", "--count", "1"}), kExitOk);
  EXPECT_EQ(out_.str(), "стол 2 *\n");
  // A count beyond the dictionary lists it to the end; the largest one does not wrap.
  for (const char* huge : {"9223372036854775807", "2147483647"}) {
    ASSERT_EQ(Run({"words", "--count", huge, "стол"}), kExitOk) << huge;
    EXPECT_EQ(out_.str(), "стол 2 *\nстола 1 *\nстолом 1 *\nстолу 1 *\n") << huge;
  }
  EXPECT_EQ(Run({"words", "--count", "x"}), kExitBadInput);
  EXPECT_EQ(Run({"words", "a", "b"}), kExitBadInput);
}

}  // namespace
}  // namespace zelmar::cli
