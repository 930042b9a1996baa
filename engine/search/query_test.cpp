#include "engine/search/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "tests/support/fake_index.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::FakeIndex;

// The resolved tree as text: words are their entry keys (a word of several entries
// the union chain it is evaluated as), operators show their range when it is not
// the default.
std::string Shape(const ResolvedQuery& q, const QueryNode* n) {
  if (n == nullptr) return "null";
  if (n->op == QueryNode::kWord) {
    const std::vector<WordEntry>& entries = q.EntriesOf(*n);
    std::string chain = std::to_string(entries.back().key);
    for (size_t i = entries.size() - 1; i-- > 0;) chain = "(" + std::to_string(entries[i].key) + " | " + chain + ")";
    return chain;
  }
  std::string range;
  if (n->lo != kDefaultLo || n->hi != kDefaultHi) {
    range = "/" + std::to_string(n->lo) + ".." + std::to_string(n->hi);
  }
  return "(" + Shape(q, n->left.get()) + " " + static_cast<char>(n->op) + range + " " + Shape(q, n->right.get()) +
         ")";
}

const std::map<std::string, std::vector<int32_t>> kWords = {
    {"а", {1}}, {"б", {2}}, {"сын", {9}}, {"в", {3}}, {"г", {4}}, {"слово", {5}}, {"три", {6, 7, 8}},
};

struct Parsed {
  std::string shape;
  int code;
  int position;
};

// Parsed and resolved against kWords.
Parsed Resolved(const std::string& utf8) {
  FakeIndex index(kWords);
  const ResolvedQuery r = ResolveQuery(ParseQuery(Cp866(utf8)), index);
  return {r.fault.ok() ? Shape(r, r.syntax.root.get()) : std::string(), r.fault.code, r.fault.position};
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
    const Parsed p = Resolved(c.query);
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
    const Parsed p = Resolved(c.query);
    EXPECT_EQ(p.code, c.code) << c.query;
    EXPECT_EQ(p.position, c.position) << c.query;
  }
}

TEST(QueryParseTest, LongWordsAndLookUps) {
  const std::string fifty(50, 'a');
  std::string letters;
  for (int i = 0; i < 50; ++i) letters += "а";
  EXPECT_EQ(Resolved(letters).code, kQueryWordTooLong);
  EXPECT_EQ(Resolved(letters).position, 50);
  EXPECT_EQ(Resolved(letters.substr(0, 49 * 2)).code, kQueryUnknownWord) << "49 letters fit";

  // The parse looks nothing up: it keeps each word in lower case with its capital
  // count and the column after it. The resolution looks each up once, in order, and
  // nothing more once the query is refused: not past an unknown word, not past the
  // syntax error.
  QuerySyntax syntax = ParseQuery(Cp866("Слово СЛОВО\n сын-Человеческий"));
  ASSERT_TRUE(syntax.fault.ok());
  ASSERT_EQ(syntax.words.size(), 3u);
  EXPECT_EQ(syntax.words[2].text, Cp866("сын-человеческий"));
  EXPECT_EQ(syntax.words[1].capitals, 5);
  EXPECT_EQ(syntax.words[1].position, 11);
  EXPECT_EQ(syntax.words[2].position, 17) << "a column of its own line";
  FakeIndex index(kWords);
  EXPECT_EQ(ResolveQuery(std::move(syntax), index).fault.code, kQueryUnknownWord);
  EXPECT_EQ(index.lookups, (std::vector<std::string>{Cp866("слово/1"), Cp866("слово/5"),
                                                     Cp866("сын-человеческий/1")}));
  struct Case {
    const char* query;
    size_t lookups;
  } refusals[] = {{"нет а б", 1}, {"а б ) в", 2}, {"а ) нет", 1}, {"а /x нет", 1}};
  for (const Case& c : refusals) {
    FakeIndex refused(kWords);
    EXPECT_FALSE(ResolveQuery(ParseQuery(Cp866(c.query)), refused).fault.ok()) << c.query;
    EXPECT_EQ(refused.lookups.size(), c.lookups) << c.query;
  }
}

