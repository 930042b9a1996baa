// Search quality as a reader judges it, on the real database: each query word with
// the forms a reader typing it means and the forms such a reader never means,
// written from what the words mean in the text, not from the dictionary's
// readings. A verse found is on target when a position found there holds a form
// the reader means.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/text_words.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/test_paths.h"
#include "tests/support/word_lookup.h"

namespace zelmar {
namespace {

struct Judged {
  const char* typed;
  // Forms the reader means that the query must find, every occurrence.
  std::vector<const char*> find;
  // Other forms the reader means (a trailing '*': every form beginning so): the
  // query may find them.
  std::vector<const char*> also;
  // Forms the reader never means: none of their occurrences may be found.
  std::vector<const char*> never;
};

// clang-format off
const Judged kTable[] = {
    // Abbreviations: the text has none.
    {"век", {"век", "века", "веках", "веке", "веки", "веков", "веком", "веку"}, {}, {"в", "во"}},
    {"селами", {"селами", "селах", "села"}, {"сел"}, {"с", "со", "селу"}},  // Селу is a name
    {"секунда", {}, {"секунд"}, {"с"}},
    {"кандидат", {}, {}, {"к", "ко"}},
    {"остров", {"остров", "острова", "островам", "островами", "островах", "острове", "островов"}, {}, {"о", "об"}},
    {"обязанность", {"обязанность", "обязанности", "обязанностей"}, {}, {"о"}},
    {"оборот", {"оборот", "обороты"}, {}, {"об"}},
    {"имя", {"имя", "имени", "именем", "имена", "имен", "именам", "именами", "именах"}, {}, {"им"}},
    {"как", {"как"}, {}, {"к"}},
    // Function words and the open-class words that share a form with them.
    {"тьма", {"тьма", "тьмы", "тьме", "тьму", "тьмою", "тьмам", "тьмами"}, {}, {"тем", "теми"}},
    {"тема", {}, {}, {"тем"}},
    {"тем", {"тем"}, {"т*"}, {"тьмы", "тьме", "тьму", "тьма"}},
    {"посол", {"посол", "послы", "послов", "послам", "послами", "послах"}, {}, {"после"}},
    {"после", {"после"}, {}, {"посол", "послы", "послов", "послам"}},
    {"тереть", {}, {}, {"три"}},
    {"три", {"три", "трех", "трем", "тремя"}, {}, {"третий", "третьего", "третий"}},
    {"мыть", {"моет", "мыл"}, {"мыла"}, {"мой", "мою", "моем", "моя"}},
    {"мой", {"мой", "моя", "мое", "мои", "моего", "моей", "моем", "моему", "моим", "моими", "моих", "мою", "моею"}, {},
     {"моет", "мыл"}},
    {"весить", {"весили", "весят", "весивший"}, {}, {"весь"}},
    {"весь", {"весь", "вся", "все", "всего", "всей", "всем", "всеми", "всему", "всех", "всю", "всею"}, {},
     {"весили", "весят", "весивший"}},
    {"всеять", {"всеяно"}, {}, {"всей", "всею"}},
    {"немой", {"немая", "немого", "немой", "немые", "немым", "немых"}, {}, {"нем"}},
    {"узкий", {"узкими", "узко", "узкое", "узкой", "узок"}, {}, {"уже"}},
    {"даба", {}, {}, {"дабы"}},
    {"нашить", {}, {}, {"нашей", "нашею"}},
    // The archaic instrumental of pronouns and adjectives, which the dictionary
    // lists only in -ой, -ей.
    {"наш", {"наш", "наша", "нашей", "нашею", "нашу"}, {"наш*"}, {}},
    {"который", {"который", "которая", "которой", "которою", "которую"}, {"котор*"}, {}},
    {"тот", {"тот", "та", "той", "тою", "ту"}, {"т*"}, {}},
    // Homonyms of particles and prepositions that the text uses as verbs and
    // adjectives.
    {"скажем", {"скажем", "скажет", "сказал", "скажи"}, {"скаж*", "сказ*"}, {}},
    {"благодарить", {"благодарить", "благодарю", "благодаря", "благодарили"}, {"благодар*"}, {}},
    {"хороший", {"хороший", "хорош", "хорошо", "хорошего"}, {"хорош*", "лучш*", "наилучш*"}, {}},
    // Words the particles and prepositions were made from.
    {"слово", {"слово", "слова", "словом", "слове", "слову"}, {"слов*"}, {}},
    {"почитать", {"почитай", "почитать"}, {"почит*"}, {}},
    // Cardinals and ordinals are different words.
    {"один", {"один", "одного", "одному", "одна", "одною"}, {"од*"}, {"первый", "первого", "первая"}},
    {"два", {"два", "двух", "двум", "двумя"}, {"две", "дв*"}, {"второй", "второго", "вторая"}},
    // Names and common words.
    {"ад", {"ад", "аде", "аду"}, {"ада"}, {"адам", "адама", "адаму"}},
    {"адам", {"адам", "адама", "адаму", "адаме"}, {}, {"ад", "аду", "аде", "ада", "ады"}},
    {"ныть", {"ноют"}, {}, {"ной", "ноя", "ною"}},
    {"ной", {"ной", "ноя", "ною"}, {"ное", "ноев"}, {"ноют"}},
    {"заря", {"заря", "зари", "заре"}, {}, {"зара", "зару", "зары"}},
    {"зара", {"зара", "зару", "зары"}, {}, {"заря", "зари", "заре"}},
    {"гады", {"гады", "гадов", "гадами", "гадах"}, {"гада", "гаду"}, {"гад", "гадом", "гаде"}},
    {"гад", {"гад", "гада", "гаду", "гадом", "гаде"}, {"гады", "гадов", "гадами", "гадах"}, {}},
    {"садки", {"садки"}, {}, {"садок", "садока", "садоку"}},
    {"садок", {"садок", "садока", "садоку", "садоком"}, {"садки"}, {}},
    {"кис", {"кис", "киса"}, {}, {"кисе"}},
    {"мерари", {"мерари"}, {}, {"меред", "мерес", "меряли"}},
    {"бог", {"бог", "бога", "богу", "богом", "боге", "боже", "боги", "богов", "богам", "богами", "богах"}, {}, {}},
    {"боже", {"бог", "бога", "богу", "богом", "боже"}, {"бог*"}, {}},
    {"господь", {"господь", "господа", "господу", "господом", "господе", "господи"}, {}, {"господень", "господня"}},
    {"господи", {"господь", "господа", "господу", "господи"}, {"господ*"}, {}},
    {"ангел", {"ангел", "ангела", "ангелу", "ангелом", "ангелы", "ангелов", "ангелам", "ангелами", "ангелах"}, {}, {}},
    {"египтяне", {"египтяне", "египтян", "египтянам", "египтянами", "египтянах", "египтянин", "египтянина"},
     {"египтянином"}, {"египет", "египта"}},
    {"вседержитель", {"вседержитель", "вседержителя", "вседержителю", "вседержителем", "вседержителе"}, {}, {}},
    {"ассирийский", {"ассирийский", "ассирийского", "ассирийскому", "ассирийские", "ассирийских"}, {"ассирийск*"},
     {"ассирияне", "ассур"}},
    {"иуда", {"иуда", "иуды", "иуде", "иуду", "иудою"}, {}, {"иудеи", "иудей"}},
    // Suppletive forms.
    {"идти", {"идти", "иду", "идет", "идут", "шел", "шла", "шли", "шло", "шедший", "идущий"},
     {"ид*", "шед*", "шел", "шла", "шли", "шло"}, {"пошел", "пришел"}},
    {"шел", {"идти", "иду", "шел", "шла", "шли"}, {"ид*", "шед*", "шло"}, {"пошел", "вышел"}},
    {"человек", {"человек", "человека", "человеку", "человеком", "человеке", "люди", "людей", "людям", "людьми", "людях"},
     {"человек*"}, {"человеческий", "людские"}},
    {"люди", {"человек", "люди", "людей", "людям"}, {"человек*", "люд*"}, {}},
    {"ребенок", {"ребенок", "ребенка", "дети", "детей", "детям", "детьми"}, {"детях", "ребенком"}, {}},
    // The archaic instrumental in -ою, -ею.
    {"рукою", {"рука", "руки", "руке", "руку", "рукою", "руками", "рук"}, {"рукам", "руках"}, {}},
    {"землею", {"земля", "земли", "земле", "землю", "землею"}, {"земел*", "земл*"}, {}},
    {"душою", {"душа", "души", "душе", "душу", "душою"}, {"душ", "душам", "душами", "душах"}, {}},
    {"матерью", {"мать", "матерь", "матери", "матерью"}, {"матер*"}, {}},
    {"сын", {"сын", "сына", "сыну", "сыном", "сыне", "сыны", "сыновья", "сынов", "сыновей"}, {"сын*"}, {}},
    // Participles, and forms the text lacks that a reader may type.
    {"распятый", {"распятый", "распят", "распяли", "распять"}, {"распя*", "распн*"}, {}},
    {"сотворенный", {"сотворил", "сотворен", "сотворить", "сотворенное"}, {"сотвор*"}, {}},
    {"воскресший", {"воскрес", "воскресли", "воскресшего"}, {"воскрес*"}, {"воскресение", "воскресения"}},
    {"начатый", {"начал", "начали", "начать"}, {"нача*", "начн*"}, {}},
    {"перейденный", {"перейти", "перешел", "перешли"}, {"перейд*", "переш*"}, {}},
    {"возросши", {"возрос", "возросли"}, {"возрос*", "возраст*"}, {}},
    {"ослятах", {"осленка", "осленку"}, {"ослят*", "осленок"}, {"осла", "ослы"}},
    {"взявшийся", {"взялся", "взялись"}, {"взя*", "возьм*"}, {"взял", "взяли"}},
};
// clang-format on

std::string Dos(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp866(utf8, &out)) << utf8;
  return out;
}

bool Matches(const std::string& pattern, const std::string& form) {
  if (!pattern.empty() && pattern.back() == '*') return form.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return form == pattern;
}

class JudgedPrecision : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::HaveDatabase()) return;
    words_ = new builder::TextWords;
    if (const Status s = builder::CollectTextWords(testing::DatabaseDir(), words_); !s.ok()) FAIL() << s.ToString();
    formsAt_ = new std::unordered_map<std::uint32_t, std::vector<std::string>>;
    for (const auto& [form, where] : words_->forms) {
      for (std::uint32_t p : where.positions) (*formsAt_)[p].push_back(form);
    }
  }
  static void TearDownTestSuite() {
    delete words_;
    delete formsAt_;
    words_ = nullptr;
    formsAt_ = nullptr;
  }
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    ASSERT_NE(words_, nullptr);
    const char* failure = OpenDatabase(testing::DatabaseDir().c_str());
    ASSERT_EQ(failure, nullptr) << failure;
  }
  void TearDown() override { CloseDatabase(); }

  static builder::TextWords* words_;
  static std::unordered_map<std::uint32_t, std::vector<std::string>>* formsAt_;
};

