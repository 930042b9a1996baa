#include "engine/search/morphology.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/search/entry_keys.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/stem_hash.h"
#include "engine/search/word_index.h"
#include "engine/database.h"
#include "tests/support/cp866.h"
#include "tests/support/index_fixture.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::Cp866;

// Endings and their numbers.
enum : uint16_t { kNone = 0, kA = 1, kI = 2, kU = 3, kOm = 4, kY = 5, kOj = 6, kE = 7 };

class MorphologyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), {{0, 1, {"Стол."}}}), "");
    f_.Ending("", kNone);
    f_.Ending("а", kA);
    f_.Ending("и", kI);
    f_.Ending("у", kU);
    f_.Ending("ом", kOm);
    f_.Ending("ы", kY);
    f_.Ending("ой", kOj);
    f_.Ending("е", kE);
    masculine_ = f_.Paradigm({kNone, kA, kU, kOm, kE});  // стол, стола, столу, столом, столе
    feminine_ = f_.Paradigm({kA, kU, kY, kOj, kE});      // вода, воду, воды, водой, воде
    plural_ = f_.Paradigm({kI});                         // бори
    f_.Stem("стол", masculine_, {65, 130});
    f_.Stem("вод", feminine_, {66, 200});
    // One stem, three paradigms: firstKey, firstKey+1, firstKey+2.
    f_.Stem("бор", masculine_, {300});
    f_.Stem("бор", feminine_, {301});
    f_.Stem("бор", plural_, {302});
    // человек takes люд along (люди); both entries come back.
    f_.Stem("человек", masculine_, {400});
    f_.Stem("люд", plural_, {401});
    f_.Relate("человек", masculine_, "люд", plural_);
    f_.Unanalysed("авраам", {500, 501});
    f_.Unanalysed("ноа", {510});
    f_.Form("стола", {130});
    f_.Form("стол-вода", {600});
    f_.Form("вода", {});  // a line without keys
  }
  void TearDown() override { CloseDatabase(); }

  void Open() {
    ASSERT_EQ(f_.Write(dir_.path()), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }

  // The keys found for a word typed as utf8 (capitals counted as a lexer would).
  std::vector<int32_t> Keys(const std::string& utf8) {
    std::string word;
    int capitals = 0;
    for (char c : Cp866(utf8)) {
      const auto u = static_cast<uint8_t>(c);
      if (u >= 0x80 && u <= 0x9F) {
        ++capitals;
        word += static_cast<char>(u <= 0x8F ? u + 0x20 : u + 0x50);
      } else {
        word += c;
      }
    }
    std::vector<WordEntry> found;
    const int n = LookUpWord(word, capitals, &found);
    EXPECT_EQ(n, static_cast<int>(found.size()));
    std::vector<int32_t> keys;
    for (const WordEntry& e : found) keys.push_back(e.key);
    return keys;
  }

  testing::TempDir dir_;
  testing::IndexFixture f_;
  uint16_t masculine_ = 0;
  uint16_t feminine_ = 0;
  uint16_t plural_ = 0;
};

TEST_F(MorphologyTest, EveryFormOfAStemFindsItsEntry) {
  Open();
  const int32_t stol = f_.StemKey("стол", masculine_);
  const int32_t vod = f_.StemKey("вод", feminine_);
  for (const char* form : {"стол", "столу", "столом", "столе"}) EXPECT_EQ(Keys(form), std::vector<int32_t>{stol}) << form;
  for (const char* form : {"вода", "воду", "воды", "водой"}) EXPECT_EQ(Keys(form), std::vector<int32_t>{vod}) << form;
  // An ending the paradigm does not have matches nothing.
  EXPECT_TRUE(Keys("столы").empty());
  EXPECT_TRUE(Keys("вод").empty());
  EXPECT_TRUE(Keys("дом").empty());
}

