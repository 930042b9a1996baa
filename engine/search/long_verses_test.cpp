#include "engine/search/long_verses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "tests/support/fake_index.h"

namespace zelmar {
namespace {

using testing::Cp866;
using testing::FakeIndex;

std::vector<uint32_t> Positions(const Hits* list) {
  std::vector<uint32_t> out;
  if (list == nullptr) return out;
  for (HitsCursor c(*list); c.Valid(); c.Next()) out.push_back(c.Position());
  return out;
}

TEST(SpliceLongVersesTest, ReplacesTheVersesItIsGivenAndKeepsTheRest) {
  // Against the definition: the list's positions outside the given verses, the
  // given verses' words below 63 and a 63 for any word from it on, ascending, once;
  // the long-verse words of the given verses replaced by theirs.
  std::mt19937 rng(6363);
  for (int round = 0; round < 2000; ++round) {
    std::set<uint32_t> inList;
    for (int i = static_cast<int>(rng() % 40); i > 0; --i) inList.insert(64 * (rng() % 12) + 1 + rng() % 63);
    Hits list;
    for (uint32_t p : inList) ASSERT_TRUE(list.Append(p));
    std::vector<uint64_t> oldLong;
    for (uint32_t v = 0; v < 12; v += 3) oldLong.push_back(Hits::LongVerseWord(v, 70 + v));
    list.SetLongVerseWords(oldLong);
    std::map<int32_t, std::vector<uint32_t>> exact;
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
      std::vector<uint32_t>& words = exact[static_cast<int32_t>(rng() % 14)];  // 12, 13: past the list
      for (int k = static_cast<int>(rng() % 5); k > 0; --k) words.push_back(1 + rng() % 90);
    }
    std::set<uint32_t> expected;
    for (uint32_t p : inList) {
      if (exact.count(static_cast<int32_t>(p >> 6)) == 0) expected.insert(p);
    }
    std::vector<uint64_t> expectedLong;
    for (uint64_t k : oldLong) {
      if (exact.count(static_cast<int32_t>(k >> 32)) == 0) expectedLong.push_back(k);
    }
    for (const auto& [verse, words] : exact) {
      for (uint32_t w : words) {
        expected.insert(64 * static_cast<uint32_t>(verse) + std::min<uint32_t>(w, kLastWordNumber));
        if (w >= kLastWordNumber) expectedLong.push_back(Hits::LongVerseWord(static_cast<uint32_t>(verse), w));
      }
    }
    std::sort(expectedLong.begin(), expectedLong.end());
    expectedLong.erase(std::unique(expectedLong.begin(), expectedLong.end()), expectedLong.end());
    ASSERT_TRUE(SpliceLongVerses(exact, list));
    ASSERT_EQ(Positions(&list), std::vector<uint32_t>(expected.begin(), expected.end())) << "round " << round;
    std::vector<uint64_t> gotLong = list.LongVerseWords();
    gotLong.erase(std::unique(gotLong.begin(), gotLong.end()), gotLong.end());
    ASSERT_EQ(gotLong, expectedLong) << "round " << round;
  }
}

// In a verse of at most 63 words the lists are exact, so evaluating the tree on the
// verse's own words must give what the merges give.
TEST(EvaluateInVerseTest, AgreesWithTheMergesOnShortVerses) {
  std::mt19937 random(12345);
  const char* queries[] = {"а б",          "а /+1 б",      "а /-1 б",   "а /(2 5) б", "а /3 б",
                           "а ~ б",        "а ~/+1 б",     "а | б",     "(а | б) /+2 в", "а ~/(-3 -1) (б в)",
                           "а /(-2 4) б в", "(а ~ б) | в"};
  const uint32_t verse = 7;
  for (int round = 0; round < 200; ++round) {
    std::map<int32_t, std::vector<uint32_t>> lists;
    std::map<int32_t, std::vector<uint32_t>> words;
    for (int32_t key = 1; key <= 3; ++key) {
      for (uint32_t w = 1; w <= 20; ++w) {
        if (random() % 4 == 0) {
          lists[key].push_back(verse * 64 + w);
          words[key].push_back(w);
        }
      }
    }
    for (const char* q : queries) {
      FakeIndex index({{"а", {1}}, {"б", {2}}, {"в", {3, 1}}}, lists);
      const ResolvedQuery r = ResolveQuery(ParseQuery(Cp866(q)), index);
      ASSERT_TRUE(r.fault.ok()) << q;
      std::vector<uint32_t> expected;
      for (uint32_t w : EvaluateInVerse(r, words)) expected.push_back(verse * 64 + w);
      const QueryResult merged = EvaluateQuery(r, index);
      EXPECT_EQ(Positions(merged.list.get()), expected) << q << " round " << round;
    }
  }
}

// Verse 1: "х а б" (short). Verse 3: 62 words "ф", then а б в а ф ф (words 63-68).
// Entry 10 is the word of the forms а and в, entry 20 that of б; each form has its
// own list too. «в» stands only past the 62nd word: the lists cannot place it, the
// look-up can.
// Verse 5: 62 words "ш", then г (63 words in all). Verse 7: 62 words "ш", then д г е
// (words 63-65). Entry 30 is the word of г and д, entry 40 that of е. «г» has no
// position below 63: its first one, word 63 of verse 5, names it alone, and it
// decides between the two entries that its look-up finds (40 as well as 30).
// «д» and «е» stand only past the 62nd word. As in a database, the look-up of a
// form finds every entry that holds one of its words.
class FixtureVerses : public LongVerseSource {
 public:
  FixtureVerses() {
    verses_[1] = {Cp866("х"), Cp866("а"), Cp866("б")};
    std::vector<std::string>& v = verses_[3];
    v.assign(62, Cp866("ф"));
    for (const char* w : {"а", "б", "в", "а", "ф", "ф"}) v.push_back(Cp866(w));
    forms_[Cp866("х")] = {1000000, {1 * 64 + 1}};
    forms_[Cp866("а")] = {1000001, {1 * 64 + 2, 3 * 64 + 63}};
    forms_[Cp866("б")] = {1000002, {1 * 64 + 3, 3 * 64 + 63}};
    forms_[Cp866("в")] = {1000003, {3 * 64 + 63}};
    std::vector<uint32_t> f;
    for (uint32_t w = 1; w <= 63; ++w) f.push_back(3 * 64 + w);
    forms_[Cp866("ф")] = {1000004, f};
    for (const int32_t verse : {5, 7}) {
      std::vector<std::string>& w = verses_[verse];
      w.assign(62, Cp866("ш"));
      for (const char* word : verse == 5 ? std::vector<const char*>{"г"} : std::vector<const char*>{"д", "г", "е"}) {
        w.push_back(Cp866(word));
      }
    }
    forms_[Cp866("г")] = {1000005, {5 * 64 + 63, 7 * 64 + 63}};
    forms_[Cp866("д")] = {1000006, {7 * 64 + 63}};
    forms_[Cp866("е")] = {1000007, {7 * 64 + 63}};
    std::vector<uint32_t> sh;
    for (const uint32_t verse : {5u, 7u}) {
      for (uint32_t w = 1; w <= (verse == 5 ? 62u : 63u); ++w) sh.push_back(verse * 64 + w);
    }
    // Verse 9: 61 words "ш", then к ш ш л (words 62-65); entry 50 is к's word, 60 л's.
    std::vector<std::string>& nine = verses_[9];
    nine.assign(61, Cp866("ш"));
    for (const char* w : {"к", "ш", "ш", "л"}) nine.push_back(Cp866(w));
    for (uint32_t w = 1; w <= 61; ++w) sh.push_back(9 * 64 + w);
    sh.push_back(9 * 64 + 63);
    forms_[Cp866("ш")] = {1000008, sh};
    forms_[Cp866("к")] = {1000009, {9 * 64 + 62}};
    forms_[Cp866("л")] = {1000010, {9 * 64 + 63}};
  }
  bool VerseWords(int32_t verse, std::vector<SourceWord>* words) override {
    ++verseReads;
    if (verse == unreadableVerse || verses_.count(verse) == 0) return false;
    const std::vector<std::string>& w = verses_[verse];
    for (size_t n = 0; n < w.size(); ++n) words->push_back({verse, static_cast<uint32_t>(n + 1), w[n]});
    return true;
  }
  bool EntryList(int32_t key, std::vector<uint32_t>* positions) override {
    const auto it = lists.find(key);
    if (it == lists.end()) return false;
    *positions = it->second;
    return true;
  }
  bool FormListHead(std::string_view form, int32_t* key, std::vector<uint32_t>* positions) override {
    ++formReads;
    const auto it = forms_.find(std::string(form));
    if (it == forms_.end()) return false;
    *key = it->second.first;
    positions->clear();
    for (uint32_t p : it->second.second) {
      positions->push_back(p);
      if (p % 64 != 0 && p % 64 < 63) break;
    }
    return true;
  }
  void LookUpKeys(std::string_view form, std::vector<int32_t>* keys) override {
    ++lookUps;
    keys->clear();
    const auto it = lookUp_.find(std::string(form));
    if (it != lookUp_.end()) *keys = it->second;
  }
  bool ExactFormOf(int32_t key, std::string* form) override {
    if (!exactFormsKnown) return false;
    for (const auto& [text, list] : forms_) {
      if (list.first == key) {
        *form = text;
        return true;
      }
    }
    return false;
  }
  bool exactFormsKnown = true;

