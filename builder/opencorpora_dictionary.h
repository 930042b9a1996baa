#pragma once
// The OpenCorpora Russian dictionary in the compiled form of the npm package az
// (its dicts/ folder): the word forms (words.dawg), the paradigms
// (paradigms.array), the endings (suffixes.json), the grammatical tags
// (gramtab-opencorpora-int.json) and the description (meta.json); when meta.json
// says the package has them, the tag probabilities of words estimated from the
// OpenCorpora corpus (p_t_given_w.intdawg).
//
// paradigms.array: little-endian 16-bit numbers: the paradigm count, then per
// paradigm its length 3F and F ending numbers (into suffixes.json), F tag numbers
// (into the tag table), F prefix numbers (into meta.json's paradigm prefixes,
// "", "по", "наи"). Form f of a lexeme with stem s is prefix(f) + s + ending(f);
// form 0 is the normal form.
//
// The dictionary spells with ё; every text is code page 1251 in lower case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/opencorpora_dawg.h"
#include "engine/base/status.h"

namespace zelmar::builder {

// A lexeme: its paradigm and the stem its forms share (as the dictionary spells it).
struct OpencorporaLexeme {
  std::uint16_t paradigm = 0;
  std::string stem;
  auto operator<=>(const OpencorporaLexeme&) const = default;
};

// One analysis of a word: the spelling found in the dictionary (an е of the word may
// be ё there), the paradigm and the form's place in it.
struct OpencorporaParse {
  std::string spelling;
  std::uint16_t paradigm = 0;
  std::uint16_t form = 0;
};

class OpencorporaDictionary {
 public:
  // Reads the five files of the folder. The status names the file that failed:
  // not found when it is missing, corruption when it is damaged (ReadInputFile's
  // status when it cannot be read).
  Status Load(const std::string& folder);

  // Every analysis of a lower-case word, trying ё for each е.
  std::vector<OpencorporaParse> Parse(std::string_view word) const;
  // The lexemes of a word, without repeats, in the order first found.
  std::vector<OpencorporaLexeme> Lexemes(std::string_view word) const;
  // The lexeme of an analysis; nullopt when the spelling does not carry the
  // paradigm's prefix and ending of that form.
  std::optional<OpencorporaLexeme> LexemeOf(const OpencorporaParse& parse) const;

  // The forms of a lexeme in paradigm order (the normal form first).
  std::vector<std::string> Forms(const OpencorporaLexeme& lexeme) const;
  std::string NormalForm(const OpencorporaLexeme& lexeme) const;

  std::size_t paradigm_count() const { return paradigms_.size(); }
  std::size_t FormCount(std::uint16_t paradigm) const { return paradigms_[paradigm].size() / 3; }
  // The prefix number (0: none) and the tag of a form.
  int FormPrefix(std::uint16_t paradigm, std::uint16_t form) const;
  const std::string& FormTag(std::uint16_t paradigm, std::uint16_t form) const;
  const std::vector<std::string>& prefixes() const { return prefixes_; }

  // The share of the corpus occurrences of a word (the dictionary's spelling) that
  // bear the tag, 0..1; -1 when the corpus has no figures for the word.
  double TagProbability(std::string_view spelling, const std::string& tag) const;

 private:
  const std::string& Ending(std::uint16_t paradigm, std::uint16_t form) const;
  const std::string& Prefix(std::uint16_t paradigm, std::uint16_t form) const;

  OpencorporaDawg words_;
  OpencorporaDawg tagProbabilities_;
  bool haveTagProbabilities_ = false;
  std::vector<std::vector<std::uint16_t>> paradigms_;
  std::vector<std::string> endings_;
  std::vector<std::string> tags_;
  std::vector<std::string> prefixes_;
};

}  // namespace zelmar::builder
