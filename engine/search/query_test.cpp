#include "engine/search/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "tests/support/fake_request.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::FakeRequest;

// The tree as text: leaves are their entry keys, operators show their range when
// it is not the default.
std::string Shape(const tNode* n) {
  if (n == nullptr) return "null";
  if (n->op == 'i') return std::to_string(n->entry.key);
  std::string range;
  if (n->lo != kDefaultLo || n->hi != kDefaultHi) {
    range = "/" + std::to_string(n->lo) + ".." + std::to_string(n->hi);
  }
  return "(" + Shape(n->left.get()) + " " + static_cast<char>(n->op) + range + " " +
         Shape(n->right.get()) + ")";
}

const std::map<std::string, std::vector<int32_t>> kWords = {
    {"а", {1}}, {"б", {2}}, {"сын", {9}}, {"в", {3}}, {"г", {4}}, {"слово", {5}}, {"три", {6, 7, 8}},
};

struct Parsed {
  std::string shape;
  int code;
  int position;
};

Parsed ParseQuery(const std::string& q) {
  FakeRequest r(q, kWords);
  Parse(r);
  return {r.errorCode == 0 ? Shape(r.root.get()) : std::string(), r.errorCode, r.errorPosition};
}

TEST(QueryParseTest, TreeShapes) {
  struct Case {
    const char* query;
    const char* shape;
  } cases[] = {
      {"а", "1"},
      {"  а  ", "1"},
      {"а б", "(1 & 2)"},
      {"а & б", "(1 & 2)"},
      {"а&б", "(1 & 2)"},
      {"а /128 б", "(1 & 2)"},
      {"а б в", "(1 & (2 & 3))"},
      {"а ~ б в", "(1 ~ (2 & 3))"},
      {"а | б | в", "(1 | (2 | 3))"},
      {"а б | в", "((1 & 2) | 3)"},
      {"а | б в", "(1 | (2 & 3))"},
      {"(а | б) в", "((1 | 2) & 3)"},
      {"а (б | в)", "(1 & (2 | 3))"},
      {"((а))", "1"},
      {"а /3 б", "(1 &/-3..3 2)"},
      {"а /+3 б", "(1 &/3..3 2)"},
      {"а /-3 б", "(1 &/-3..-3 2)"},
      {"а /(2 5) б", "(1 &/2..5 2)"},
      {"а /(-5 -2) б", "(1 &/-5..-2 2)"},
      {"а /(-2   +5) б", "(1 &/-2..5 2)"},
      {"а ~/+1 б", "(1 ~/1..1 2)"},
      {"а ~ /2 б", "(1 ~/-2..2 2)"},
      {"а /(2 5 ) б", "(1 &/2..5 2)"},
      {"а /(-2 5   ) б", "(1 &/-2..5 2)"},
      {"а /(5 5) б", "(1 &/5..5 2)"},
      {"а /32767 б", "(1 &/-32767..32767 2)"},
      {"а /-32768 б", "(1 &/-32768..-32768 2)"},
      // A word with several entries is a chain of unions.
      {"три", "(6 | (7 | 8))"},
      {"а три", "(1 & (6 | (7 | 8)))"},
      {"Слово", "5"},
  };
  for (const Case& c : cases) {
    const Parsed p = ParseQuery(c.query);
    EXPECT_EQ(p.code, 0) << c.query << " at " << p.position;
    EXPECT_EQ(p.shape, c.shape) << c.query;
  }
}

