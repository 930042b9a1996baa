/*
 * Checks the dictionary as a source of lexemes for the text: the change of spelling both ways,
 * then the forms, kinds and probabilities that LexemesOf gives for real words. Words go in and
 * come out in the text's spelling, made by Dos, while Win makes the dictionary's own. Each
 * dictionary test loads its own dictionary, which must outlive the source, since that holds only a
 * reference to it.
 */
#include "builder/opencorpora_lexemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "builder/dictionary_spelling.h"
#include "builder/test_words.h"
#include "tests/support/test_paths.h"

namespace zelmar::builder {
namespace {

TEST(DictionarySpelling, TurnsDictionaryWordsIntoTheTextsSpelling) {
  EXPECT_EQ(TextSpelling(zelmar::testing::Win("шёл")), Dos("шел"));
  EXPECT_EQ(TextSpelling(zelmar::testing::Win("кое-что")), Dos("кое-что"));
  // No text word can be a form with capitals, Latin letters or other signs.
  for (const char* refused : {"Шел", "nord", "д'артаньян", "3-й"}) {
    EXPECT_FALSE(TextSpelling(zelmar::testing::Win(refused)).has_value()) << refused;
  }
  // The way back leaves е as it is; trying ё in its place is the work of the dictionary's Parse.
  EXPECT_EQ(DictionarySpelling(Dos("идет")), zelmar::testing::Win("идет"));
}

TEST(OpencorporaLexemes, GivesLexemesInTheTextsSpelling) {
  ZELMAR_REQUIRE_DICTIONARY();
  OpencorporaDictionary dictionary;
  ASSERT_TRUE(dictionary.Load(zelmar::testing::MorphologyDir()).ok());
  const OpencorporaLexemes source(dictionary);

  const std::vector<TextLexeme> walk = source.LexemesOf(Dos("шел"));
  // Must stop the test on failure, because walk[0] is used below.
  ASSERT_EQ(walk.size(), 1u);
  EXPECT_EQ(walk[0].forms[0].text, Dos("идти"));  // the normal form first
  auto has = [](const TextLexeme& l, const std::string& form) {
    return std::any_of(l.forms.begin(), l.forms.end(), [&](const LexemeForm& f) { return f.text == form; });
  };
  EXPECT_TRUE(has(walk[0], Dos("шел")));  // spelt шёл in the dictionary
  EXPECT_TRUE(has(walk[0], Dos("идет")));
  // Two forms of a paradigm can fall together once ё is written е, so they have to be merged after
  // the change of spelling.
  for (size_t i = 0; i < walk[0].forms.size(); ++i) {  // each spelling once
    for (size_t j = i + 1; j < walk[0].forms.size(); ++j) EXPECT_NE(walk[0].forms[i].text, walk[0].forms[j].text);
  }

  const std::vector<TextLexeme> simple = source.LexemesOf(Dos("попроще"));
  // The word may belong to other lexemes too, so the one wanted is picked by its normal form.
  // Reading forms[0] needs no test: LexemesOf leaves out lexemes without forms.
  const auto plain = std::find_if(simple.begin(), simple.end(),
                                  [](const TextLexeme& l) { return l.forms[0].text == Dos("простой"); });
  ASSERT_NE(plain, simple.end());
  const auto prefixed = std::find_if(plain->forms.begin(), plain->forms.end(),
                                     [](const LexemeForm& f) { return f.text == Dos("попроще"); });
  ASSERT_NE(prefixed, plain->forms.end());
  // The form keeps only the prefix's number; its text comes from the dictionary and is therefore
  // in code page 1251.
  EXPECT_EQ(dictionary.prefixes()[static_cast<size_t>(prefixed->prefix)], zelmar::testing::Win("по"));

  EXPECT_TRUE(source.LexemesOf(Dos("абвгдеж")).empty());
}

// What the reading rules need to know of each reading.
TEST(OpencorporaLexemes, TellsTheKindOfEachReading) {
  ZELMAR_REQUIRE_DICTIONARY();
  OpencorporaDictionary dictionary;
  ASSERT_TRUE(dictionary.Load(zelmar::testing::MorphologyDir()).ok());
  const OpencorporaLexemes source(dictionary);
  // Finds the word's lexeme with the given first form and returns a copy, as the list it comes
  // from is a temporary.
  auto reading = [&](const char* word, const char* normal) -> std::optional<TextLexeme> {
    for (const TextLexeme& l : source.LexemesOf(Dos(word))) {
      if (l.forms[0].text == Dos(normal)) return l;
    }
    return std::nullopt;
  };
  // The text must be among the lexeme's forms, because the search result is dereferenced at once.
  auto form = [](const TextLexeme& l, const char* text) {
    return *std::find_if(l.forms.begin(), l.forms.end(), [&](const LexemeForm& f) { return f.text == Dos(text); });
  };
  using K = LexemeKind;
  // The kind does not follow from the part of speech alone: as a form of тот, тем is tagged ADJF
  // yet counts as a pronoun through its Apro grammeme. The normal form separates readings of one
  // word, as with тем from тот and from тьма.
  const struct {
    const char* word;
    const char* normal;
    LexemeKind kind;
    const char* partOfSpeech;
  } cases[] = {
      {"тем", "тот", K::kPronoun, "ADJF"}, {"тем", "тьма", K::kOpen, "NOUN"}, {"им", "они", K::kPronoun, "NPRO"},
      {"три", "три", K::kNumeral, "NUMR"}, {"при", "при", K::kPreposition, "PREP"},
      {"дабы", "дабы", K::kParticle, "CONJ"}, {"адам", "адам", K::kProper, "NOUN"},
      {"благодаря", "благодарить", K::kOpen, "GRND"}, {"третий", "третий", K::kOpen, "ADJF"},
  };
  for (const auto& c : cases) {
    const auto l = reading(c.word, c.normal);
    ASSERT_TRUE(l.has_value()) << c.word << " " << c.normal;
    EXPECT_EQ(l->kind, c.kind) << c.word << " " << c.normal;
    // The part of speech is left empty when a lexeme's readings disagree, so a match also shows
    // that they agree.
    EXPECT_EQ(l->partOfSpeech, c.partOfSpeech) << c.word << " " << c.normal;
  }
  // The corpus share of the readings.
  EXPECT_GT(reading("было", "быть")->probability, 0.9);
  EXPECT_LT(reading("мою", "мыть")->probability, 0.1);
  // Abbreviations, forms of address, plurals.
  EXPECT_TRUE(form(*reading("века", "век"), "в").abbreviation);
  EXPECT_FALSE(form(*reading("века", "век"), "века").abbreviation);
  EXPECT_TRUE(form(*reading("бога", "бог"), "боже").vocative);
  EXPECT_TRUE(form(*reading("бога", "бог"), "боги").plural);
  EXPECT_FALSE(form(*reading("бога", "бог"), "бога").plural);
  // The archaic instrumental the dictionary lacks: a reading, and a form of its word.
  const auto mine = reading("моею", "мой");
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->kind, K::kPronoun);
  // Starting from another form shows that моею is added to the lexeme's forms themselves, not just
  // accepted as a lookup.
  const std::vector<LexemeForm> forms = reading("моего", "мой")->forms;
  EXPECT_TRUE(std::any_of(forms.begin(), forms.end(), [](const LexemeForm& f) { return f.text == Dos("моею"); }));
  // The ordinal is not a form of the cardinal.
  const auto three = reading("три", "три");
  EXPECT_TRUE(std::none_of(three->forms.begin(), three->forms.end(),
                           [](const LexemeForm& f) { return f.text == Dos("третий"); }));
}

}  // namespace
}  // namespace zelmar::builder
