#include "builder/reading_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "builder/morphology_model.h"
#include "builder/test_words.h"

namespace zelmar::builder {
namespace {

// A small text and dictionary with each kind of homonym a reader never means.
class ReadingRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using K = LexemeKind;
    lexemes_.Add("в", {"в"}, K::kPreposition);
    lexemes_.Add("век", {"век", "века", "abbr:в"});
    lexemes_.Add("тьма", {"тьма", "тьмы", "тьме", "тем"});
    lexemes_.Add("тот", {"тот", "тем", "того", "тому"}, K::kPronoun);
    lexemes_.Add("мыть", {"мыть", "мою", "моет", "моя"}, K::kOpen, 0.03, "GRND");
    lexemes_.Add("мой", {"мой", "мою", "моя"}, K::kPronoun, 0.97);
    lexemes_.Add("быть", {"быть", "было"}, K::kOpen, 0.96);
    lexemes_.Add("было", {"было"}, K::kParticle, 0.04);
    lexemes_.Add("благодарить", {"благодарить", "благодаря"}, K::kOpen, 0.01, "GRND");
    lexemes_.Add("благодаря", {"благодаря"}, K::kPreposition, 0.99);
    lexemes_.Add("дать", {"дать", "данную"}, K::kOpen, 0.2, "PRTF");
    lexemes_.Add("верный", {"верный", "верно", "верные"}, K::kOpen, -1, "ADJS");
    lexemes_.Add("даба", {"даба", "дабы"});
    lexemes_.Add("дабы", {"дабы"}, K::kParticle);
    lexemes_.Add("верно", {"верно"}, K::kParticle);
    lexemes_.Add("узкий", {"узкий", "уже"}, K::kOpen, 0.07, "COMP");
    lexemes_.Add("уже", {"уже"}, K::kParticle, 0.93);
    lexemes_.Add("данный", {"данный", "данную"}, K::kPronoun, 0.8);
    lexemes_.Add("ад", {"ад", "ада", "аду", "адам"});
    lexemes_.Add("адам", {"адам", "адама"}, K::kProper);
    lexemes_.Add("ада", {"ада", "pl:адам"}, K::kProper);
    lexemes_.Add("гад", {"гад", "гада", "гады"});
    lexemes_.Add("бог", {"бог", "бога", "voc:боже"});
    lexemes_.Add("ангел", {"ангел", "ангела", "ангелу"});
    lexemes_.Add("всевышний", {"всевышний", "всевышнего"}, K::kOpen, -1, "ADJF");
    lexemes_.Add("тома", {"тома", "тому"}, K::kProper);
    AddChapterWords(Dos("$1 #1 Сказал Адам тем, кто в тьме веков: мою ад, моя душа. Было сказано "
                        "благодаря Бога, данную Богом верно уже, дабы верные. #2 И Гад и гады, и Гада тьмы и тем, и Боже, и Ангелу, "
                        "и Ангел, и ангел, и Всевышнего, и тому, и века, и бога"),
                    0, words_);
    if (const Status s = BuildMorphologyModel(words_, lexemes_, {}, &model_); !s.ok()) FAIL() << s.ToString();
  }
  // The lexemes a text form is a form of.
  std::vector<std::string> LexemesOf(const std::string& form) const {
    std::vector<std::string> out;
    const auto it = model_.lexemesOfForm.find(Dos(form));
    if (it == model_.lexemesOfForm.end()) return out;
    for (int l : it->second) out.push_back(model_.lexemes[static_cast<std::size_t>(l)].id);
    std::sort(out.begin(), out.end());
    return out;
  }
  const ModelLexeme* Lexeme(const std::string& id) const {
    for (const ModelLexeme& l : model_.lexemes) {
      if (l.id == id) return &l;
    }
    return nullptr;
  }
  // The endings of the lexeme's entries.
  std::vector<std::string> Forms(const std::string& id) const {
    std::vector<std::string> out;
    const ModelLexeme* lexeme = Lexeme(id);
    if (lexeme == nullptr) return out;
    for (int e : lexeme->entries) {
      const ModelEntry& entry = model_.entries[static_cast<std::size_t>(e)];
      for (std::uint16_t n : model_.paradigms[entry.paradigm]) out.push_back(Utf8(entry.stem + model_.endings[n]));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> TextForms(const std::string& id) const {
    std::vector<std::string> out;
    if (const ModelLexeme* lexeme = Lexeme(id)) {
      for (const std::string& form : lexeme->textForms) out.push_back(Utf8(form));
    }
    return out;
  }

  TableLexemes lexemes_;
  TextWords words_;
  MorphologyModel model_;
};

using Ids = std::vector<std::string>;

TEST_F(ReadingRulesTest, KeepsOnlyTheReadingsAReaderMeans) {
  const struct {
    const char* form;
    Ids lexemes;
  } cases[] = {
      {"в", {"в"}},                          // not the abbreviation of век
      {"тем", {"тот"}},                      // not тьма
      {"мою", {"мой"}},                      // a verb the corpus seldom sees
      {"моя", {"мой"}},                      // a gerund, but against a pronoun
      {"было", {"было", "быть"}},            // a verb the corpus mostly sees
      {"благодаря", {"благодарить", "благодаря"}},  // a gerund against its preposition
      {"данную", {"данный", "дать"}},                // a participle against its pronoun
      {"верно", {"верно", "верный"}},                // no figures, a word the text uses
      {"дабы", {"дабы"}},                            // no figures, a word the text does not use
      {"уже", {"уже"}},                              // a comparative the corpus seldom sees
      {"адам", {"адам"}},                    // written as a name: not ад, nor the plural of Ада
      {"гад", {}},                           // written as a name, no name reading: left to the guesses
      {"гада", {}},
      {"гады", {"гад"}},
      {"боже", {"бог"}},                     // a form of address
      {"бога", {"бог"}},
      {"ангелу", {"ангел"}},                 // the text writes ангел with a capital too
      {"всевышнего", {"всевышний"}},         // an adjective: a title, not a name
      {"тому", {"тот"}},                     // written in lower case: not the name
      {"тьмы", {"тьма"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LexemesOf(c.form), c.lexemes) << c.form;

  const ReadingRuleFigures& rules = model_.figures.rules;
  EXPECT_EQ(rules.abbreviationForms, 1u);  // в
  EXPECT_EQ(rules.homonymForms, 6u);       // тем, мою, моя, уже, дабы, тому
  EXPECT_EQ(rules.nameForms, 3u);          // адам, гад, гада
  EXPECT_EQ(rules.commonForms, 0u);        // тому lost its name to the pronoun rule already
}

TEST_F(ReadingRulesTest, ADetachedFormLeavesTheLexemeButItsNormalFormStaysTypable) {
  // тьма holds neither the occurrences of тем nor its ending; век not the в.
  EXPECT_EQ(TextForms("тьма"), (Ids{"тьме", "тьмы"}));
  EXPECT_EQ(Forms("тьма"), (Ids{"тьма", "тьме", "тьмы"}));
  EXPECT_EQ(Forms("век"), (Ids{"век", "века"}));
  // ад loses адам; гад loses the occurrences of Гад and Гада, but typing гад still
  // finds гады.
  EXPECT_EQ(Forms("ад"), (Ids{"ад", "ада", "аду"}));
  EXPECT_EQ(TextForms("гад"), (Ids{"гады"}));
  EXPECT_EQ(Forms("гад"), (Ids{"гад", "гады"}));
  // The name the dictionary lacks becomes a guessed lexeme of its own.
  const auto guessed = std::find_if(model_.guessedLexemes.begin(), model_.guessedLexemes.end(),
                                    [](const ModelLexeme& l) { return Utf8(l.normalForm) == "гад"; });
  ASSERT_NE(guessed, model_.guessedLexemes.end());
  EXPECT_EQ(guessed->textForms, (std::vector<std::string>{Dos("гад"), Dos("гада")}));
}

}  // namespace
}  // namespace zelmar::builder
