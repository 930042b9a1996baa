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
// три, первый under один); they are a word of their own, part 1 of the lexeme.
int PartOf(const std::string& normalTag, const std::string& tag) {
  return Has(Grammemes(tag), "Anum") && !Has(Grammemes(normalTag), "Anum") ? 1 : 0;
}

// Of two kinds of one lexeme's readings, the one that tells it apart: a function
// word before a name before an open-class word.
int Rank(LexemeKind kind) { return IsFunctionWord(kind) ? 2 : kind == LexemeKind::kProper ? 1 : 0; }

// The word's readings grouped by lexeme part, in the order first found: the
// (spelling, tag) of each.
struct LexemeReadings {
  OpencorporaLexeme lexeme;
  int part = 0;
  std::vector<std::pair<std::string, std::string>> readings;
};

std::vector<LexemeReadings> ReadingsByLexeme(const OpencorporaDictionary& dictionary, std::string_view word) {
  std::vector<OpencorporaParse> parses = dictionary.Parse(DictionarySpelling(word));
  // An archaic instrumental of a pronoun or adjective (моею, всею, которою) that
  // the dictionary lists only in -ой, -ей: a reading of that form.
  if (const auto base = ShortInstrumental(word)) {
    for (const OpencorporaParse& parse : dictionary.Parse(DictionarySpelling(*base))) {
      if (FeminineInstrumental(dictionary.FormTag(parse.paradigm, parse.form))) parses.push_back(parse);
    }
  }
  std::vector<LexemeReadings> out;
  for (const OpencorporaParse& parse : parses) {
    const auto lexeme = dictionary.LexemeOf(parse);
    if (!lexeme) continue;
    const std::string& tag = dictionary.FormTag(parse.paradigm, parse.form);
    const int part = PartOf(dictionary.FormTag(parse.paradigm, 0), tag);
    auto at = std::find_if(out.begin(), out.end(),
                           [&](const LexemeReadings& r) { return r.lexeme == *lexeme && r.part == part; });
    if (at == out.end()) at = out.insert(out.end(), LexemeReadings{*lexeme, part, {}});
    at->readings.push_back({parse.spelling, tag});
  }
  return out;
}

// The forms of one part of a lexeme as the text spells them, each once (a form
// the paradigm lists twice is an abbreviation or a plural only when both are,
// a form of address when either is), with the -ою, -ею twin of each feminine
// instrumental in -ой, -ей that lacks it.
std::vector<LexemeForm> FormsOfPart(const OpencorporaDictionary& dictionary, const OpencorporaLexeme& lexeme,
                                    int part) {
  std::vector<LexemeForm> out;
  const std::vector<std::string> forms = dictionary.Forms(lexeme);
  const std::string& normalTag = dictionary.FormTag(lexeme.paradigm, 0);
  std::vector<bool> instrumental;  // per form kept: a feminine instrumental
  for (size_t f = 0; f < forms.size(); ++f) {
    const std::string& tag = dictionary.FormTag(lexeme.paradigm, static_cast<uint16_t>(f));
    if (PartOf(normalTag, tag) != part) continue;
    auto text = TextSpelling(forms[f]);
    if (!text || text->empty() || text->size() > static_cast<size_t>(kMaxWordLength)) continue;
    const auto g = Grammemes(tag);
    const bool abbreviation = Has(g, "Abbr"), vocative = Has(g, "voct"), plural = Has(g, "plur");
    auto known = std::find_if(out.begin(), out.end(), [&](const LexemeForm& form) { return form.text == *text; });
    if (known != out.end()) {
      const auto at = static_cast<std::size_t>(known - out.begin());
      instrumental[at] = instrumental[at] || FeminineInstrumental(tag);
      known->abbreviation = known->abbreviation && abbreviation;
      known->vocative = known->vocative || vocative;
      known->plural = known->plural && plural;
      continue;
    }
    out.push_back({*text, dictionary.FormPrefix(lexeme.paradigm, static_cast<uint16_t>(f)), abbreviation, vocative,
                   plural});
    instrumental.push_back(FeminineInstrumental(tag));
  }
  for (std::size_t f = 0, n = out.size(); f < n; ++f) {
    const LexemeForm form = out[f];
    if (!instrumental[f] || !ShortInstrumental(LongInstrumental(form.text))) continue;
    const std::string twin = LongInstrumental(form.text);
    if (std::none_of(out.begin(), out.end(), [&](const LexemeForm& k) { return k.text == twin; })) {
      out.push_back({twin, form.prefix, form.abbreviation, form.vocative, form.plural});
    }
  }
  return out;
}

// The kind of the word's readings in a lexeme (a function reading wins), their
// part of speech when they agree, and the corpus share of their tags.
void DescribeReadings(const OpencorporaDictionary& dictionary,
                      const std::vector<std::pair<std::string, std::string>>& readings, TextLexeme* item) {
  std::set<std::pair<std::string, std::string>> distinct(readings.begin(), readings.end());
  item->kind = LexemeKind::kOpen;
  bool first = true;
  double probability = -1;
  for (const auto& [spelling, tag] : distinct) {
    const auto g = Grammemes(tag);
    const std::string pos = g.empty() ? std::string() : std::string(g[0]);
    if (first || pos != item->partOfSpeech) item->partOfSpeech = first ? pos : std::string();
    first = false;
    const LexemeKind kind = KindOf(tag);
    if (Rank(kind) > Rank(item->kind)) item->kind = kind;
    const double p = dictionary.TagProbability(spelling, tag);
    if (p >= 0) probability = (probability < 0 ? 0 : probability) + p;
  }
  item->probability = probability;
}

}  // namespace

std::vector<TextLexeme> OpencorporaLexemes::LexemesOf(std::string_view word) const {
  std::vector<TextLexeme> out;
  for (const LexemeReadings& found : ReadingsByLexeme(dictionary_, word)) {
    TextLexeme item;
    item.id = std::to_string(found.lexeme.paradigm) + ":" + found.lexeme.stem +
              (found.part == 0 ? "" : "#" + std::to_string(found.part));
    item.forms = FormsOfPart(dictionary_, found.lexeme, found.part);
    if (item.forms.empty()) continue;
    DescribeReadings(dictionary_, found.readings, &item);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zelmar::builder
