// zelmar-cli search on the real database, through the command dispatcher.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/cli.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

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

int CliOn(const std::string& dir, const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::ostringstream o;
  std::ostringstream e;
  std::vector<std::string> all = {"--data", dir};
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

TEST(CliSearchRealTextTest, LongVersesAreSearchedByTheirOwnWords) {
  ZELMAR_REQUIRE_DATABASE();
  std::string out;
  std::string err;
  // Words 134 and 135 of Есф 1:1, which the index numbers both 63.
  ASSERT_EQ(Cli({"search", "--color", "never", "ВЕЛИКАЯ /+1 РЕКА"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("Есф 1:1 "), std::string::npos) << out;
  EXPECT_NE(out.find("{великая} {река} с множеством воды"), std::string::npos) << out;
  EXPECT_EQ(Cli({"search", "--refs", "свет /0 тьма"}, &out, &err), 1) << out;
  ASSERT_EQ(Cli({"search", "--json", "--books", "3Цар", "Маханаим"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("{\"word\": 244, \"position\": "), std::string::npos) << out;
}

// --refs skips what it does not print (the true words of long verses) where the
// lists already tell whether a verse matches: its verses must be those that the
// fully corrected search prints. Each query below but the first three finds other
// verses when the long verses are not checked at all.
TEST(CliSearchRealTextTest, ReferencesAreThoseOfTheFullSearchInLongVerses) {
  ZELMAR_REQUIRE_DATABASE();
  for (const char* query : {"и", "свет тьма", "сын /+1 человеческий", "по /+1 всех", "и /+1 (войну | мое)",
                            "народу артаксеркса", "чтобы ~/(1 40) меня", "родившихся /-1 (обрезал | положил)",
                            "пролил /(-10 -1) от", "он /3 прославляю", "к ~/3 душа", "и /(1 5) на"}) {
    std::string refs;
    std::string json;
    std::string err;
    const int refsStatus = Cli({"search", "--refs", query}, &refs, &err);
    const int jsonStatus = Cli({"search", "--json", query}, &json, &err);
    EXPECT_EQ(refsStatus, jsonStatus) << query;
    std::string expected;
    const std::string key = "\"reference\": \"";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
      at += key.size();
      expected += json.substr(at, json.find('"', at) - at) + "\n";
    }
    EXPECT_EQ(refs, expected) << query;
  }
}

// The column of the caret that a refused query's message puts under it; -1 for none.
int CaretColumn(const std::string& err) {
  const size_t caret = err.rfind('^');
  if (caret == std::string::npos) return -1;
  const size_t lineStart = err.rfind('\n', caret) + 1;
  return static_cast<int>(caret - lineStart) - 2;  // the query is printed indented by two
}

constexpr const char* kBadCharacter = "В запросе допустимы только русские буквы, цифры и знаки операций\n";

TEST(CliSearchRealTextTest, OnlyRussianLettersDigitsAndOperatorsAreRead) {
  ZELMAR_REQUIRE_DATABASE();
  std::string out;
  std::string err;
  // Refused, the caret under the character (columns in characters).
  struct Refused {
    const char* query;
    int column;
  } refused[] = {
      {"ї", 0}, {"світ", 2}, {"свет є", 5}, {"ў", 0}, {"свет №5", 5}, {"свет 中", 5}, {"свет \x01", 5},
      {"свет \xFF тьма", 5},  // not UTF-8 at all
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(Cli({"search", "--refs", r.query}, &out, &err), 2) << r.query;
    EXPECT_EQ(err.rfind(kBadCharacter, 0), 0u) << r.query << ": " << err;
    EXPECT_EQ(CaretColumn(err), r.column) << r.query << ": " << err;
    EXPECT_EQ(out, "") << r.query;
  }
  // Quotes alone are blanks: nothing is left to search for.
  EXPECT_EQ(Cli({"search", "--refs", "« »"}, &out, &err), 2);
  EXPECT_EQ(err.rfind("Ожидалось слово", 0), 0u) << err;

  // Quotes and dashes separate words; ё is read as е.
  std::string plain;
  ASSERT_EQ(Cli({"search", "--refs", "свет", "тьма"}, &plain, &err), 0) << err;
  for (const char* same : {"«свет» „тьма“", "\"свет\" — тьма", "свет – тьма", "свет\u00A0тьма"}) {
    ASSERT_EQ(Cli({"search", "--refs", same}, &out, &err), 0) << same << ": " << err;
    EXPECT_EQ(out, plain) << same;
  }
  ASSERT_EQ(Cli({"search", "--refs", "все"}, &plain, &err), 0) << err;
  ASSERT_EQ(Cli({"search", "--refs", "всё"}, &out, &err), 0) << err;
  EXPECT_EQ(out, plain);
}

TEST(CliSearchRealTextTest, RefusalsSayWhatIsWrong) {
  ZELMAR_REQUIRE_DATABASE();
  std::string out;
  std::string err;
  std::string deep(2000, '(');
  EXPECT_EQ(Cli({"search", deep + "свет"}, &out, &err), 2);
  EXPECT_EQ(err.rfind("Слишком глубокая вложенность запроса\n", 0), 0u) << err.substr(0, 200);

  // A blank before the ')' of a range is read; a distance after '|' is refused.
  std::string tight;
  ASSERT_EQ(Cli({"search", "--refs", "свет /(1 2) тьма"}, &tight, &err), 0) << err;
  ASSERT_EQ(Cli({"search", "--refs", "свет /(1 2 ) тьма"}, &out, &err), 0) << err;
  EXPECT_EQ(out, tight);
  EXPECT_EQ(Cli({"search", "--refs", "свет | /3 тьма"}, &out, &err), 2);
  EXPECT_EQ(err.rfind("Ожидалось слово", 0), 0u) << err;
  EXPECT_EQ(CaretColumn(err), 8) << err;

  // An empty book list is refused as one of only commas is.
  for (const char* books : {"", ",,,"}) {
    EXPECT_EQ(Cli({"search", "--refs", "--books", books, "свет"}, &out, &err), 2) << '"' << books << '"';
    EXPECT_NE(err.find("--books"), std::string::npos) << err;
  }

  // With --json a refusal is a JSON object on stdout too.
  EXPECT_EQ(Cli({"search", "--json", "свет", ")"}, &out, &err), 2);
  EXPECT_EQ(out, "{\"query\": \"свет )\", \"books\": \"\", \"error\": "
                 "\"Ожидалось слово или левая открывающая скобка '('\", \"position\": 6}\n");
  EXPECT_NE(err.find("^"), std::string::npos);
  EXPECT_EQ(Cli({"search", "--json", "--books", "", "свет"}, &out, &err), 2);
  EXPECT_EQ(out.rfind("{\"query\": \"свет\", \"books\": \"\", \"error\": ", 0), 0u) << out;
}

// Every failure of search --json is a JSON error object on stdout, with the
// message on stderr and the exit status as without --json; --json is heeded
// wherever it stands on the command line.
TEST(CliSearchRealTextTest, JsonFailuresAreErrorObjects) {
  ZELMAR_REQUIRE_DATABASE();
  char folder[] = "/tmp/zelmar-json-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "--data DIR"
    int status;
    std::string out;
    const char* err;  // the start of stderr
  } cases[] = {
      {"no database", {"--data", folder, "search", "--json", "свет"}, 1,
       std::string("{\"query\": \"свет\", \"books\": \"\", \"error\": \"cannot open the database in ") + folder,
       "zelmar-cli: cannot open the database in "},
      {"an unknown option", {"search", "--frob", "свет", "--json"}, 2,
       "{\"query\": \"свет\", \"books\": \"\", \"error\": \"unknown option --frob\"}\n",
       "zelmar-cli search: unknown option --frob\n"},
      {"a bad --color", {"search", "--json", "--color", "sometimes", "--books", "Ин", "свет"}, 2,
       "{\"query\": \"свет\", \"books\": \"Ин\", \"error\": \"--color takes auto, always or never\"}\n",
       "zelmar-cli search: --color takes auto, always or never\n"},
      {"no query", {"search", "--json"}, 2,
       "{\"query\": \"\", \"books\": \"\", \"error\": \"no query given\"}\n", "zelmar-cli search: no query given\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream o;
    std::ostringstream e;
    std::vector<std::string> all = {"--data", testing::DatabaseDir()};
    all.insert(all.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(cli::RunCli(all, o, e), c.status) << c.what;
    const std::string out = o.str();
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.what << ": " << out;
    EXPECT_EQ(Lines(out), 1) << c.what << ": " << out;  // one object, on one line
    EXPECT_TRUE(!out.empty() && out.back() == '\n') << c.what;
    EXPECT_EQ(e.str().rfind(c.err, 0), 0u) << c.what << ": " << e.str();
  }
  ::rmdir(folder);
}

// Two lines of word.d2 change places inside the block of свет: the database
// still opens, a search that needs that block fails as a damaged word.d2 does,
// and one in another block finds what it finds in the sound database.
TEST(CliSearchRealTextTest, ADamagedBlockOfTheDictionaryFailsOnlyTheSearchesThatReadIt) {
  ZELMAR_REQUIRE_DATABASE();
  namespace fs = std::filesystem;
  testing::TempDir dir;
  fs::copy(testing::DatabaseDir(), dir.path(), fs::copy_options::recursive);
  const std::string path = dir.path() + "/word.d2";
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> lines;
  for (size_t from = 0; from < bytes.size();) {
    const size_t lf = bytes.find('\n', from);
    ASSERT_NE(lf, std::string::npos);
    lines.push_back(bytes.substr(from, lf + 1 - from));
    from = lf + 1;
  }
  const auto lineOf = [&lines](const std::string& head1251) {
    for (size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].rfind(head1251 + " ", 0) == 0 || lines[n].rfind(head1251 + "#", 0) == 0) return static_cast<int>(n);
    }
    return -1;
  };
  const int light = lineOf("\xF1\xE2\xE5\xF2");   // свет
  const int earth = lineOf("\xE7\xE5\xEC\xEB\xFF");  // земля
  ASSERT_GE(light, 0);
  ASSERT_GE(earth, 0);
  ASSERT_NE(light / 100, earth / 100);
  // Two lines in the middle of the block, neither свет's.
  const int block = light / 100 * 100;
  const int swapped = light % 100 < 50 ? block + 60 : block + 30;
  std::swap(lines[static_cast<size_t>(swapped)], lines[static_cast<size_t>(swapped) + 1]);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line;
  }

  std::string out;
  std::string err;
  EXPECT_EQ(CliOn(dir.path(), {"search", "--refs", "СВЕТ"}, &out, &err), 1) << err;
  EXPECT_NE(err.find("word.d2"), std::string::npos) << err;
  EXPECT_EQ(err.find("Слово отсутствует"), std::string::npos) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(CliOn(dir.path(), {"search", "--json", "СВЕТ"}, &out, &err), 1) << err;
  EXPECT_NE(out.find("word.d2"), std::string::npos) << out;
  // The look-up reads the whole dictionary, and the listing the damaged block.
  EXPECT_EQ(CliOn(dir.path(), {"lookup", "земля"}, &out, &err), 1) << err;
  EXPECT_NE(err.find("word.d2"), std::string::npos) << err;
  EXPECT_EQ(CliOn(dir.path(), {"words", "--count", "3", "свет"}, &out, &err), 1) << err;
  EXPECT_NE(err.find("word.d2"), std::string::npos) << err;

  std::string sound;
  ASSERT_EQ(Cli({"search", "--refs", "ЗЕМЛЯ"}, &sound, &err), 0) << err;
  ASSERT_GT(Lines(sound), 10);
  EXPECT_EQ(CliOn(dir.path(), {"search", "--refs", "ЗЕМЛЯ"}, &out, &err), 0) << err;
  EXPECT_EQ(out, sound);
}

}  // namespace
}  // namespace zelmar
