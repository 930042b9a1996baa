#include "builder/opencorpora_lexemes.h"

#include <algorithm>
#include <optional>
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

constexpr char kSmallO = '\xAE', kSmallE = '\xA5', kSmallYu = '\xEE', kShortI = '\xA9';  // о е ю й, code page 866

// моею -> моей: the -ой, -ей form of an instrumental in -ою, -ею; nullopt for
// other words.
std::optional<std::string> ShortInstrumental(std::string_view word) {
  if (word.size() < 3 || word.back() != kSmallYu || (word[word.size() - 2] != kSmallO && word[word.size() - 2] != kSmallE)) {
    return std::nullopt;
  }
  return std::string(word.substr(0, word.size() - 1)) + kShortI;
}

// моей -> моею (the word must end in -ой or -ей).
std::string LongInstrumental(const std::string& word) {
  if (word.size() < 3 || word.back() != kShortI || (word[word.size() - 2] != kSmallO && word[word.size() - 2] != kSmallE)) {
    return {};
  }
  return word.substr(0, word.size() - 1) + kSmallYu;
}

// A feminine singular instrumental of an adjective, a pronominal adjective or a
// participle.
bool FeminineInstrumental(std::string_view tag) {
  const auto g = Grammemes(tag);
  return !g.empty() && (g[0] == "ADJF" || g[0] == "PRTF") && Has(g, "femn") && Has(g, "sing") && Has(g, "ablt");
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
  std::vector<OpencorporaParse> parses = dictionary_.Parse(DictionarySpelling(word));
  // An archaic instrumental of a pronoun or adjective (моею, всею, которою) that
  // the dictionary lists only in -ой, -ей: a reading of that form.
  if (const auto base = ShortInstrumental(word)) {
    for (const OpencorporaParse& parse : dictionary_.Parse(DictionarySpelling(*base))) {
      if (FeminineInstrumental(dictionary_.FormTag(parse.paradigm, parse.form))) parses.push_back(parse);
    }
  }
  for (const OpencorporaParse& parse : parses) {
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
    std::vector<bool> instrumental;  // per form kept: a feminine instrumental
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
        const auto at = static_cast<std::size_t>(known - item.forms.begin());
        instrumental[at] = instrumental[at] || FeminineInstrumental(tag);
        known->abbreviation = known->abbreviation && abbreviation;
        known->vocative = known->vocative || vocative;
        known->plural = known->plural && plural;
        continue;
      }
      item.forms.push_back({*text, dictionary_.FormPrefix(lexeme.paradigm, static_cast<uint16_t>(f)), abbreviation,
                            vocative, plural});
      instrumental.push_back(FeminineInstrumental(tag));
    }
    // The -ою, -ею twin of each feminine instrumental in -ой, -ей that lacks it.
    for (std::size_t f = 0, n = item.forms.size(); f < n; ++f) {
      const LexemeForm form = item.forms[f];
      if (!instrumental[f] || !ShortInstrumental(LongInstrumental(form.text))) continue;
      const std::string twin = LongInstrumental(form.text);
      if (std::none_of(item.forms.begin(), item.forms.end(), [&](const LexemeForm& k) { return k.text == twin; })) {
        item.forms.push_back({twin, form.prefix, form.abbreviation, form.vocative, form.plural});
      }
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
