#pragma once
// Which of a text form's dictionary readings the index keeps. The dictionary
// lists readings a reader of this text never means, and each would make the form
// a form of another word:
//
// - abbreviations: в is also the abbreviation of век, с of село, им of имени;
//   the text has no abbreviations, so such a reading is dropped;
// - function-word homonyms: тем is a pronoun and a conjunction, and also the
//   genitive plural of тьма and тема; мою is a pronoun and a form of мыть; после a
//   preposition and a case of посол. Where a form has a conjunction, preposition,
//   particle, pronoun or numeral reading, an open-class reading stays only when the
//   form is that word's normal form (весь, the village), or when the corpus gives
//   it a fair share of the word's occurrences: kPronounShare against a pronoun or
//   numeral (the small corpus gives весить a sixth of весь, сорока a third of
//   сорок), kParticleShare against a preposition, conjunction or particle only
//   (скажем, хорошо, выше keep their verb and adjective); without figures a short
//   adjective or comparative stays against them (верно, угодно, скорее). A
//   gerund or participle stays against a preposition or pronominal adjective made
//   from it (благодаря, исключая, данный): the text uses them as forms of the verb;
// - names and common words: a form the text writes only with a capital where no
//   sentence begins (Адам, Ной, Гад, Кис) keeps its name readings and loses those
//   of a common word that the text writes in lower case (ад, ныть, гады, киса);
//   without a name reading it is left to the guessed lexemes of names. It stays
//   with a word whose capital is its own (Бог and бог, Ангел: a title; Господь,
//   never in lower case), in a form of address (Боже, Господи), and as a full
//   adjective or participle (Всевышнего, Воскресивший: titles). A name's plural
//   reading (Адам, the dative of Ада) yields to any other. A form written in
//   lower case loses its name readings when a common one remains. A form written
//   both ways keeps both.
//
// A reading dropped detaches the form from that lexeme: the lexeme's entries do
// not hold the form's occurrences, and its paradigm keeps the form's ending only
// when the form is the lexeme's normal form (so that typing гад still finds гады).
// Everything is code page 866.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder/lexeme_source.h"
#include "builder/text_words.h"

namespace zelmar::builder {

inline constexpr double kPronounShare = 0.5;
inline constexpr double kParticleShare = 0.1;

struct ReadingRuleFigures {
  std::size_t abbreviationForms = 0;  // text forms that lost an abbreviation reading
  std::size_t homonymForms = 0;       // text forms detached from an open-class word
  std::size_t nameForms = 0;          // text forms written as names, detached from common words
  std::size_t commonForms = 0;        // text forms written in lower case, detached from names
  std::size_t readingsDropped = 0;    // (form, lexeme) readings dropped by all the rules
};

// Text form -> its readings as the lexeme source gives them.
using FormReadings = std::map<std::string, std::vector<TextLexeme>>;

// Drops the readings the rules refuse from `readings`; `detached` receives, per
// lexeme id, the text forms that are no longer its forms.
void ApplyReadingRules(const TextWords& words, FormReadings& readings,
                       std::map<std::string, std::set<std::string>>* detached, ReadingRuleFigures* figures);

}  // namespace zelmar::builder
