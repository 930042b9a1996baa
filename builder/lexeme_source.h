#pragma once
// Where the morphology stage learns which lexemes a word form of the text belongs
// to. The OpenCorpora dictionary is the real source; tests give small tables.
// Every text is code page 866, lower case, without ё.
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::builder {

struct LexemeForm {
  std::string text;
  int prefix = 0;             // 0: none; else the number of the paradigm prefix the form carries
  bool abbreviation = false;  // the form stands for the word abbreviated (в for век)
  bool vocative = false;      // the form of address (Боже, Господи)
  bool plural = false;        // a plural form
};

// What kind of word a lexeme is, as far as telling homonyms apart needs.
enum class LexemeKind {
  kOpen,         // nouns, verbs, adjectives, adverbs, ...
  kProper,       // names of persons and places
  kPronoun,      // pronouns and pronominal adjectives (тот, мой, весь)
  kNumeral,      // три, сорок
  kPreposition,  // после, при
  kParticle,     // conjunctions and particles (тем, дабы, уже)
};

inline bool IsFunctionWord(LexemeKind kind) {
  return kind == LexemeKind::kPronoun || kind == LexemeKind::kNumeral || kind == LexemeKind::kPreposition ||
         kind == LexemeKind::kParticle;
}

struct TextLexeme {
  std::string id;                 // tells lexemes apart (the same id: the same lexeme)
  std::vector<LexemeForm> forms;  // forms[0] is the normal form
  LexemeKind kind = LexemeKind::kOpen;
  // The part of speech of the word's readings in this lexeme as the dictionary
  // names it (NOUN, VERB, ADJF, PRTF, GRND, ...); empty when they differ.
  std::string partOfSpeech;
  // The share of the word asked about that a corpus gives to this lexeme's
  // readings of it, 0..1; -1 when unknown.
  double probability = -1;
};

class LexemeSource {
 public:
  virtual ~LexemeSource() = default;
  // The lexemes the word is a form of; empty when the source does not know it.
  virtual std::vector<TextLexeme> LexemesOf(std::string_view word) const = 0;
};

}  // namespace zelmar::builder