TEST_F(MorphologyTest, AStemOfThreeParadigmsTakesEachKeyWhoseParadigmAcceptsTheEnding) {
  Open();
  const int32_t first = f_.StemKey("бор", masculine_);
  ASSERT_EQ(f_.StemKey("бор", feminine_), first + 1);
  ASSERT_EQ(f_.StemKey("бор", plural_), first + 2);
  int32_t firstKey = -1;
  std::vector<uint16_t> paradigms;
  ASSERT_TRUE(LookUpStemHash(StemHash(Cp866("бор")), &firstKey, &paradigms));
  EXPECT_EQ(firstKey, first);
  EXPECT_EQ(paradigms, (std::vector<uint16_t>{masculine_, feminine_, plural_}));

  EXPECT_EQ(Keys("бора"), (std::vector<int32_t>{first, first + 1}));  // а: masculine and feminine
  EXPECT_EQ(Keys("бор"), std::vector<int32_t>{first});                // no ending: masculine only
  EXPECT_EQ(Keys("бори"), std::vector<int32_t>{first + 2});            // и: plural only
  EXPECT_EQ(Keys("борой"), std::vector<int32_t>{first + 1});
}

TEST_F(MorphologyTest, RelatedKeysComeAfterTheEntry) {
  Open();
  EXPECT_EQ(Keys("человеку"), (std::vector<int32_t>{f_.StemKey("человек", masculine_), f_.StemKey("люд", plural_)}));
  EXPECT_EQ(Keys("люди"), std::vector<int32_t>{f_.StemKey("люд", plural_)});
}

TEST_F(MorphologyTest, AHyphenatedWordNotFoundWholeIsFoundByBothParts) {
  Open();
  EXPECT_EQ(Keys("столу-воде"), (std::vector<int32_t>{f_.StemKey("стол", masculine_), f_.StemKey("вод", feminine_)}));
  // Only the first hyphen splits, and the parts are not split again.
  EXPECT_TRUE(Keys("стол-вода-стол").empty());
  // One part unknown: the known part alone is not taken.
  EXPECT_TRUE(Keys("стол-дом").empty());
  // Unknown to the analysis: the unanalysed stem of the whole word (ноа-д + ом).
  f_.Unanalysed("ноа-д", {700});
  Open();
  EXPECT_EQ(Keys("ноа-дом"), std::vector<int32_t>{f_.UnanalysedKey("ноа-д")});
}

TEST_F(MorphologyTest, AWordInCapitalsFindsExactlyItsDictionaryForm) {
  Open();
  EXPECT_EQ(Keys("СТОЛА"), std::vector<int32_t>{f_.FormKey("стола")});
  EXPECT_EQ(Keys("стола"), std::vector<int32_t>{f_.StemKey("стол", masculine_)});
  EXPECT_EQ(Keys("Стола"), std::vector<int32_t>{f_.StemKey("стол", masculine_)});
  // In capitals but absent from the dictionary, or on a line without keys: analysed.
  EXPECT_EQ(Keys("СТОЛУ"), std::vector<int32_t>{f_.StemKey("стол", masculine_)});
  EXPECT_EQ(Keys("ВОДА"), std::vector<int32_t>{f_.StemKey("вод", feminine_)});
  // The hyphen is not counted among the capitals.
  EXPECT_EQ(Keys("СТОЛ-ВОДА"), std::vector<int32_t>{f_.FormKey("стол-вода")});
}

TEST_F(MorphologyTest, UnplacedWordsFindTheirUnanalysedStem) {
  Open();
  const int32_t avraam = f_.UnanalysedKey("авраам");
  // авраама and авраамом end in known endings: the shortest stem of 3 or more.
  for (const char* form : {"авраам", "авраама", "авраамом"}) EXPECT_EQ(Keys(form), std::vector<int32_t>{avraam}) << form;
  // ноа: the only stem of 3 or more letters is the whole word (но + а is too short).
  EXPECT_EQ(Keys("ноа"), std::vector<int32_t>{f_.UnanalysedKey("ноа")});
  EXPECT_TRUE(Keys("авра").empty());
  std::vector<EndingCandidate> candidates;
  const std::string noa = Cp866("ноа");
  EndingCandidatesOf(noa.c_str(), 3, &candidates);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(UnanalysedStemLength(candidates, 3), 3);
  EXPECT_EQ(UnanalysedStemLength({}, 7), 7);
}

