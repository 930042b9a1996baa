/*
 * Exercises the merge of new verses into a found list, over a five-verse database and a fake word
 * index. The verse set and the highlighted positions live in the fixture and pass from one search
 * to the next, so the expected values depend on the order of the calls. The book limit is shared
 * state outside the fixture: each search is cut to whatever BuildBookLimit set last.
 */
#include "engine/search/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database.h"
#include "tests/support/fake_index.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::FakeIndex;

// Verses 0, 1 (Бытие 1), 2 (Бытие 2), 3, 4 (От Матфея 1).
class SearchTest : public ::testing::Test {
 protected:
  // The database must be open before the last two checks, which read the open text store. The book
  // limit outlives a test, so choosing all books here undoes what the previous test left.
  void SetUp() override {
    // SearchWith takes just the verse count from this text; the matches come from kLists. A change
    // here has to be repeated there by hand.
    const std::vector<testing::FixtureChapter> chapters = {
        {0, 1, {"свет", "тьма"}},
        {0, 2, {"вода"}},
        {50, 1, {"мир свет", "мир"}},
    };
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
    ASSERT_EQ(TotalVerses(), 5);
    ASSERT_EQ(BuildBookLimit(AllBooks()), 5);
  }
  void TearDown() override { CloseDatabase(); }

  // query: UTF-8, as typed.
  Status Run(const std::string& query, char mode) {
    FakeIndex index(kWords, kLists);
    return SearchWith(index, query, found_, hits_, mode);
  }

  // Lists the verses in ascending order; a negative verse number ends the walk.
  std::vector<int32_t> Found() const {
    std::vector<int32_t> out;
    for (int32_t v = found_.FirstSet(); v >= 0; v = found_.NextSet(v)) out.push_back(v);
    return out;
  }
  std::vector<uint32_t> Highlighted() const {
    std::vector<uint32_t> out;
    for (HitsCursor c(hits_); c.Valid(); c.Next()) out.push_back(c.Position());
    return out;
  }

  // Each word leads to the keys of its lists in kLists. The kUnreadable key makes the evaluation
  // end in a read error.
  const std::map<std::string, std::vector<int32_t>> kWords = {
      {"свет", {1}}, {"тьма", {2}}, {"вода", {3}}, {"мир", {4}}, {"плохо", {FakeIndex::kUnreadable}}};
  // A position is verse * 64 + word, with words counted from 1: 3 * 64 + 2 is the second word of
  // verse 3, «свет» in «мир свет».
  const std::map<int32_t, std::vector<uint32_t>> kLists = {
      {1, {0 * 64 + 1, 3 * 64 + 2}}, {2, {1 * 64 + 1}}, {3, {2 * 64 + 1}}, {4, {3 * 64 + 1, 4 * 64 + 1}}};

  testing::TempDir dir_;
  // Must have as many bits as the database has verses: Combine treats an old list of another size
  // as empty.
  BitVector found_{5};
  Hits hits_{1, 4096};
};

TEST_F(SearchTest, BuildBookLimitCountsTheVersesOfTheChosenBooks) {
  EXPECT_EQ(BuildBookLimit(BookGroupTable[2].books), 3);  // Old Testament
  EXPECT_EQ(BuildBookLimit(BookGroupTable[3].books), 2);  // New Testament
  EXPECT_TRUE(BookLimit().Contains(3) && BookLimit().Contains(4) && !BookLimit().Contains(2));
  BookSet lacking{};
  // A book without chapters is skipped, so the limit comes out empty and no error is raised.
  lacking[1] = 1;  // Исход: not in this database
  EXPECT_EQ(BuildBookLimit(lacking), 0);
  EXPECT_EQ(BuildBookLimit(BookGroupTable[1].books), 0);
}