TEST(QueryParseTest, WordsWithManyEntriesKeepThemAll) {
  std::vector<int32_t> keys;
  for (int32_t k = 100; k < 160; ++k) keys.push_back(k);
  std::map<int32_t, std::vector<uint32_t>> lists;
  for (int32_t k : keys) lists[k] = {static_cast<uint32_t>(64 * k + 1)};
  FakeIndex index({{"много", keys}}, lists);
  QueryResult r = RunQuery(Cp866("много"), index);
  ASSERT_TRUE(r.fault.ok());
  ASSERT_TRUE(r.list);
  EXPECT_EQ(index.merges, 1) << "one union of all 60 lists";
  const std::unique_ptr<Hits> list = std::move(r.list);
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
  const Parsed p = Resolved(q);
  EXPECT_EQ(p.code, kQueryTooDeep);

  std::string words;
  for (int i = 0; i < 100; ++i) words += "а ";
  EXPECT_EQ(Resolved(words).code, 0);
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
      // Chains of '&' over whole verses, a union among the operands.
      {"а б в", {64 * 5 + 1, 64 * 5 + 2, 64 * 5 + 4}},
      {"(а | б) в а", {64 * 5 + 1, 64 * 5 + 2, 64 * 5 + 4, 64 * 9 + 2, 64 * 9 + 6}},
      {"а в /+2 б", {64 * 5 + 1, 64 * 5 + 2, 64 * 5 + 4}},
  };
  for (const Case& c : cases) {
    FakeIndex index(kWords, lists);
    const QueryResult r = RunQuery(Cp866(c.query), index);
    EXPECT_TRUE(r.fault.ok()) << c.query;
    EXPECT_EQ(Positions(r.list.get()), c.positions) << c.query;
  }
}

TEST(QueryEvaluateTest, StopsAtTheFirstFailingOperation) {
  {
    FakeIndex index(kWords);
    index.failNear = true;
    const QueryResult r = RunQuery(Cp866("а б | в г"), index);
    EXPECT_EQ(r.list, nullptr);
    EXPECT_EQ(r.fault.code, kQueryNoMemory);
    EXPECT_EQ(index.merges, 1) << "no operation after the first failure";
    EXPECT_EQ(index.reads, 2);
    EXPECT_EQ(r.fault.position, 9);
  }
  {
    // A chain of three reads its operands in order and merges them from the right.
    FakeIndex index(kWords);
    index.failNear = true;
    const QueryResult r = RunQuery(Cp866("а б в"), index);
    EXPECT_EQ(r.fault.code, kQueryNoMemory);
    EXPECT_EQ(index.merges, 1);
    EXPECT_EQ(index.reads, 3);
  }
  {
    FakeIndex index({{"а", {1}}, {"плохо", {FakeIndex::kUnreadable}}});
    const QueryResult r = RunQuery(Cp866("а плохо"), index);
    EXPECT_EQ(r.list, nullptr);
    EXPECT_EQ(r.fault.code, kQueryReadError);
    EXPECT_EQ(index.merges, 0);
  }
  {
    // A refused query evaluates nothing.
    FakeIndex index(kWords);
    const QueryResult r = RunQuery(Cp866("а )"), index);
    EXPECT_EQ(r.list, nullptr);
    EXPECT_EQ(r.fault.code, kQueryExpectedWord);
    EXPECT_EQ(index.reads, 0);
  }
}

// The final correction sees the resolved query and the evaluated list; its error
// fails the evaluation at the end of the text.
TEST(QueryEvaluateTest, FinishListEndsASuccessfulEvaluation) {
  class Finishing : public FakeIndex {
   public:
    using FakeIndex::FakeIndex;
    int FinishList(const ResolvedQuery& query, Hits& list) override {
      words = query.syntax.words.size();
      length = list.Length();
      return error;
    }
    size_t words = 0;
    size_t length = 0;
    int error = 0;
  };
  const std::map<int32_t, std::vector<uint32_t>> lists = {{1, {64 * 5 + 1}}, {2, {64 * 5 + 2}}};
  Finishing ok(kWords, lists);
  EXPECT_TRUE(RunQuery(Cp866("а б"), ok).fault.ok());
  EXPECT_EQ(ok.words, 2u);
  EXPECT_GT(ok.length, 0u);
  Finishing failing(kWords, lists);
  failing.error = kQueryReadError;
  const QueryResult r = RunQuery(Cp866("а  б "), failing);
  EXPECT_EQ(r.list, nullptr);
  EXPECT_EQ(r.fault.code, kQueryReadError);
  EXPECT_EQ(r.fault.position, 5);
}

TEST(QueryErrorMessageTest, TextsOfTheCodes) {
  EXPECT_STREQ(ErrorMessageOf(kQueryOk), "OK");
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
