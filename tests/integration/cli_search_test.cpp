// zelmar-cli search on the real database, through the command dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "cli/cli.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

int Cli(const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::ostringstream o;
  std::ostringstream e;
  std::vector<std::string> all = {"--data", testing::DatabaseDir()};
  all.insert(all.end(), args.begin(), args.end());
  const int status = cli::RunCli(all, o, e);
  *out = o.str();
  *err = e.str();
  return status;
}

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(CliSearchRealTextTest, FindsPrintsAndRefuses) {
  ZELMAR_REQUIRE_DATABASE();
  std::string out;
  std::string err;
  ASSERT_EQ(Cli({"search", "--refs", "в", "начале", "сотворил"}, &out, &err), 0) << err;
  EXPECT_EQ(out.rfind("Быт 1:1\n", 0), 0u) << out;

  ASSERT_EQ(Cli({"search", "сотворил", "небо"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("Быт 1:1 В начале {сотворил} Бог {небо} и землю."), std::string::npos) << out;
  EXPECT_NE(out.find("Найдено стихов: "), std::string::npos);

  // Limited to the Gospels, then to a book without the word.
  ASSERT_EQ(Cli({"search", "--refs", "царство", "небесное"}, &out, &err), 0) << err;
  const int all = Lines(out);
  ASSERT_EQ(Cli({"search", "--refs", "--books", "Евангелия", "царство", "небесное"}, &out, &err), 0) << err;
  EXPECT_LE(Lines(out), all);
  std::istringstream refs(out);
  for (std::string line; std::getline(refs, line);) {
    const std::string book = line.substr(0, line.find(' '));
    EXPECT_TRUE(book == "Мф" || book == "Мк" || book == "Лк" || book == "Ин") << line;
  }
  ASSERT_EQ(Cli({"search", "--refs", "--books", "Флм", "фараон"}, &out, &err), 1);
  EXPECT_EQ(err, "Найденные стихи лежат вне заданных книг\n");

  ASSERT_EQ(Cli({"search", "--json", "ЛЮБОВЬ"}, &out, &err), 0) << err;
  EXPECT_EQ(out.rfind("{\"query\": \"ЛЮБОВЬ\", \"books\": \"\", \"count\": ", 0), 0u) << out.substr(0, 100);
  EXPECT_NE(out.find("\"form\": \"любовь\""), std::string::npos);

  EXPECT_EQ(Cli({"search", "свет", "/(5", "2)", "тьма"}, &out, &err), 2);
  EXPECT_NE(err.find("^"), std::string::npos);
  EXPECT_EQ(Cli({"search", "ъъъъъ"}, &out, &err), 2);
  EXPECT_EQ(err.rfind("Слово отсутствует", 0), 0u) << err;
  EXPECT_EQ(Cli({"search", "свет", "~", "свет"}, &out, &err), 1);
  EXPECT_EQ(Cli({"search", "--help"}, &out, &err), 0);
  EXPECT_EQ(Cli({"topics", "--help"}, &out, &err), 0);
  EXPECT_NE(out.find("topics list"), std::string::npos);
}

}  // namespace
}  // namespace zelmar