TEST_F(SearchTest, ModesMergeTheNewVersesIntoTheFoundList) {
  ASSERT_TRUE(Run("свет", kModeReplace).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(Highlighted(), (std::vector<uint32_t>{1, 3 * 64 + 2}));

  // Include: old verses stay, the highlighted words are only the new query's.
  ASSERT_TRUE(Run("тьма | вода", kModeInclude).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Highlighted(), (std::vector<uint32_t>{64 + 1, 2 * 64 + 1}));

  // {0, 1, 2, 3} and the new {3, 4} share verse 3.
  ASSERT_TRUE(Run("мир", kModeRefine).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{3}));

  // {3} grows to {2, 3, 4}; excluding {3, 4} then leaves verse 2.
  ASSERT_TRUE(Run("вода | мир", kModeInclude).ok());
  ASSERT_TRUE(Run("мир", kModeExclude).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{2}));
  // The positions are those of the last query even in exclude mode, so here they lie in verses
  // that are no longer found.
  EXPECT_EQ(Highlighted(), (std::vector<uint32_t>{3 * 64 + 1, 4 * 64 + 1}));

  // The same query twice in replace mode gives the same list and words.
  ASSERT_TRUE(Run("свет мир", kModeReplace).ok());
  const auto verses = Found();
  const auto words = Highlighted();
  ASSERT_TRUE(Run("свет мир", kModeReplace).ok());
  EXPECT_EQ(Found(), verses);
  EXPECT_EQ(Highlighted(), words);
  EXPECT_EQ(found_.Count(), 1);
}

TEST_F(SearchTest, ChecksComeInTheirOrderAndChangeNothing) {
  ASSERT_TRUE(Run("свет", kModeReplace).ok());  // found: 0, 3
  const BitVector verses = found_;
  const std::vector<uint32_t> words = Highlighted();
  const BookSet none{};

  using Code = Status::Code;
  struct Case {
    const char* query;
    char mode;
    const BookSet* books;  // null: all books
    Code code;
    std::string message;  // code page 1251
    // A refused character is reported at its own index from 0, as 7 for the «і» of «свет світ». An
    // unexpected or unknown word is reported just past it: 6 for «свет )», 3 for «нет». After a
    // line break the count starts again.
    int position;         // -1: none
  } cases[] = {
      {"свет )", kModeReplace, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryExpectedWord), 6},
      {"свет )", kModeReplace, &none, Code::kInvalidArgument, ErrorMessageOf(kQueryExpectedWord), 6},
      {"нет", kModeInclude, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryUnknownWord), 3},
      {"свет плохо", kModeReplace, nullptr, Code::kCorruption, ErrorMessageOf(kQueryReadError), -1},
      // A query matching nothing is reported before an empty book set.
      {"свет ~ свет", kModeReplace, nullptr, Code::kNotFound, kMessageNoVerse, -1},
      {"свет ~ свет", kModeInclude, &none, Code::kNotFound, kMessageNoVerse, -1},
      {"свет", kModeReplace, &none, Code::kNotFound, kMessageNoBooks, -1},
      {"тьма", kModeInclude, &BookGroupTable[3].books, Code::kNotFound, kMessageOutsideBooks, -1},
      {"тьма", kModeRefine, nullptr, Code::kNotFound, kMessageNothingLeft, -1},
      // Excluding a query that matches every found verse leaves nothing.
      {"свет", kModeExclude, nullptr, Code::kNotFound, kMessageNothingLeft, -1},
      {"свет | мир", kModeExclude, nullptr, Code::kNotFound, kMessageNothingLeft, -1},
      // The typed text: positions count its characters, not its bytes; a character
      // that is no Russian letter, digit or operator is refused where it stands.
      {"свет світ", kModeReplace, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryBadCharacter), 7},
      {"свет №", kModeReplace, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryBadCharacter), 5},
      {"свет \xFF тьма", kModeReplace, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryBadCharacter), 5},
      {"свет\nмир )", kModeReplace, nullptr, Code::kInvalidArgument, ErrorMessageOf(kQueryExpectedWord), 5},
  };
  for (const Case& c : cases) {
    // Set anew for each case, or the empty set of one case would decide the next.
    BuildBookLimit(c.books != nullptr ? *c.books : AllBooks());
    const Status e = Run(c.query, c.mode);
    ASSERT_FALSE(e.ok()) << c.query;
    EXPECT_EQ(e.code(), c.code) << c.query;
    EXPECT_EQ(e.message(), c.message) << c.query << " " << c.mode;
    EXPECT_EQ(e.position(), c.position) << c.query;
    EXPECT_TRUE(found_ == verses) << c.query;
    EXPECT_EQ(Highlighted(), words) << c.query;
  }

  // Refining an empty found list always ends with nothing left.
  BuildBookLimit(AllBooks());
  // Five bits again, so that the list is empty by its contents and not by a size mismatch.
  found_ = BitVector(5);
  EXPECT_EQ(Run("свет", kModeRefine).message(), kMessageNothingLeft);
}

