#include "builder/reading_rules.h"

#include <algorithm>
#include <unordered_map>

namespace zelmar::builder {
namespace {

const TextWordForm* Facts(const TextWords& words, const std::string& form) {
  const auto it = words.forms.find(form);
  return it == words.forms.end() ? nullptr : &it->second;
}

// Written with a capital where no sentence begins, and never in lower case.
bool WrittenAsName(const TextWordForm* facts) { return facts != nullptr && facts->capitalised > 0 && facts->lowerCase == 0; }

// Written in lower case, and with a capital only where a sentence may begin.
bool WrittenInLowerCase(const TextWordForm* facts) {
  return facts != nullptr && facts->lowerCase > 0 && facts->capitalised == 0;
}

// The lexeme's forms that stand for the word: every one of them an abbreviation
// (or the lexeme is one: its normal form is).
bool OnlyAsAbbreviation(const TextLexeme& lexeme, const std::string& form) {
  if (!lexeme.forms.empty() && lexeme.forms[0].abbreviation) return true;
  bool any = false;
  for (const LexemeForm& f : lexeme.forms) {
    if (f.text != form) continue;
    if (!f.abbreviation) return false;
    any = true;
  }
  return any;
}

// The lexeme's forms that stand for the word are all plural.
bool OnlyAsPlural(const TextLexeme& lexeme, const std::string& form) {
  bool any = false;
  for (const LexemeForm& f : lexeme.forms) {
    if (f.text != form) continue;
    if (!f.plural) return false;
    any = true;
  }
  return any;
}

bool AsVocative(const TextLexeme& lexeme, const std::string& form) {
  return std::any_of(lexeme.forms.begin(), lexeme.forms.end(),
                     [&](const LexemeForm& f) { return f.text == form && f.vocative; });
}

// Full adjectives and participles: a capital on them marks a title (Всевышний,
// Воскресивший), not a name.
bool Adjectival(const TextLexeme& lexeme) { return lexeme.partOfSpeech == "ADJF" || lexeme.partOfSpeech == "PRTF"; }

// The text has forms of the lexeme besides this one.
bool UsedElsewhere(const TextWords& words, const TextLexeme& lexeme, const std::string& form) {
  return std::any_of(lexeme.forms.begin(), lexeme.forms.end(),
                     [&](const LexemeForm& f) { return f.text != form && Facts(words, f.text) != nullptr; });
}

bool IsNormalForm(const TextLexeme& lexeme, const std::string& form) {
  return !lexeme.forms.empty() && lexeme.forms[0].text == form;
}

// A word whose capital is its own: the text writes its normal form both ways (Бог
// and бог, Ангел and ангел: a title), or it has several forms in the text and
// none of them only in lower case (Господь, Египтяне). Its forms written only
// with a capital (Боже, Ангелу, Господу) stay the word's. A word with a form the
// text writes only in lower case (ад, гады, зари), or with no other form there,
// is a common word, and its form written as a name (Адам, Гад, Зара, Кис) is a
// name's.
bool OwnsItsCapitals(const TextWords& words, const TextLexeme& lexeme) {
  if (lexeme.forms.empty()) return false;
  const TextWordForm* normal = Facts(words, lexeme.forms[0].text);
  if (normal != nullptr && normal->lowerCase > 0 && normal->capitalised > 0) return true;
  std::set<std::string> inText;
  for (const LexemeForm& f : lexeme.forms) {
    const TextWordForm* facts = Facts(words, f.text);
    if (facts == nullptr) continue;
    if (WrittenInLowerCase(facts)) return false;
    inText.insert(f.text);
  }
  // One form is no evidence of the word (Кис is not a form of киснуть).
  return inText.size() > 1;
}

}  // namespace

void ApplyReadingRules(const TextWords& words, FormReadings& readings,
                       std::map<std::string, std::set<std::string>>* detached, ReadingRuleFigures* figures) {
  // By lexeme id: the word keeps its forms written as names (below).
  std::unordered_map<std::string, bool> keepsNameForms;
  for (auto& reading : readings) {
    // Named references rather than structured bindings: the lambdas below capture them.
    const std::string& form = reading.first;
    auto& lexemes = reading.second;
    if (lexemes.empty()) continue;
    const TextWordForm* facts = Facts(words, form);
    auto drop = [&](auto refused) {
      const std::size_t before = lexemes.size();
      std::erase_if(lexemes, [&](const TextLexeme& lexeme) {
        if (!refused(lexeme)) return false;
        (*detached)[lexeme.id].insert(form);
        return true;
      });
      figures->readingsDropped += before - lexemes.size();
      return lexemes.size() < before;
    };

    if (drop([&](const TextLexeme& l) { return OnlyAsAbbreviation(l, form); })) ++figures->abbreviationForms;

    bool pronoun = false, preposition = false, particle = false;
    for (const TextLexeme& l : lexemes) {
      pronoun = pronoun || l.kind == LexemeKind::kPronoun || l.kind == LexemeKind::kNumeral;
      preposition = preposition || l.kind == LexemeKind::kPreposition;
      particle = particle || l.kind == LexemeKind::kParticle;
    }
    const double share = pronoun ? kPronounShare : kParticleShare;
    if ((pronoun || preposition || particle) && drop([&](const TextLexeme& l) {
          if (IsFunctionWord(l.kind) || IsNormalForm(l, form) || l.probability >= share) return false;
          // Particles, conjunctions and prepositions made from a word (словом,
          // путем, почитай, верно): without figures the word stays where the
          // text uses it in other forms too (not даба for дабы).
          if (!pronoun && l.probability < 0 && UsedElsewhere(words, l, form)) return false;
          // A preposition or pronominal adjective made from a gerund or participle
          // (благодаря, данный) leaves the verb its form; a gerund against a
          // pronoun is a mere homonym (моя of мыть).
          const bool made = (l.partOfSpeech == "GRND" && !pronoun) || l.partOfSpeech == "PRTF" ||
                            l.partOfSpeech == "PRTS";
          return !(made && !particle);
        })) {
      ++figures->homonymForms;
    }

    // A name in the plural (Адам, the dative of Ада) is not what the text means
    // when another reading is there.
    std::set<std::string> pluralNames;
    bool otherReading = false;
    for (const TextLexeme& l : lexemes) {
      if (l.kind == LexemeKind::kProper && OnlyAsPlural(l, form)) {
        pluralNames.insert(l.id);
      } else {
        otherReading = true;
      }
    }
    bool named = otherReading && !pluralNames.empty() &&
                 drop([&](const TextLexeme& l) { return pluralNames.count(l.id) != 0; });

    const bool proper = std::any_of(lexemes.begin(), lexemes.end(),
                                    [](const TextLexeme& l) { return l.kind == LexemeKind::kProper; });
    const bool common = std::any_of(lexemes.begin(), lexemes.end(),
                                    [](const TextLexeme& l) { return l.kind != LexemeKind::kProper; });
    if (WrittenAsName(facts)) {
      const bool moved = drop([&](const TextLexeme& l) {
        if (l.kind == LexemeKind::kProper || AsVocative(l, form) || (!proper && Adjectival(l))) return false;
        auto [it, added] = keepsNameForms.emplace(l.id, false);
        if (added) it->second = OwnsItsCapitals(words, l);
        return !it->second;
      });
      named = moved || named;
    } else if (WrittenInLowerCase(facts) && proper && common) {
      if (drop([](const TextLexeme& l) { return l.kind == LexemeKind::kProper; })) ++figures->commonForms;
    }
    if (named) ++figures->nameForms;
  }
}

}  // namespace zelmar::builder
