#include "builder/morphology_model.h"

#include <gtest/gtest.h>

#include <set>

#include "builder/test_words.h"

namespace zelmar::builder {
namespace {


class MorphologyModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lexemes_.Add("земля", {"земля", "земли", "землю", "землей"});
    lexemes_.Add("идти", {"идти", "иду", "шел", "шла"});
    lexemes_.Add("стол", {"стол", "стола"});
    lexemes_.Add("простой", {"простой", "проще", "по+попроще"});
    AddChapterWords(Dos("$1 #1 Земля земли шел Авраам попроще #2 Авраама шла стол авраамов земля-стол"), 0, words_);
  }
  MorphologyModel Build(const std::set<std::string>& own = {}) {
    MorphologyModel model;
    if (const Status s = BuildMorphologyModel(words_, lexemes_, own, &model); !s.ok()) ADD_FAILURE() << s.ToString();
    return model;
  }
  const ModelLexeme* Lexeme(const MorphologyModel& m, const std::string& id) {
    for (const auto& l : m.lexemes) {
      if (l.id == id) return &l;
    }
    return nullptr;
  }
  std::vector<std::string> Stems(const MorphologyModel& m, const ModelLexeme& l) {
    std::vector<std::string> out;
    for (int e : l.entries) out.push_back(Utf8(m.entries[static_cast<size_t>(e)].stem));
    return out;
  }
  TableLexemes lexemes_;
  TextWords words_;
};

TEST_F(MorphologyModelTest, KeepsTheLexemesOfTheTextAsStemEntries) {
  const MorphologyModel m = Build();
  EXPECT_EQ(m.lexemes.size(), 4u);
  const ModelLexeme* earth = Lexeme(m, "земля");
  ASSERT_NE(earth, nullptr);
  EXPECT_EQ(Stems(m, *earth), (std::vector<std::string>{"земл"}));
  EXPECT_EQ(earth->textForms, (std::vector<std::string>{Dos("земли"), Dos("земля")}));
  const ModelLexeme* go = Lexeme(m, "идти");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(Stems(m, *go), (std::vector<std::string>{"ид", "ш"}));
  EXPECT_EQ(Stems(m, *Lexeme(m, "простой")), (std::vector<std::string>{"про", "попроще"}));
  EXPECT_EQ(m.figures.splitLexemes, 2u);

  // Every entry's paradigm holds exactly its endings, in ascending numbers.
  for (const ModelEntry& entry : m.entries) {
    const auto& paradigm = m.paradigms[entry.paradigm];
    EXPECT_TRUE(std::is_sorted(paradigm.begin(), paradigm.end()));
    for (const std::string& form : entry.textForms) {
      const std::string ending = form.substr(entry.stem.size());
      const auto number = std::find(m.endings.begin(), m.endings.end(), ending) - m.endings.begin();
      EXPECT_TRUE(std::binary_search(paradigm.begin(), paradigm.end(), number)) << Utf8(form);
    }
  }
  EXPECT_EQ(m.endings[0], "");
  EXPECT_EQ(m.figures.analysedForms, 6u);
  EXPECT_EQ(m.figures.runningWords, 10u);
}

TEST_F(MorphologyModelTest, GuessesLexemesForTheFormsNoLexemeCoversAndSetsAsideTheRest) {
  const MorphologyModel m = Build();
  // авраамов would be a genitive plural, which one name's cases do not make.
  EXPECT_EQ(m.unanalysedForms, (std::vector<std::string>{Dos("авраамов")}));
  ASSERT_EQ(m.guessedLexemes.size(), 1u);
  const ModelLexeme& guessed = m.guessedLexemes[0];
  EXPECT_EQ(Utf8(guessed.normalForm), "авраам");
  EXPECT_EQ(guessed.textForms, (std::vector<std::string>{Dos("авраам"), Dos("авраама")}));
  ASSERT_EQ(guessed.entries.size(), 1u);
  const ModelEntry& entry = m.entries[static_cast<size_t>(guessed.entries[0])];
  EXPECT_TRUE(entry.guessed);
  EXPECT_TRUE(entry.lexemes.empty());
  EXPECT_EQ(Utf8(entry.stem), "авраам");
  std::vector<std::string> endings;
  for (std::uint16_t e : m.paradigms[entry.paradigm]) endings.push_back(Utf8(m.endings[e]));
  EXPECT_EQ(endings, (std::vector<std::string>{"", "а"}));
  EXPECT_EQ(m.figures.unanalysedForms, 1u);
  EXPECT_EQ(m.figures.unanalysedRunning, 1u);
  EXPECT_EQ(m.figures.guessedForms, 2u);
  EXPECT_EQ(m.figures.guessedRunning, 2u);
  EXPECT_EQ(m.figures.guessedLexemes, 1u);
}

// The forms the look-up could not tell apart from others: a form with two hyphens
// (typed in capitals it is analysed) and a hyphenated form whose parts a guessed
// lexeme and the dictionary place (the look-up would split it).
TEST(MorphologyModelHyphens, GuessesNoLexemeTheLookUpWouldMissPlace) {
  TableLexemes lexemes;
  lexemes.Add("стол", {"стол", "стола"});
  TextWords words;
  AddChapterWords(Dos("$1 #1 Иоав иоава стол-иоава баал-гад-иоав баал-гад-иоава"), 0, words);
  MorphologyModel m;
  if (const Status s = BuildMorphologyModel(words, lexemes, {}, &m); !s.ok()) FAIL() << s.ToString();
  ASSERT_EQ(m.guessedLexemes.size(), 1u);
  EXPECT_EQ(Utf8(m.guessedLexemes[0].normalForm), "иоав");
  EXPECT_EQ(m.unanalysedForms, (std::vector<std::string>{Dos("баал-гад-иоав"), Dos("баал-гад-иоава")}));
  EXPECT_EQ(m.ownEntryForms, std::vector<std::string>{Dos("стол-иоава")});
  EXPECT_EQ(m.figures.ownEntryForms, 1u);
  EXPECT_EQ(m.figures.unanalysedForms, 2u);
}

