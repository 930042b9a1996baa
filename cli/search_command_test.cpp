/*
 * Runs the search command end to end on a five-verse database, with a FakeIndex that says where
 * each query word occurs, so the expected output can be compared in full. Run empties both streams
 * and builds a new index on every call, which lets one test make several independent searches. The
 * index tables and the fixture verses describe the same text and have to be changed together.
 */
#include "cli/search_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/search/search.h"
#include "engine/database.h"
#include "tests/support/fake_index.h"
#include "tests/support/text_fixture.h"

namespace zelmar::cli {
namespace {

using zelmar::testing::FakeIndex;

// Бытие 1:1-2 (verses 0, 1), Бытие 2:1 (verse 2), От Матфея 1:1-2 (verses 3, 4).
class SearchCommandTest : public ::testing::Test {
 protected:
  // The helpers report success differently: an empty message from the writer, a null pointer from
  // OpenDatabase. The command needs the database open, for it reads the verse texts from it.
  void SetUp() override {
    const std::vector<zelmar::testing::FixtureChapter> chapters = {
        {0, 1, {"В начале был свет.", "И тьма была над %бездною."}},
        {0, 2, {"И была вода."}},
        {50, 1, {"Мир вам и свет \"ваш\".", "Мир"}},
    };
    ASSERT_EQ(zelmar::testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  void TearDown() override { CloseDatabase(); }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    FakeIndex index(kWords, kLists);
    const int status = RunSearchCommand(args, out_, err_, &index);
    // The index dies with this call, so its record of lookups is copied out for the test.
    lookups_ = index.lookups;
    return status;
  }

  const std::map<std::string, std::vector<int32_t>> kWords = {
      {"свет", {1}}, {"тьма", {2}}, {"мир", {3}}, {"все", {4}}};
  // An entry is verse * 64 + word, with words counted from 1: 3 * 64 + 4 is the fourth word of
  // verse 3, "свет" in "Мир вам и свет". List 4 is empty, which makes "все" a known word without
  // hits.
  const std::map<int32_t, std::vector<uint32_t>> kLists = {
      {1, {0 * 64 + 4, 3 * 64 + 4}}, {2, {1 * 64 + 2}}, {3, {3 * 64 + 1, 4 * 64 + 1}}, {4, {}}};

  zelmar::testing::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::vector<std::string> lookups_;  // what the index was asked, code page 866
};

TEST_F(SearchCommandTest, PrintsFoundVersesWithMarkedWords) {
  EXPECT_EQ(Run({"свет"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "Быт 1:1 В начале был {свет}.\n"
            "Мф 1:1 Мир вам и {свет} \"ваш\".\n"
            "Найдено стихов: 2\n");

  // Three arguments form the one query "мир | тьма". With --refs no total is printed after the
  // lines.
  EXPECT_EQ(Run({"--refs", "мир", "|", "тьма"}), kExitOk);
  EXPECT_EQ(out_.str(), "Быт 1:2\nМф 1:1\nМф 1:2\n");

  // The % before "бездною" in the fixture does not appear in the printed text.
  EXPECT_EQ(Run({"--color", "always", "тьма"}), kExitOk);
  EXPECT_EQ(out_.str(), "Быт 1:2 И \x1b[1;31mтьма\x1b[0m была над бездною.\nНайдено стихов: 1\n");
}

TEST_F(SearchCommandTest, JsonNamesVersesAndMatchedPositions) {
  // Position 193 is 3 * 64 + 1. Start and end count characters, not bytes, with the end excluded:
  // "Мир вам и " has 10, so "свет" spans 10 to 14.
  EXPECT_EQ(Run({"--json", "--books", "Новый завет", "мир", "свет"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "{\"query\": \"мир свет\", \"books\": \"Новый завет\", \"count\": 1, \"verses\": [\n"
            "  {\"reference\": \"Мф 1:1\", \"verse\": 3, \"text\": \"Мир вам и свет \\\"ваш\\\".\", \"matches\": ["
            "{\"word\": 1, \"position\": 193, \"form\": \"Мир\", \"start\": 0, \"end\": 3}, "
            "{\"word\": 4, \"position\": 196, \"form\": \"свет\", \"start\": 10, \"end\": 14}]}\n"
            "]}\n");
}

TEST_F(SearchCommandTest, BookLimitsAndArguments) {
  EXPECT_EQ(Run({"--refs", "--books", "Мф, Быт", "мир"}), kExitOk);
  EXPECT_EQ(out_.str(), "Мф 1:1\nМф 1:2\n");
  // The word exists, but only in Matthew, so this is a search that finds nothing and not bad
  // input.
  EXPECT_EQ(Run({"--refs", "--books", "Пятикнижие", "мир"}), kExitFailure);
  EXPECT_EQ(err_.str(), "Найденные стихи лежат вне заданных книг\n");
  EXPECT_EQ(Run({"--refs", "--books", "От Матфея", "свет"}), kExitOk);
  EXPECT_EQ(out_.str(), "Мф 1:1\n");

  EXPECT_EQ(Run({"--books", "Нет такой", "мир"}), kExitBadInput);
  EXPECT_NE(err_.str().find("Нет такой"), std::string::npos);
  EXPECT_EQ(Run({"--books", ",", "мир"}), kExitBadInput);
  EXPECT_EQ(Run({"--books"}), kExitBadInput);
  EXPECT_EQ(Run({}), kExitBadInput);
  EXPECT_EQ(Run({"--frobnicate", "мир"}), kExitBadInput);
  EXPECT_EQ(Run({"--color", "blue", "мир"}), kExitBadInput);
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_NE(out_.str().find("usage: zelmar-cli"), std::string::npos);

  // ё is read as е before the query reaches the engine.
  EXPECT_EQ(Run({"--refs", "всё"}), kExitFailure);
  EXPECT_EQ(lookups_, std::vector<std::string>{zelmar::testing::Cp866("все/0")});
  EXPECT_EQ(err_.str(), "Заданному запросу не удовлетворяет ни один стих\n");
}

TEST_F(SearchCommandTest, RefusedQueryShowsTheMessageAndACaret) {
  // The caret line has the two-blank indent plus position 6, which is just past the six characters
  // of "свет )".
  EXPECT_EQ(Run({"свет", ")"}), kExitBadInput);
  EXPECT_EQ(err_.str(),
            "Ожидалось слово или левая открывающая скобка '('\n"
            "  свет )\n"
            "        ^\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Run({"свет /(5 2) тьма"}), kExitBadInput);
  EXPECT_EQ(err_.str(),
            "В диапазоне поиска первое значение должно быть не больше второго\n"
            "  свет /(5 2) тьма\n"
            "             ^\n");
  // "нет" is not in kWords, so the query is refused, unlike "все". The ten bytes compared are five
  // Cyrillic letters of two bytes each.
  EXPECT_EQ(Run({"--json", "нет"}), kExitBadInput);
  EXPECT_EQ(err_.str().substr(0, 10), "Слово");
}

}  // namespace
}  // namespace zelmar::cli