builder::TextWords* JudgedPrecision::words_ = nullptr;
std::unordered_map<std::uint32_t, std::vector<std::string>>* JudgedPrecision::formsAt_ = nullptr;

TEST_F(JudgedPrecision, EveryQueryFindsWhatAReaderMeansAndNothingElse) {
  ASSERT_GE(std::size(kTable), 60u);
  std::size_t foundVerses = 0, meantVerses = 0;
  for (const Judged& query : kTable) {
    SCOPED_TRACE(query.typed);
    std::vector<std::string> meant;
    for (const char* form : query.find) meant.push_back(Dos(form));
    for (const char* form : query.also) meant.push_back(Dos(form));
    const std::vector<std::uint32_t> found = testing::PositionsFoundBy(Dos(query.typed));
    const std::set<std::uint32_t> hit(found.begin(), found.end());

    for (const char* form : query.find) {
      const auto it = words_->forms.find(Dos(form));
      ASSERT_NE(it, words_->forms.end()) << form << " is not in the text";
      const auto& own = it->second.positions;
      const auto missed = std::count_if(own.begin(), own.end(), [&](std::uint32_t p) { return hit.count(p) == 0; });
      EXPECT_EQ(missed, 0) << "misses " << missed << " of " << own.size() << " occurrences of " << form;
    }
    for (const char* form : query.never) {
      const auto it = words_->forms.find(Dos(form));
      if (it == words_->forms.end()) continue;  // a form the text lacks cannot be found
      std::size_t stray = 0;
      for (std::uint32_t p : it->second.positions) {
        // Words after the 63rd of a verse share the number 63 with other words.
        if (hit.count(p) != 0 && p % 64 != 63) ++stray;
      }
      EXPECT_EQ(stray, 0u) << "finds " << form << " " << stray << " times";
    }

    // Verses found, and those where a found position holds a form the reader means.
    std::set<std::uint32_t> verses, onTarget;
    for (std::uint32_t p : found) {
      verses.insert(p / 64);
      for (const std::string& there : (*formsAt_)[p]) {
        if (std::any_of(meant.begin(), meant.end(), [&](const std::string& m) { return Matches(m, there); })) {
          onTarget.insert(p / 64);
        }
      }
    }
    foundVerses += verses.size();
    meantVerses += onTarget.size();
    if (onTarget.size() < verses.size()) {
      std::vector<std::string> other;
      for (std::uint32_t p : found) {
        if (onTarget.count(p / 64) != 0) continue;
        for (const std::string& there : (*formsAt_)[p]) other.push_back(Cp866ToUtf8(there));
      }
      std::sort(other.begin(), other.end());
      other.erase(std::unique(other.begin(), other.end()), other.end());
      ADD_FAILURE() << verses.size() - onTarget.size() << " of " << verses.size()
                    << " verses found hold no form the reader means: " << ::testing::PrintToString(other);
    }
  }
  const double precision = foundVerses == 0 ? 1.0 : static_cast<double>(meantVerses) / static_cast<double>(foundVerses);
  std::printf("precision as judged: %.4f (%zu of %zu verses found, %zu queries)\n", precision, meantVerses, foundVerses,
              std::size(kTable));
  EXPECT_EQ(meantVerses, foundVerses);
}

}  // namespace
}  // namespace zelmar