TEST_F(SearchTest, TypedTextIsReadAsTheParserReadsIt) {
  // ё/Ё as е/Е, quotes, dashes and the no-break space as blanks, one byte for each
  // character; the rest refused.
  EXPECT_EQ(QueryTextTo866("Всё ЁЖ"), testing::Cp866("Все ЕЖ"));
  // Four separators stand between the words, and each gives one blank; the two bytes C2 A0 are a
  // single character.
  EXPECT_EQ(QueryTextTo866("«свет»\xC2\xA0—„тьма“"), testing::Cp866(" свет    тьма "));
  EXPECT_EQ(QueryTextTo866("a1 (&|~/+-)"), "a1 (&|~/+-)");
  // The last byte opens a two-byte sequence that never ends, and counts as one refused character.
  EXPECT_EQ(QueryTextTo866("і№\xFF\xD1"), "\xFF\xFF\xFF\xFF");
  // QueryTextTo866 keeps the case of letters, so matching «СВЕТ» to «свет» is left to the steps
  // after it.
  ASSERT_TRUE(Run("«СВЕТ»", kModeReplace).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{0, 3}));
}

TEST_F(SearchTest, TakeTopicLimitsTheTopicAndDropsTheHighlights) {
  ASSERT_TRUE(Run("свет", kModeReplace).ok());  // found: 0, 3
  BitVector empty(5);
  EXPECT_EQ(TakeTopicWith(found_, hits_, empty, kModeReplace).message(), kMessageEmptyTopic);

  BitVector topic(5);
  topic.Set(1);
  topic.Set(4);
  // TakeTopicWith judges emptiness by Count(), so the count is refreshed after setting bits.
  topic.Recount();
  BuildBookLimit(BookSet{});
  // This check comes before the topic is cut to the limit, so topic still holds 1 and 4
  // afterwards.
  EXPECT_EQ(TakeTopicWith(found_, hits_, topic, kModeReplace).message(), kMessageNoBooks);
  BuildBookLimit(BookGroupTable[4].books);  // Pentateuch: verses 0 .. 2
  // A set of its own, because the call clears verse 4 from it even though it fails.
  BitVector nt(5);
  nt.Set(4);
  nt.Recount();
  EXPECT_EQ(TakeTopicWith(found_, hits_, nt, kModeReplace).message(), kMessageOutsideBooks);
  // A copy, since the call narrows its argument to {1} before finding nothing in common with {0,
  // 3}; topic must stay whole for the last call.
  BitVector refine = topic;
  const Status nothingLeft = TakeTopicWith(found_, hits_, refine, kModeRefine);
  EXPECT_TRUE(nothingLeft.IsNotFound());
  EXPECT_EQ(nothingLeft.message(), kMessageNothingLeft);
  EXPECT_EQ(Found(), (std::vector<int32_t>{0, 3}));
  EXPECT_FALSE(hits_.Empty());

  EXPECT_TRUE(TakeTopicWith(found_, hits_, topic, kModeReplace).ok());
  EXPECT_EQ(Found(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(hits_.Empty());
  EXPECT_EQ(topic.Count(), 1) << "the topic is limited to the chosen books";
}

}  // namespace
}  // namespace zelmar
