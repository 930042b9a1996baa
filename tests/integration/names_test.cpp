// Names on the real database: a name typed in any of its cases finds every case
// of it in the text, and neither the names that begin alike nor the adjectives
// made from it. The dictionary knows some of these names; the others are guessed
// lexemes of the forms it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/text_words.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/test_paths.h"
#include "tests/support/word_lookup.h"

namespace zelmar {
namespace {

std::string Dos(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp866(utf8, &out)) << utf8;
  return out;
}

class RealNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::HaveDatabase()) return;
    words_ = new builder::TextWords;
    if (const Status s = builder::CollectTextWords(testing::DatabaseDir(), words_); !s.ok()) FAIL() << s.ToString();
  }
  static void TearDownTestSuite() {
    delete words_;
    words_ = nullptr;
  }
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    ASSERT_NE(words_, nullptr);
    const char* failure = OpenDatabase(testing::DatabaseDir().c_str());
    ASSERT_EQ(failure, nullptr) << failure;
  }
  void TearDown() override { CloseDatabase(); }

  // The positions a word typed in lower case finds.
  static std::vector<std::uint32_t> Find(const std::string& word) { return testing::PositionsFoundBy(word); }
  static const std::vector<std::uint32_t>& Positions(const std::string& form) {
    static const std::vector<std::uint32_t> none;
    const auto it = words_->forms.find(form);
    EXPECT_NE(it, words_->forms.end()) << Cp866ToUtf8(form) << " is not in the text";
    return it == words_->forms.end() ? none : it->second.positions;
  }

  static builder::TextWords* words_;
};

builder::TextWords* RealNames::words_ = nullptr;

struct Name {
  std::vector<std::string> typed;     // each finds all of `cases`
  std::vector<std::string> cases;     // forms of the name in the text
  std::vector<std::string> notFound;  // forms of the text none of whose occurrences it finds
};

TEST_F(RealNames, ANameFindsAllItsCasesAndNothingElse) {
  const Name names[] = {
      // Forms the dictionary lacks.
      {{"иоав", "иоаву"}, {"иоав", "иоава", "иоаву", "иоавом"}, {"иоас", "иоах", "иоанан", "иоавова", "иоавдий"}},
      {{"иоас", "иоасе"}, {"иоас", "иоаса", "иоасу", "иоасом", "иоасе"}, {"иоав", "иоах", "иоасов", "иоахаз"}},
      {{"иоах", "иоаха"}, {"иоах", "иоаха"}, {"иоахаз", "иоахаза", "иоав", "иоас", "иоанан"}},
      {{"иоахаз"}, {"иоахаз", "иоахаза", "иоахазе"}, {"иоах", "иоахазова"}},
      {{"иоанан"}, {"иоанан", "иоанана", "иоанану"}, {"иоанн", "иоаннова", "иоав"}},
      {{"илия", "илию"}, {"илия", "илии", "илию", "илиею"}, {"илиев", "илиева", "илиополь"}},
      // (The dictionary takes ахав for a form of ахать; written as a name, it
      // joins the name's other cases.)
      {{"ахав", "ахава", "ахавом"}, {"ахав", "ахава", "ахаву", "ахавом", "ахаве"}, {"ахавова", "ахавовых", "ахаз"}},
      {{"авессалом"}, {"авессалом", "авессалома", "авессалому", "авессаломом"}, {"авессаломова"}},
      {{"мардохей", "мардохею"}, {"мардохей", "мардохея", "мардохею", "мардохеем"}, {"мардохеев", "мардохеева"}},
      {{"хур"}, {"хур", "хура"}, {"хурам", "хурай", "хурия"}},
      {{"хушая"}, {"хушая", "хушаю"}, {"хуш", "хуша", "хушам", "хушим"}},
      {{"ханаан"}, {"ханаан", "ханаана", "ханаане"}, {"ханаанский", "ханаанских"}},
      {{"ханаанских"}, {"ханаанский", "ханаанская", "ханаанских", "ханаанскую"}, {"ханаан", "ханаана"}},
      {{"израилевых"}, {"израилев", "израилева", "израилевых", "израилевыми"}, {"израиль", "израиля"}},
      {{"давидова"}, {"давидова", "давидово", "давидовых"}, {"давид", "давида"}},
      {{"гаваонитяне"}, {"гаваонитяне", "гаваонитян", "гаваонитянам"}, {"гаваон"}},
      // Names of the dictionary: the guessed possessive adjectives stay apart.
      {{"давид", "давиду"}, {"давид", "давида", "давиду", "давидом", "давиде"}, {"давидова", "давидовых"}},
      {{"авраам"}, {"авраам", "авраама", "аврааму", "авраамом"}, {"авраамова", "авраамовы"}},
      {{"моисей", "моисея"}, {"моисей", "моисея", "моисею", "моисеем", "моисее"}, {"моисеево", "моисеевою"}},
      {{"иерусалим"}, {"иерусалим", "иерусалима", "иерусалиму", "иерусалиме"}, {"иерусалимляне", "иерусалимлян"}},
      {{"израиль", "израилю"}, {"израиль", "израиля", "израилю", "израилем"}, {"израилев", "израилевых"}},
      {{"иоанн", "иоанна"}, {"иоанн", "иоанна", "иоанну", "иоанном", "иоанне"}, {"иоанан", "иоаннова", "иоанновы"}},
      {{"елисей", "елисея"}, {"елисей", "елисея", "елисею", "елисеем"}, {"елисавета", "елисама", "елиса"}},
      {{"саул", "саулом"}, {"саул", "саула", "саулу", "саулом"}, {"саулова", "сауловых"}},
      {{"вавилон", "вавилоне"}, {"вавилон", "вавилона", "вавилоне", "вавилону"}, {"вавилонский", "вавилоняне"}},
  };
  for (const Name& name : names) {
    std::vector<std::uint32_t> all;
    for (const std::string& form : name.cases) {
      const auto& positions = Positions(Dos(form));
      all.insert(all.end(), positions.begin(), positions.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (const std::string& typed : name.typed) {
      SCOPED_TRACE(typed);
      const std::vector<std::uint32_t> found = Find(Dos(typed));
      EXPECT_TRUE(std::includes(found.begin(), found.end(), all.begin(), all.end()));
      for (const std::string& other : name.notFound) {
        std::vector<std::uint32_t> stray;
        for (std::uint32_t p : Positions(Dos(other))) {
          // A verse's words after the 63rd share the number 63; such a position
          // may hold a form of the name as well.
          if (std::binary_search(found.begin(), found.end(), p) && p % 64 != 63) stray.push_back(p);
        }
        EXPECT_TRUE(stray.empty()) << other << " found " << stray.size() << " times";
      }
    }
  }
}

}  // namespace
}  // namespace zelmar