TEST_F(MorphologyModelTest, GivesRoutedFormsAnEntryOfTheirOwn) {
  const MorphologyModel m = Build({Dos("авраама")});
  // Given, and a hyphenated form whose parts are known (the look-up would split it).
  EXPECT_EQ(m.ownEntryForms, (std::vector<std::string>{Dos("авраама"), Dos("земля-стол")}));
  EXPECT_EQ(m.unanalysedForms, (std::vector<std::string>{Dos("авраам"), Dos("авраамов")}));
  const auto own = std::find_if(m.entries.begin(), m.entries.end(), [](const ModelEntry& e) { return e.own; });
  ASSERT_NE(own, m.entries.end());
  EXPECT_EQ(Utf8(own->stem), "авраама");
  EXPECT_EQ(m.paradigms[own->paradigm], (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(m.figures.ownEntryForms, 2u);
}

// A lexeme with more endings than a paradigm or the ending numbers hold.
TEST(MorphologyModelLimits, CutsLargeEntriesAndKeepsTheEndingsTheTextNeeds) {
  const std::string letters = Dos("абвгдежзиклмнопрстуфхцчшщыэюя");
  std::vector<std::string> forms;  // ж + three letters, жааа first
  for (size_t i = 0; forms.size() < 4200; ++i) {
    const size_t n = letters.size();
    forms.push_back(Dos("ж") + std::string{letters[i % n], letters[(i / n) % n], letters[(i / n / n) % n]});
  }
  auto lexemeWith = [&](size_t count) {
    TableLexemes source;
    std::vector<std::string> utf8;
    for (size_t i = 0; i < count; ++i) utf8.push_back(Utf8(forms[i]));
    source.Add("big", utf8);
    return source;
  };
  TextWords words;
  AddChapterWords(Dos("$1 #1 жааа"), 0, words);

  MorphologyModel m;
  if (const Status s = BuildMorphologyModel(words, lexemeWith(600), {}, &m); !s.ok()) FAIL() << s.ToString();
  ASSERT_EQ(m.lexemes.size(), 1u);
  EXPECT_EQ(m.lexemes[0].entries.size(), 3u);  // 255 + 255 + 90
  EXPECT_EQ(m.figures.largestParadigm, 255u);
  EXPECT_EQ(m.lexemes[0].textForms, (std::vector<std::string>{Dos("жааа")}));

  // 4200 endings and the empty one: the forms beyond the text give up the 105
  // endings for which there is no room; the text's form keeps its ending. Those
  // 105 forms go under longer stems with endings that have numbers, so that every
  // form is still a form of one of the lexeme's entries.
  if (const Status s = BuildMorphologyModel(words, lexemeWith(4200), {}, &m); !s.ok()) FAIL() << s.ToString();
  EXPECT_EQ(m.endings.size(), kMaxEndings);
  EXPECT_EQ(m.figures.endingsLeftOut, 105u);
  EXPECT_EQ(m.figures.formsLeftOut, 105u);
  EXPECT_GT(m.figures.longerStems, 0u);
  EXPECT_EQ(m.lexemes[0].textForms, (std::vector<std::string>{Dos("жааа")}));
  std::set<std::string> placed;
  for (int e : m.lexemes[0].entries) {
    const ModelEntry& entry = m.entries[static_cast<size_t>(e)];
    for (std::uint16_t n : m.paradigms[entry.paradigm]) placed.insert(entry.stem + m.endings[n]);
  }
  EXPECT_EQ(placed, std::set<std::string>(forms.begin(), forms.end()));

  // The endings of a guessed lexeme are the text's: they push one more of the
  // lexeme's other endings out.
  TextWords withNames = words;
  AddChapterWords(Dos("$1 #1 Иоав иоаву"), 1000, withNames);
  if (const Status s = BuildMorphologyModel(withNames, lexemeWith(4200), {}, &m); !s.ok()) FAIL() << s.ToString();
  ASSERT_EQ(m.guessedLexemes.size(), 1u);
  EXPECT_EQ(m.endings.size(), kMaxEndings);
  EXPECT_TRUE(std::binary_search(m.endings.begin(), m.endings.end(), Dos("у")));
  EXPECT_EQ(m.figures.endingsLeftOut, 106u);

  // When the text itself has more endings than the numbers hold, the build stops.
  std::string text = "$1";
  for (size_t i = 0; i < forms.size(); ++i) text += (i % 50 == 0 ? " #" + std::to_string(i / 50 + 1) : "") + " " + forms[i];
  TextWords all;
  AddChapterWords(text, 0, all);
  const Status tooMany = BuildMorphologyModel(all, lexemeWith(4200), {}, &m);
  EXPECT_TRUE(tooMany.IsInvalidArgument()) << tooMany.ToString();
  EXPECT_NE(tooMany.message().find("4201 endings"), std::string::npos) << tooMany.message();
}

}  // namespace
}  // namespace zelmar::builder