TEST(QueryParseTest, ErrorsWithCodeAndPosition) {
  struct Case {
    const char* query;
    int code;
    int position;
  } cases[] = {
      {"", 1, 0},
      {"   ", 1, 3},
      {"а )", 1, 3},
      {"а &", 1, 3},
      {"(а | б", 2, 6},
      {"а /(5 2) б", 9, 8},
      {"а / 3 б", 7, 4},
      {"а /( 2 5) б", 5, 5},
      {"а /(2,5) б", 5, 6},
      {"а /(2 5 б", 2, 9},
      {"а /+ 3 б", 5, 5},
      {"а /- б", 5, 5},
      {"а /x б", 7, 4},
      {"ГЛ. слово", 1, 3},
      {"сын -слово", 1, 5},
      {"а нет", 4, 5},
      {"нет а )", 4, 3},  // the first error wins
      {"а /32768 б", 5, 8},
      {"а /(1 40000) б", 5, 11},
      {"а /-99999999999 б", 5, 15},
      {"а /4294967297 б", 5, 13},  // would wrap to 1 in 32 bits
      // A union takes no distance.
      {"а | /5 б", 1, 5},
      {"а |/(3 1) б", 1, 4},
      {"а б | /+1 в", 1, 7},
      // Only Russian letters, digits, white space and ASCII: the caret is under the
      // refused character, which is refused before any syntax error.
      {"а ░ б", 11, 2},
      {"а №", 11, 2},
      {"всё", 11, 2},
      {"а\x01б", 11, 1},
      {") а\n б \x7F", 11, 3},
      {"а , б", 1, 3},
      {"а б)", 1, 4},
      {"#1 а", 1, 1},
  };
  for (const Case& c : cases) {
    const Parsed p = ParseQuery(c.query);
    EXPECT_EQ(p.code, c.code) << c.query;
    EXPECT_EQ(p.position, c.position) << c.query;
  }
}

TEST(QueryParseTest, LongWordsAndLookUps) {
  const std::string fifty(50, 'a');
  std::string letters;
  for (int i = 0; i < 50; ++i) letters += "а";
  EXPECT_EQ(ParseQuery(letters).code, kQueryWordTooLong);
  EXPECT_EQ(ParseQuery(letters).position, 50);
  EXPECT_EQ(ParseQuery(letters.substr(0, 49 * 2)).code, kQueryUnknownWord) << "49 letters fit";

  // Each word is looked up once, in lower case with its capital count, and nothing
  // more is looked up once the query is refused.
  FakeRequest r("Слово СЛОВО сын-Человеческий", kWords);
  Parse(r);
  EXPECT_EQ(r.lookups, (std::vector<std::string>{Cp866("слово/1"), Cp866("слово/5"),
                                                 Cp866("сын-человеческий/1")}));
  FakeRequest refused("нет а б", kWords);
  Parse(refused);
  EXPECT_EQ(refused.errorCode, kQueryUnknownWord);
  EXPECT_EQ(refused.lookups.size(), 1u);
}

TEST(QueryParseTest, WordsWithManyEntriesKeepThemAll) {
  std::vector<int32_t> keys;
  for (int32_t k = 100; k < 160; ++k) keys.push_back(k);
  std::map<int32_t, std::vector<uint32_t>> lists;
  for (int32_t k : keys) lists[k] = {static_cast<uint32_t>(64 * k + 1)};
  FakeRequest r("много", {{"много", keys}}, lists);
  Parse(r);
  ASSERT_EQ(r.errorCode, 0);
  std::unique_ptr<Hits> list = Evaluate(r);
  ASSERT_TRUE(list);
  int n = 0;
  for (HitsCursor c(*list); c.Valid(); c.Next()) {
    EXPECT_EQ(c.Position(), static_cast<uint32_t>(64 * (100 + n) + 1));
    ++n;
  }
  EXPECT_EQ(n, 60);
}

TEST(QueryParseTest, DeepNestingIsRefusedNotOverflowed) {
  std::string q;
  for (int i = 0; i < 5000; ++i) q += "(";
  q += "а";
  const Parsed p = ParseQuery(q);
  EXPECT_EQ(p.code, kQueryTooDeep);

  std::string words;
  for (int i = 0; i < 100; ++i) words += "а ";
  EXPECT_EQ(ParseQuery(words).code, 0);
}

std::vector<uint32_t> Positions(const Hits* list) {
  std::vector<uint32_t> out;
  if (list == nullptr) return out;
  for (HitsCursor c(*list); c.Valid(); c.Next()) out.push_back(c.Position());
  return out;
}

