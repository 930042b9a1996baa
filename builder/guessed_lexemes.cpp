#include "builder/guessed_lexemes.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <tuple>
#include <utility>

#include "engine/text/utf8_codepages.h"

namespace zelmar::builder {
namespace {

struct Declension {
  std::vector<std::string> endings;
  std::vector<std::string> pluralSigns;  // endings besides the oblique ones that mean the plural here
  bool noun = true;
  std::vector<std::string> stemEnds = {};  // the stems it declines end so; empty: any stem
};

std::vector<std::string> Dos(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* text : utf8) {
    std::string dos;
    Utf8ToCp866(text, &dos);
    out.push_back(std::move(dos));
  }
  return out;
}

const std::vector<Declension>& Declensions() {
  static const std::vector<Declension> table = {
      // Давид, the -анин nouns and the plural-only nouns
      {Dos({"", "а", "у", "ом", "ем", "е", "ы", "и", "ов", "ев", "ам", "ами", "ах"}), Dos({"ы", "и"})},
      // the plural of the -анин nouns: Гаваонитяне, Гаваонитян, Гаваонитянам
      {Dos({"е", "", "ам", "ами", "ах"}), Dos({"е", ""}), true, Dos({"ан", "ян"})},
      // Израиль
      {Dos({"ь", "я", "ю", "ем", "е", "и", "ей", "ям", "ями", "ях"}), Dos({"и", "ей"})},
      // Моисей, Хананей, Хурай; Иамврий, whose -и is the prepositional
      {Dos({"й", "я", "ю", "ем", "е", "и", "ев", "ям", "ями", "ях"}), Dos({"и"}), true, Dos({"а", "е", "о", "у", "ю", "я"})},
      {Dos({"й", "я", "ю", "ем", "е", "и", "ев", "ям", "ями", "ях"}), {}, true, Dos({"и"})},
      // Сарра, Иуда
      {Dos({"а", "ы", "и", "е", "у", "ой", "ою", "", "ам", "ами", "ах"}), {}},
      // Илия, Азария
      {Dos({"я", "и", "е", "ю", "ей", "ею", "й", "ям", "ями", "ях"}), Dos({"й"})},
      // the feminine -ь nouns
      {Dos({"ь", "и", "ью", "ей", "ям", "ями", "ях"}), {}},
      // the neuter nouns
      {Dos({"о", "а", "у", "ом", "е", "", "ам", "ами", "ах"}), {}},
      {Dos({"е", "я", "ю", "ем", "и", "й", "ям", "ями", "ях"}), Dos({"й"})},
      // the possessive adjectives: Иоавов, Иоавова, Израилевых
      {Dos({"", "а", "о", "у", "ы", "ой", "ом", "ым", "ыми", "ых", "ою", "ого", "ому"}), {}, false},
      // the full adjectives: hard, after к г х, soft
      {Dos({"ый", "ой", "ая", "ое", "ые", "ого", "ому", "ым", "ом", "ую", "ою", "ых", "ыми"}), {}, false},
      {Dos({"ий", "ой", "ая", "ое", "ие", "ого", "ому", "им", "ом", "ую", "ою", "их", "ими"}), {}, false},
      {Dos({"ий", "яя", "ее", "ие", "его", "ему", "им", "ем", "юю", "ей", "ею", "их", "ими"}), {}, false},
  };
  return table;
}

const std::set<std::string>& PluralOblique() {
  static const std::set<std::string> endings = [] {
    const auto list = Dos({"ов", "ев", "ам", "ям", "ами", "ями", "ах", "ях"});
    return std::set<std::string>(list.begin(), list.end());
  }();
  return endings;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the declension can give stem + ending. No stem ends in -ы
// (жестоковыйны-й is жестоковыйн-ый), and the empty ending follows a consonant
// (благоугодно is not a masculine noun whose prepositional is благоугодное).
bool Declines(const Declension& declension, const std::string& stem, const std::string& ending) {
  static const std::string y = Dos({"ы"})[0];
  static const std::string vowels = Dos({"аеиоуыэюя"})[0];
  if (EndsWith(stem, y)) return false;
  if (ending.empty() && vowels.find(stem.back()) != std::string::npos) return false;
  if (declension.stemEnds.empty()) return true;
  return std::any_of(declension.stemEnds.begin(), declension.stemEnds.end(),
                     [&](const std::string& end) { return EndsWith(stem, end); });
}

using CandidateKey = std::pair<std::string, int>;  // stem, declension

struct Candidate {
  std::vector<int> forms;  // indexes into the forms, each with its own ending
};

// The forms of a candidate still free, less its plural oblique forms when the
// group shows the plural only once.
std::vector<int> FreeForms(const CandidateKey& key, const Candidate& candidate, const std::vector<std::string>& forms,
                           const std::vector<bool>& taken) {
  std::vector<int> free;
  for (int f : candidate.forms) {
    if (!taken[static_cast<std::size_t>(f)]) free.push_back(f);
  }
  const Declension& declension = Declensions()[static_cast<std::size_t>(key.second)];
  if (!declension.noun) return free;
  const std::size_t stem = key.first.size();
  std::size_t pluralSigns = 0;
  for (int f : free) {
    const std::string ending = forms[static_cast<std::size_t>(f)].substr(stem);
    const auto& signs = declension.pluralSigns;
    if (PluralOblique().count(ending) != 0 || std::find(signs.begin(), signs.end(), ending) != signs.end()) {
      ++pluralSigns;
    }
  }
  if (pluralSigns >= 2) return free;
  std::erase_if(free, [&](int f) { return PluralOblique().count(forms[static_cast<std::size_t>(f)].substr(stem)) != 0; });
  return free;
}

struct Ranked {
  std::size_t size;
  const CandidateKey* key;
};

// Larger groups first, then longer stems, then the smaller key.
struct RankedAfter {
  bool operator()(const Ranked& a, const Ranked& b) const {
    if (a.size != b.size) return a.size < b.size;
    if (a.key->first.size() != b.key->first.size()) return a.key->first.size() < b.key->first.size();
    return *b.key < *a.key;
  }
};

}  // namespace

std::vector<GuessedLexeme> GuessLexemes(const std::vector<std::string>& forms) {
  std::map<CandidateKey, Candidate> candidates;
  for (int d = 0; d < static_cast<int>(Declensions().size()); ++d) {
    for (int f = 0; f < static_cast<int>(forms.size()); ++f) {
      const std::string& form = forms[static_cast<std::size_t>(f)];
      for (const std::string& ending : Declensions()[static_cast<std::size_t>(d)].endings) {
        if (form.size() < ending.size() + kMinGuessedStem) continue;
        if (!EndsWith(form, ending)) continue;
        std::string stem = form.substr(0, form.size() - ending.size());
        if (!Declines(Declensions()[static_cast<std::size_t>(d)], stem, ending)) continue;
        candidates[{std::move(stem), d}].forms.push_back(f);
      }
    }
  }

  std::priority_queue<Ranked, std::vector<Ranked>, RankedAfter> queue;
  for (const auto& [key, candidate] : candidates) {
    if (candidate.forms.size() >= 2) queue.push({candidate.forms.size(), &key});
  }
  std::vector<bool> taken(forms.size(), false);
  std::map<std::string, std::vector<int>> chosen;  // stem -> its forms
  while (!queue.empty()) {
    const Ranked top = queue.top();
    queue.pop();
    const std::vector<int> free = FreeForms(*top.key, candidates.at(*top.key), forms, taken);
    if (free.size() < 2) continue;
    if (free.size() != top.size) {  // some forms went to a larger group: rank it again
      queue.push({free.size(), top.key});
      continue;
    }
    // Groups of one stem in two declensions are one lexeme (the full and the
    // short forms of an adjective, Иоанн and Иоанна).
    std::vector<int>& group = chosen[top.key->first];
    for (int f : free) {
      taken[static_cast<std::size_t>(f)] = true;
      group.push_back(f);
    }
  }
  // A form left over whose stem a lexeme has joins it (the longest such stem),
  // unless its ending is a plural oblique one that the plural check left out
  // (Хурам and Хур).
  std::map<int, std::string> joins;
  for (const auto& [key, candidate] : candidates) {
    if (chosen.count(key.first) == 0) continue;
    for (int f : candidate.forms) {
      if (taken[static_cast<std::size_t>(f)]) continue;
      if (PluralOblique().count(forms[static_cast<std::size_t>(f)].substr(key.first.size())) != 0) continue;
      std::string& stem = joins[f];
      if (key.first.size() > stem.size()) stem = key.first;
    }
  }
  for (const auto& [f, stem] : joins) chosen[stem].push_back(f);

  std::vector<GuessedLexeme> out;
  for (const auto& [stem, group] : chosen) {
    GuessedLexeme lexeme{stem, {}};
    for (int f : group) lexeme.endings.push_back(forms[static_cast<std::size_t>(f)].substr(stem.size()));
    std::sort(lexeme.endings.begin(), lexeme.endings.end());
    out.push_back(std::move(lexeme));
  }
  return out;
}

std::string GuessedNormalForm(const GuessedLexeme& lexeme) {
  static const std::vector<std::string> nominatives =
      Dos({"", "а", "й", "ь", "я", "о", "ый", "ий", "ой", "ая", "ое", "ые", "ие", "ы", "и", "е"});
  for (const std::string& ending : nominatives) {
    if (std::binary_search(lexeme.endings.begin(), lexeme.endings.end(), ending)) return lexeme.stem + ending;
  }
  return lexeme.stem + (lexeme.endings.empty() ? std::string() : lexeme.endings.front());
}

}  // namespace zelmar::builder
