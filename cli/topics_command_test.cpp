/*
 * Drives the topics command from its argument words to its exit code and its two output streams,
 * over a five-verse database written to a temporary folder. Queries are answered by a fake index
 * of three words, while the topics themselves are stored under that folder. So a topic saved by
 * one call is there for the next, and the steps inside a test depend on their order.
 */
#include "cli/topics_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/search/m_request.h"
#include "engine/text/charset.h"
#include "engine/database.h"
#include "tests/support/fake_index.h"
#include "tests/support/text_fixture.h"

namespace zelmar::cli {
namespace {

using zelmar::testing::FakeIndex;

// Verses 0, 1 (Бытие 1), 2 (Бытие 2), 3, 4 (От Матфея 1).
class TopicsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<zelmar::testing::FixtureChapter> chapters = {
        {0, 1, {"В начале был свет.", "И тьма была."}},
        {0, 2, {"И была вода."}},
        {50, 1, {"Мир вам и свет.", "Мир"}},
    };
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    // The topics are stored in this folder, as the later check for DATA/DESCRIPT.ION shows.
    std::filesystem::create_directory(dir_.File("DATA"));
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  void TearDown() override { CloseDatabase(); }

  int Run(std::vector<std::string> args) {
    // Both streams are emptied first, so an expectation sees the output of the last call alone.
    out_.str("");
    err_.str("");
    FakeIndex index(kWords, kLists);
    return RunTopicsCommand(args, out_, err_, &index);
  }

  const std::map<std::string, std::vector<int32_t>> kWords = {{"свет", {1}}, {"тьма", {2}}, {"мир", {3}}};
  // An occurrence is the verse number times 64 plus the word's place in the verse, counted from 1:
  // 3 * 64 + 4 is the fourth word of verse 3, свет.
  const std::map<int32_t, std::vector<uint32_t>> kLists = {
      {1, {0 * 64 + 4, 3 * 64 + 4}}, {2, {1 * 64 + 2}}, {3, {3 * 64 + 1, 4 * 64 + 1}}};

  zelmar::testing::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(TopicsCommandTest, SaveListShowRunRenameDelete) {
  // An empty catalogue is a failure with nothing printed, not bad input.
  EXPECT_EQ(Run({"list"}), kExitFailure);
  EXPECT_EQ(out_.str(), "");

  EXPECT_EQ(Run({"save", "Свет", "свет"}), kExitOk);
  EXPECT_EQ(out_.str(), "Свет\t2\n");
  // Merged into the existing topic by the mode.
  EXPECT_EQ(Run({"save", "Свет", "тьма", "--mode", "|"}), kExitOk);
  // свет gave verses 0 and 3, and тьма adds verse 1, so the topic holds three.
  EXPECT_EQ(out_.str(), "Свет\t3\n");
  EXPECT_EQ(Run({"save", "Мир", "мир", "--books", "Новый завет"}), kExitOk);

  EXPECT_EQ(Run({"list"}), kExitOk);
  EXPECT_EQ(out_.str(), "Мир\t2\nСвет\t3\n");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("DATA/DESCRIPT.ION")));

  EXPECT_EQ(Run({"show", "Свет", "--refs"}), kExitOk);
  EXPECT_EQ(out_.str(), "Быт 1:1\nБыт 1:2\nМф 1:1\n");
  EXPECT_EQ(Run({"show", "Свет"}), kExitOk);
  EXPECT_EQ(out_.str(), "Быт 1:1 В начале был свет.\nБыт 1:2 И тьма была.\nМф 1:1 Мир вам и свет.\n")
      << "a stored topic has no highlighted words";

  // The books narrow only what is printed: of verses 0, 1 and 3 just verse 3 is in the New
  // Testament, and the later list still counts three.
  EXPECT_EQ(Run({"run", "Свет", "--books", "Новый завет", "--refs"}), kExitOk);
  EXPECT_EQ(out_.str(), "Мф 1:1\n");
  EXPECT_EQ(Run({"run", "Мир", "--books", "Пятикнижие"}), kExitFailure);
  EXPECT_EQ(err_.str(), "Найденные стихи лежат вне заданных книг\n");

  EXPECT_EQ(Run({"rename", "Свет", "Мир"}), kExitBadInput) << "the name is taken";
  EXPECT_EQ(Run({"rename", "Свет", "Свет и тьма"}), kExitOk);
  EXPECT_EQ(Run({"list"}), kExitOk);
  EXPECT_EQ(out_.str(), "Мир\t2\nСвет и тьма\t3\n");

  EXPECT_EQ(Run({"delete", "Мир"}), kExitOk);
  EXPECT_EQ(Run({"list"}), kExitOk);
  EXPECT_EQ(out_.str(), "Свет и тьма\t3\n");
}

TEST_F(TopicsCommandTest, BadInputChangesNothing) {
  ASSERT_EQ(Run({"save", "Свет", "свет"}), kExitOk);
  EXPECT_EQ(Run({"show", "Нет"}), kExitBadInput);
  EXPECT_EQ(Run({"delete", "Нет"}), kExitBadInput);
  EXPECT_EQ(Run({"frob"}), kExitBadInput);
  EXPECT_EQ(Run({}), kExitBadInput);
  EXPECT_EQ(Run({"save", "Свет"}), kExitBadInput);
  EXPECT_EQ(Run({"save", "Свет", "свет", "--mode", "x"}), kExitBadInput);
  EXPECT_EQ(Run({"save", "Строка\nвторая", "свет"}), kExitBadInput);
  // A refused query and an empty result leave the topic as it was.
  EXPECT_EQ(Run({"save", "Свет", "свет", ")"}), kExitBadInput);
  EXPECT_NE(err_.str().find('^'), std::string::npos);
  // A character that is no Russian letter is refused under its column, as by search.
  for (const char* query : {"свет 中", "свет є"}) {
    EXPECT_EQ(Run({"save", "Свет", query}), kExitBadInput) << query;
    EXPECT_EQ(err_.str().rfind("В запросе допустимы только русские буквы", 0), 0u) << err_.str();
    // Five characters precede the refused one, which leaves two of the seven spaces for an indent.
    // Counted in UTF-8 bytes, those five would be nine.
    EXPECT_NE(err_.str().find("\n       ^"), std::string::npos) << err_.str();
  }
  EXPECT_EQ(Run({"save", "Свет", "мир", "--mode", "/"}), kExitOk);
  // тьма stands only in verse 1, which the topic lacks, so nothing is common and the count stays
  // at 1.
  EXPECT_EQ(Run({"save", "Свет", "тьма", "--mode", "&"}), kExitFailure);
  EXPECT_EQ(Run({"list"}), kExitOk);
  EXPECT_EQ(out_.str(), "Свет\t1\n");
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_NE(out_.str().find("topics save NAME"), std::string::npos);
}

}  // namespace
}  // namespace zelmar::cli
