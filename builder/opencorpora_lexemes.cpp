#include "builder/opencorpora_lexemes.h"

#include <algorithm>
#include <set>

#include "builder/dictionary_spelling.h"
#include "engine/search/lexer.h"

namespace zelmar::builder {
namespace {

// The grammemes of a tag ("NOUN,anim,masc sing,nomn"), the part of speech first.
std::vector<std::string_view> Grammemes(std::string_view tag) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= tag.size(); ++i) {
    if (i == tag.size() || tag[i] == ',' || tag[i] == ' ') {
      if (i > start) out.push_back(tag.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool Has(const std::vector<std::string_view>& grammemes, std::string_view g) {
  return std::find(grammemes.begin(), grammemes.end(), g) != grammemes.end();
}

LexemeKind KindOf(std::string_view tag) {
  const auto g = Grammemes(tag);
  if (g.empty()) return LexemeKind::kOpen;
  if (g[0] == "NPRO" || Has(g, "Apro")) return LexemeKind::kPronoun;
  if (g[0] == "NUMR") return LexemeKind::kNumeral;
  if (g[0] == "PREP") return LexemeKind::kPreposition;
  if (g[0] == "CONJ" || g[0] == "PRCL") return LexemeKind::kParticle;
  for (std::string_view proper : {"Name", "Surn", "Patr", "Geox", "Orgn", "Trad"}) {
    if (Has(g, proper)) return LexemeKind::kProper;
  }
  return LexemeKind::kOpen;
}

// The dictionary files the ordinal numerals under the cardinal (третий under
// три); they are a word of their own, part 1 of the lexeme.
int PartOf(const std::string& normalTag, const std::string& tag) {
  const auto normal = Grammemes(normalTag);
  return !normal.empty() && normal[0] == "NUMR" && Has(Grammemes(tag), "Anum") ? 1 : 0;
}

// Of two kinds of one lexeme's readings, the one that tells it apart: a function
// word before a name before an open-class word.
int Rank(LexemeKind kind) { return IsFunctionWord(kind) ? 2 : kind == LexemeKind::kProper ? 1 : 0; }

}  // namespace

std::vector<TextLexeme> OpencorporaLexemes::LexemesOf(std::string_view word) const {
  std::vector<TextLexeme> out;
  // The word's readings by lexeme part: (spelling, tag) of each.
  std::vector<std::pair<OpencorporaLexeme, int>> seen;
  std::vector<std::vector<std::pair<std::string, std::string>>> readings;
  for (const OpencorporaParse& parse : dictionary_.Parse(DictionarySpelling(word))) {
    const auto lexeme = dictionary_.LexemeOf(parse);
    if (!lexeme) continue;
    const std::string& tag = dictionary_.FormTag(parse.paradigm, parse.form);
    const std::pair<OpencorporaLexeme, int> key{*lexeme, PartOf(dictionary_.FormTag(parse.paradigm, 0), tag)};
    auto at = std::find(seen.begin(), seen.end(), key) - seen.begin();
    if (at == static_cast<std::ptrdiff_t>(seen.size())) {
      seen.push_back(key);
      readings.emplace_back();
    }
    readings[static_cast<std::size_t>(at)].push_back({parse.spelling, tag});
  }
  for (std::size_t l = 0; l < seen.size(); ++l) {
    const auto& [lexeme, part] = seen[l];
    TextLexeme item;
    item.id = std::to_string(lexeme.paradigm) + ":" + lexeme.stem + (part == 0 ? "" : "#" + std::to_string(part));
    const std::vector<std::string> forms = dictionary_.Forms(lexeme);
    const std::string& normalTag = dictionary_.FormTag(lexeme.paradigm, 0);
    for (size_t f = 0; f < forms.size(); ++f) {
      const std::string& tag = dictionary_.FormTag(lexeme.paradigm, static_cast<uint16_t>(f));
      if (PartOf(normalTag, tag) != part) continue;
      auto text = TextSpelling(forms[f]);
      if (!text || text->empty() || text->size() > static_cast<size_t>(kMaxWordLength)) continue;
      const auto g = Grammemes(tag);
      const bool abbreviation = Has(g, "Abbr"), vocative = Has(g, "voct"), plural = Has(g, "plur");
      auto known = std::find_if(item.forms.begin(), item.forms.end(),
                                [&](const LexemeForm& form) { return form.text == *text; });
      if (known != item.forms.end()) {
        known->abbreviation = known->abbreviation && abbreviation;
        known->vocative = known->vocative || vocative;
        known->plural = known->plural && plural;
        continue;
      }
      item.forms.push_back({*text, dictionary_.FormPrefix(lexeme.paradigm, static_cast<uint16_t>(f)), abbreviation,
                            vocative, plural});
    }
    if (item.forms.empty()) continue;
    // The kind of the word's readings (a function reading wins), and the corpus share
    // of their tags.
    std::set<std::pair<std::string, std::string>> distinct(readings[l].begin(), readings[l].end());
    item.kind = LexemeKind::kOpen;
    bool first = true;
    double probability = -1;
    for (const auto& [spelling, tag] : distinct) {
      const auto g = Grammemes(tag);
      const std::string pos = g.empty() ? std::string() : std::string(g[0]);
      if (first || pos != item.partOfSpeech) item.partOfSpeech = first ? pos : std::string();
      first = false;
      const LexemeKind kind = KindOf(tag);
      if (Rank(kind) > Rank(item.kind)) item.kind = kind;
      const double p = dictionary_.TagProbability(spelling, tag);
      if (p >= 0) probability = (probability < 0 ? 0 : probability) + p;
    }
    item.probability = probability;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zelmar::builder