TEST_F(MorphologyTest, AHashEqualToABlockSeparatorIsFound) {
  // Fill block 0 with hashes below стол's until стол's hash opens block 1.
  const uint32_t h = StemHash(Cp866("стол"));
  ASSERT_GT(h, 500u * 900u);
  auto separatorsOf = [](const StemDictionaryImage& image) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < image.index.size() / 8; ++i) {
      out.push_back(static_cast<uint32_t>(GetI32(reinterpret_cast<const uint8_t*>(image.index.data()) + 4 * i)));
    }
    return out;
  };
  int fill = 1;
  for (; fill < 500; ++fill) {
    std::vector<StemEntry> entries;
    for (int k = fill; k > 0; --k) entries.push_back({h - static_cast<uint32_t>(k) * 900, 4095});
    entries.push_back({h, masculine_});
    StemDictionaryImage image;
    std::string error;
    ASSERT_TRUE(EncodeStemDictionary(entries, &image, &error)) << error;
    const std::vector<uint32_t> separators = separatorsOf(image);
    if (std::find(separators.begin(), separators.end(), h) != separators.end()) break;
  }
  ASSERT_LT(fill, 500);
  // Each with a list, as the writer gives every stem entry that no related key reaches.
  for (int k = fill; k > 0; --k) f_.RawStem(h - static_cast<uint32_t>(k) * 900, 4095, {65});
  Open();
  EXPECT_EQ(Keys("столом"), std::vector<int32_t>{f_.StemKey("стол", masculine_)});
  // The hash just below the separator lives in block 0 and is not стол's.
  int32_t firstKey = -1;
  std::vector<uint16_t> paradigms;
  EXPECT_FALSE(LookUpStemHash(h - 1, &firstKey, &paradigms));
}

TEST_F(MorphologyTest, ResultsAreNotCutAtTheWorkingLimits) {
  // 150 paradigm numbers for one hash: all 150 entries come back, in order.
  std::vector<uint16_t> many;
  for (int p = 0; p < 150; ++p) {
    const auto number = static_cast<uint16_t>(f_.Paradigm({kA}));
    f_.Stem("мног", number, {static_cast<uint32_t>(1000 + p)});
    many.push_back(number);
  }
  // 25 related keys of one entry: all 25 follow it.
  const char* const letters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н",
                                 "о", "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ"};
  f_.Stem("сын", masculine_, {2000});
  for (int r = 0; r < 25; ++r) {
    f_.Stem(std::string("сын") + letters[r], masculine_, {static_cast<uint32_t>(2001 + r)});
    f_.Relate("сын", masculine_, std::string("сын") + letters[r], masculine_);
  }
  Open();
  const std::vector<int32_t> keys = Keys("многа");
  ASSERT_EQ(keys.size(), 150u);
  for (size_t p = 0; p < keys.size(); ++p) EXPECT_EQ(keys[p], f_.StemKey("мног", many[p]));
  const std::vector<int32_t> sons = Keys("сыну");
  ASSERT_EQ(sons.size(), 26u);
  EXPECT_EQ(sons[0], f_.StemKey("сын", masculine_));
  std::vector<int32_t> related(sons.begin() + 1, sons.end());
  std::vector<int32_t> expected;
  for (int r = 0; r < 25; ++r) expected.push_back(f_.StemKey(std::string("сын") + letters[r], masculine_));
  std::sort(related.begin(), related.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(related, expected);
}

}  // namespace
}  // namespace zelmar
