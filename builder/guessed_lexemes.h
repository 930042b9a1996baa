#pragma once
// Lexemes guessed for the text forms the dictionary lacks: proper names mostly
// (Иоав, Иоава, Иоаву, Иоавом), the adjectives made from them (Иоавова, Иоавовы)
// and a few archaic words. Forms that one Russian declension explains as the same
// stem with different endings make one guessed lexeme, stored as a stem entry
// whose paradigm is the set of endings seen, so that a typed form finds the other
// cases of its name and not the names that merely begin alike (Иоас, Иоах).
//
// A declension is a set of endings (the hard and soft nouns, -й and -ия, the
// feminine and neuter nouns, the plural of the -анин nouns, the possessive and
// the full adjectives). The forms a declension explains with one stem of at
// least kMinGuessedStem letters are a candidate group; the largest group is taken
// first (then the longer stem), its forms leave the other candidates, and so on
// while groups of two forms remain. Groups of one stem are one lexeme (the full
// and the short forms of an adjective), and a form left over joins the lexeme of
// its stem.
//
// What keeps names apart:
// - a noun's plural oblique endings (-ов, -ам, -ами, -ах, ...) join a group only
//   when it shows the plural twice over: a name seldom has plural cases, Хурам is
//   not the dative plural of Хур, and Иоасов (Иоасов сын) is an adjective;
// - the empty ending follows a consonant only, and no stem ends in -ы, so Хура
//   (of Хур) is not the stem of Хурай, nor жестоковыйны that of жестоковыйный.
// Everything is code page 866.
#include <cstddef>
#include <string>
#include <vector>

namespace zelmar::builder {

inline constexpr std::size_t kMinGuessedStem = 3;

struct GuessedLexeme {
  std::string stem;
  std::vector<std::string> endings;  // ascending by byte value, at least two
  bool operator==(const GuessedLexeme&) const = default;
};

// The guessed lexemes of the forms (distinct, lower case), ordered by stem and
// endings. A form belongs to at most one lexeme; forms that group with no other
// belong to none.
std::vector<GuessedLexeme> GuessLexemes(const std::vector<std::string>& forms);

// The form a reader would type for the lexeme: its nominative where the text has
// it (the stem with no ending, -а, -я, -й, -ь, ...), else its first form.
std::string GuessedNormalForm(const GuessedLexeme& lexeme);

}  // namespace zelmar::builder