  int unreadableVerse = -1;
  int verseReads = 0;
  int formReads = 0;
  int lookUps = 0;
  std::map<int32_t, std::vector<uint32_t>> lists;

 private:
  std::map<int32_t, std::vector<std::string>> verses_;
  std::map<std::string, std::pair<int32_t, std::vector<uint32_t>>> forms_;
  std::map<std::string, std::vector<int32_t>> lookUp_ = {
      {Cp866("а"), {10}}, {Cp866("в"), {10}}, {Cp866("б"), {20}}, {Cp866("д"), {30}}, {Cp866("г"), {40, 30}},
      {Cp866("е"), {40}}, {Cp866("к"), {50}}, {Cp866("л"), {60}}};
};

// Lower-case words find their entry, words in capitals their exact form.
class FixtureIndex : public FakeIndex {
 public:
  explicit FixtureIndex(std::map<int32_t, std::vector<uint32_t>> lists)
      : FakeIndex({{"а", {10}}, {"б", {20}}, {"г", {30}}, {"е", {40}}, {"ф", {1000004}}, {"х", {1000000}},
                   {"к", {50}}, {"л", {60}}},
                  std::move(lists)) {}
  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override {
    if (capitals == 0) return FakeIndex::LookUpWord(word, capitals, entries);
    const int32_t key = word == Cp866("а")   ? 1000001
                        : word == Cp866("в") ? 1000003
                        : word == Cp866("х") ? 1000000
                        : word == Cp866("г") ? 1000005
                        : word == Cp866("д") ? 1000006
                                             : -1;
    if (key < 0) return 0;
    entries.push_back(WordEntry{key, 0, 0, 1});
    return 1;
  }
};

std::map<int32_t, std::vector<uint32_t>> FixtureLists() {
  std::map<int32_t, std::vector<uint32_t>> lists = {{10, {1 * 64 + 2, 3 * 64 + 63}},   {20, {1 * 64 + 3, 3 * 64 + 63}},
                         {1000000, {1 * 64 + 1}},           {1000001, {1 * 64 + 2, 3 * 64 + 63}},
                         {1000003, {3 * 64 + 63}},          {1000004, {}}};
  for (uint32_t w = 1; w <= 63; ++w) lists[1000004].push_back(3 * 64 + w);
  lists[30] = {5 * 64 + 63, 7 * 64 + 63};
  lists[40] = {7 * 64 + 63};
  lists[1000005] = {5 * 64 + 63, 7 * 64 + 63};
  lists[1000006] = {7 * 64 + 63};
  lists[50] = {9 * 64 + 62};
  lists[60] = {9 * 64 + 63};
  return lists;
}

// The evaluated list of the query over the fixture, then corrected (by index when
// given, else by one of its own); *ok is the correction's result.
std::unique_ptr<Hits> Corrected(const std::string& query, FixtureVerses& source, bool* ok,
                                LongVerseIndex* index = nullptr,
                                LongVerseDetail detail = LongVerseDetail::kPositions) {
  source.lists = FixtureLists();
  FixtureIndex fixture(source.lists);
  const ResolvedQuery r = ResolveQuery(ParseQuery(Cp866(query)), fixture);
  EXPECT_TRUE(r.fault.ok()) << query;
  std::unique_ptr<Hits> list = EvaluateQuery(r, fixture).list;
  if (!list) list = std::make_unique<Hits>();
  LongVerseIndex own(source);
  *ok = (index != nullptr ? *index : own).Correct(r, *list, detail);
  return list;
}

struct CorrectionCase {
  const char* query;
  std::vector<uint32_t> positions;
  std::vector<uint64_t> lateWords;
};

std::vector<uint64_t> Late(uint32_t verse, std::vector<uint32_t> words) {
  std::vector<uint64_t> out;
  for (uint32_t w : words) out.push_back(Hits::LongVerseWord(verse, w));
  return out;
}

std::vector<CorrectionCase> CorrectionCases() {
  const uint32_t v3 = 3 * 64 + 63, v5 = 5 * 64 + 63, v7 = 7 * 64 + 63;
  return {
      // Entry 10 stands for words 63, 65, 66 of verse 3, entry 20 for word 64.
      {"а /+1 б", {1 * 64 + 2, 1 * 64 + 3, v3}, Late(3, {63, 64})},
      {"б /+1 а", {v3}, Late(3, {64, 65})},
      {"а /0 б", {}, {}},  // they share position 63 but are different words
      {"а ~/+1 б", {v3}, Late(3, {65, 66})},
      {"а /(2 3) б", {}, {}},
      {"а", {1 * 64 + 2, v3}, Late(3, {63, 65, 66})},
      // Exact forms: «а» is words 63 and 66, «в» word 65.
      {"А /-1 В", {v3}, Late(3, {65, 66})},
      {"В", {v3}, Late(3, {65})},
      // Words up to the 62nd come straight from the lists.
      {"ф /+1 а", {3 * 64 + 62, v3}, Late(3, {63})},
      // Entry 30 stands for words 63 and 64 of verse 7 (д by the look-up, г by its
      // position in verse 5), entry 40 for word 65 only.
      {"г", {v5, v7}, Late(7, {63, 64})},
      {"е", {v7}, Late(7, {65})},
      {"г /+1 е", {v7}, Late(7, {64, 65})},
      {"г ~/+1 е", {v5, v7}, Late(7, {63})},
      {"е /-2 г", {v7}, Late(7, {63, 65})},
      {"Г", {v5, v7}, Late(7, {64})},
      {"Д /+1 Г", {v7}, Late(7, {63, 64})},
      {"е | Д", {v7}, Late(7, {63, 65})},
  };
}

TEST(LongVerseIndexTest, DistancesAndWordsInALongVerseAreThoseOfItsOwnWords) {
  for (const CorrectionCase& c : CorrectionCases()) {
    FixtureVerses source;
    bool ok = false;
    const std::unique_ptr<Hits> list = Corrected(c.query, source, &ok);
    ASSERT_TRUE(ok) << c.query;
    EXPECT_EQ(Positions(list.get()), c.positions) << c.query;
    EXPECT_EQ(list->LongVerseWords(), c.lateWords) << c.query;
  }
}

// What one search learns (verses read, forms placed, the entries' true words) must
// not change what a later one finds.
TEST(LongVerseIndexTest, OneIndexCorrectsEveryQueryAsAFreshOneInAnyOrder) {
  std::vector<CorrectionCase> cases = CorrectionCases();
  std::mt19937 rng(63);
  for (int round = 0; round < 6; ++round) {
    if (round == 1) std::reverse(cases.begin(), cases.end());
    if (round > 1) std::shuffle(cases.begin(), cases.end(), rng);
    FixtureVerses source;
    LongVerseIndex index(source);
    for (const CorrectionCase& c : cases) {
      bool ok = false;
      const std::unique_ptr<Hits> list = Corrected(c.query, source, &ok, &index);
      ASSERT_TRUE(ok) << c.query;
      EXPECT_EQ(Positions(list.get()), c.positions) << c.query << " round " << round;
      EXPECT_EQ(list->LongVerseWords(), c.lateWords) << c.query << " round " << round;
    }
  }
}

std::vector<uint32_t> VersesOf(const Hits* list) {
  std::vector<uint32_t> verses;
  for (uint32_t p : Positions(list)) {
    if (verses.empty() || verses.back() != p / 64) verses.push_back(p / 64);
  }
  return verses;
}

// Asked for verses only, the correction must find the verses the full one finds,
// and read no verse where the lists already tell.
TEST(LongVerseIndexTest, VersesOnlyFindTheVersesOfTheFullCorrection) {
  std::vector<std::string> queries;
  for (const CorrectionCase& c : CorrectionCases()) queries.push_back(c.query);
  for (const char* q : {"ф /+1 ф", "ф а", "ф /-1 а", "а ф /(1 2) б", "ф ~/+1 а", "ф ~/70 а", "(ф /+1 ф) ~ х", "а | ф", "г е",
                        "(а | г) /+1 (б | е)",
                        // Verse 9: the merges find к /+3 л nowhere and к ~/+3 л there, and
                        // the words say the opposite.
                        "к /+3 л", "к ~/+3 л"}) {
    queries.push_back(q);
  }
  for (const std::string& q : queries) {
    FixtureVerses full;
    FixtureVerses lean;
    bool fullOk = false;
    bool leanOk = false;
    const std::unique_ptr<Hits> all = Corrected(q, full, &fullOk);
    const std::unique_ptr<Hits> verses = Corrected(q, lean, &leanOk, nullptr, LongVerseDetail::kVerses);
    ASSERT_TRUE(fullOk && leanOk) << q;
    EXPECT_EQ(VersesOf(verses.get()), VersesOf(all.get())) << q;
    EXPECT_LE(lean.verseReads, full.verseReads) << q;
  }
  // A union, and a phrase the lists place below word 63 of the long verse, need no
  // verse read; the full correction reads verse 3 for both.
  for (const char* q : {"а", "ф /+1 ф"}) {
    FixtureVerses full;
    FixtureVerses lean;
    bool ok = false;
    Corrected(q, full, &ok);
    ASSERT_TRUE(ok) << q;
    const std::unique_ptr<Hits> verses = Corrected(q, lean, &ok, nullptr, LongVerseDetail::kVerses);
    ASSERT_TRUE(ok) << q;
    EXPECT_GT(full.verseReads, 0) << q;
    EXPECT_EQ(lean.verseReads, 0) << q;
    EXPECT_EQ(lean.formReads, 0) << q;
    EXPECT_EQ(VersesOf(verses.get()).back(), 3u) << q;
  }
}

// The look-up of a form finds every entry that holds one of its words, so a form
// whose look-up finds none of the query's entries is never read.
TEST(LongVerseIndexTest, AFormWhoseLookUpFindsNoneOfTheEntriesIsNotRead) {
  FixtureVerses source;
  bool ok = false;
  const std::unique_ptr<Hits> list = Corrected("г", source, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(list->LongVerseWords(), Late(7, {63, 64}));
  EXPECT_EQ(source.formReads, 1);  // «д»; not «е», whose look-up finds only entry 40
}

// An exact form's own list holds only that form: no other form is read for it, and
// without knowing the form every one is.
TEST(LongVerseIndexTest, OnlyTheFormOfAnExactFormsListIsRead) {
  for (const bool known : {true, false}) {
    FixtureVerses source;
    source.exactFormsKnown = known;
    bool ok = false;
    const std::unique_ptr<Hits> list = Corrected("В", source, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(list->LongVerseWords(), Late(3, {65}));
    // «в»; else «а» and «б» (in verse 3 from the 63rd word on) as well.
    EXPECT_EQ(source.formReads, known ? 1 : 3) << known;
  }
}

// One verse of 9000 different words, each seen only there: the index numbers far
// more forms than it first makes room for.
class ManyFormsVerse : public LongVerseSource {
 public:
  ManyFormsVerse() {
    for (int n = 0; n < 9000; ++n) words_.push_back(Cp866("ж") + std::to_string(n));
  }
  bool VerseWords(int32_t verse, std::vector<SourceWord>* words) override {
    if (verse != 0) return false;
    for (size_t n = 0; n < words_.size(); ++n) words->push_back({0, static_cast<uint32_t>(n + 1), words_[n]});
    return true;
  }
  bool EntryList(int32_t key, std::vector<uint32_t>* positions) override {
    *positions = {63};
    return key == 1;
  }
  bool FormListHead(std::string_view form, int32_t* key, std::vector<uint32_t>* positions) override {
    *key = 1000000 + static_cast<int32_t>(std::stoi(std::string(form.substr(1))));
    *positions = {63};
    return true;
  }
  void LookUpKeys(std::string_view form, std::vector<int32_t>* keys) override {
    keys->clear();
    if (form == words_[7000]) keys->push_back(1);
  }

 private:
  std::vector<std::string> words_;
};

TEST(LongVerseIndexTest, AVerseOfThousandsOfFormsIsCorrected) {
  ManyFormsVerse source;
  FakeIndex fake({{"а", {1}}}, {{1, {63}}});
  const ResolvedQuery r = ResolveQuery(ParseQuery(Cp866("а")), fake);
  std::unique_ptr<Hits> list = EvaluateQuery(r, fake).list;
  ASSERT_TRUE(list);
  LongVerseIndex index(source);
  ASSERT_TRUE(index.Correct(r, *list));
  EXPECT_EQ(Positions(list.get()), std::vector<uint32_t>{63});
  EXPECT_EQ(list->LongVerseWords(), Late(0, {7001}));
}

TEST(LongVerseIndexTest, ShortVersesAreLeftAloneAndReadFailuresReported) {
  bool ok = false;
  // No position 63: no verse is read, the list stays.
  FixtureVerses quiet;
  std::unique_ptr<Hits> list = Corrected("Х", quiet, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(quiet.verseReads, 0);
  EXPECT_EQ(Positions(list.get()), (std::vector<uint32_t>{1 * 64 + 1}));

  // Position 63 of a verse of at most 63 words names one word: nothing changes.
  FixtureVerses source;
  source.lists = {{5, {1 * 64 + 63}}};
  FakeIndex fake({{"а", {5}}}, source.lists);
  const ResolvedQuery r = ResolveQuery(ParseQuery(Cp866("а")), fake);
  list = EvaluateQuery(r, fake).list;
  ASSERT_TRUE(list);
  LongVerseIndex index(source);
  EXPECT_TRUE(index.Correct(r, *list));
  EXPECT_EQ(Positions(list.get()), (std::vector<uint32_t>{1 * 64 + 63}));
  EXPECT_TRUE(list->LongVerseWords().empty());

  // A long verse that cannot be read fails the correction and leaves the list.
  FixtureVerses failing;
  failing.unreadableVerse = 3;
  list = Corrected("а /+1 б", failing, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Positions(list.get()), (std::vector<uint32_t>{1 * 64 + 2, 1 * 64 + 3}));
}

}  // namespace
}  // namespace zelmar