TEST(QueryEvaluateTest, CombinesTheListsOfTheTree) {
  // Verse 5: а at word 1, б at word 4, в at word 2; verse 9: а at 2, в at 6.
  const std::map<int32_t, std::vector<uint32_t>> lists = {
      {1, {64 * 5 + 1, 64 * 9 + 2}}, {2, {64 * 5 + 4}}, {3, {64 * 5 + 2, 64 * 9 + 6}}};
  struct Case {
    const char* query;
    std::vector<uint32_t> positions;
  } cases[] = {
      {"а б", {64 * 5 + 1, 64 * 5 + 4}},
      {"а /+3 б", {64 * 5 + 1, 64 * 5 + 4}},
      {"а /+2 б", {}},
      {"б /-3 а", {64 * 5 + 1, 64 * 5 + 4}},
      {"а /(1 1) в", {64 * 5 + 1, 64 * 5 + 2}},
      {"а ~ б", {64 * 9 + 2}},
      {"а ~/+4 в", {64 * 5 + 1}},
      {"а ~/+1 в", {64 * 9 + 2}},
      {"а | б", {64 * 5 + 1, 64 * 5 + 4, 64 * 9 + 2}},
      {"(а | б) в", {64 * 5 + 1, 64 * 5 + 2, 64 * 5 + 4, 64 * 9 + 2, 64 * 9 + 6}},
      {"а | б | в ~ б", {64 * 5 + 1, 64 * 5 + 4, 64 * 9 + 2, 64 * 9 + 6}},
  };
  for (const Case& c : cases) {
    FakeRequest r(c.query, kWords, lists);
    Parse(r);
    ASSERT_EQ(r.errorCode, 0) << c.query;
    std::unique_ptr<Hits> list = Evaluate(r);
    EXPECT_EQ(r.errorCode, 0) << c.query;
    EXPECT_EQ(Positions(list.get()), c.positions) << c.query;
    EXPECT_FALSE(r.root->list) << "the root's list goes to the caller";
  }
}

TEST(QueryEvaluateTest, StopsAtTheFirstFailingOperation) {
  {
    FakeRequest r("а б | в г", kWords);
    r.failNear = true;
    Parse(r);
    ASSERT_EQ(r.errorCode, 0);
    EXPECT_EQ(Evaluate(r), nullptr);
    EXPECT_EQ(r.errorCode, kQueryNoMemory);
    EXPECT_EQ(r.merges, 1) << "no operation after the first failure";
    EXPECT_EQ(r.reads, 2);
    EXPECT_EQ(r.errorPosition, 9);
  }
  {
    FakeRequest r("а плохо", {{"а", {1}}, {"плохо", {FakeRequest::kUnreadable}}});
    Parse(r);
    EXPECT_EQ(Evaluate(r), nullptr);
    EXPECT_EQ(r.errorCode, kQueryReadError);
    EXPECT_EQ(r.merges, 0);
  }
  {
    // A refused query evaluates nothing.
    FakeRequest r("а )", kWords);
    Parse(r);
    EXPECT_EQ(Evaluate(r), nullptr);
    EXPECT_EQ(r.errorCode, kQueryExpectedWord);
    EXPECT_EQ(r.reads, 0);
  }
}

TEST(QueryErrorMessageTest, TextsOfTheCodes) {
  FakeRequest r("а", kWords);
  EXPECT_STREQ(ErrorMessage(r), "OK");
  // Code page 1251: "Неверно задано число".
  EXPECT_STREQ(ErrorMessageOf(kQueryBadNumber), "\xCD\xE5\xE2\xE5\xF0\xED\xEE \xE7\xE0\xE4\xE0\xED\xEE \xF7\xE8\xF1\xEB\xEE");
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    EXPECT_GT(std::string(ErrorMessageOf(code)).size(), 10u) << code;
  }
  EXPECT_STRNE(ErrorMessageOf(kQueryTooDeep), ErrorMessageOf(kQueryNoMemory));
  EXPECT_STREQ(ErrorMessageOf(12), "");
}

}  // namespace
}  // namespace zelmar
