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

bool IsNormalForm(const TextLexeme& lexeme, const std::string& form) {
  return !lexeme.forms.empty() && lexeme.forms[0].text == form;
}

// The text writes the word with a capital where no sentence begins in some of
// its forms that it also writes in lower case (Ангел and ангел, Бог and бог): the
// capital marks a title or the name of God, so the forms it writes only with a
// capital (Ангелу, Боже) stay the word's. A word the text writes in lower case
// only (ад, аду) does not take in a name (Адам).
bool CapitalisedElsewhere(const TextWords& words, const TextLexeme& lexeme) {
  return std::any_of(lexeme.forms.begin(), lexeme.forms.end(), [&](const LexemeForm& f) {
    const TextWordForm* facts = Facts(words, f.text);
    return facts != nullptr && !WrittenAsName(facts) && facts->capitalised > 0;
  });
}

}  // namespace

void ApplyReadingRules(const TextWords& words, FormReadings& readings,
                       std::map<std::string, std::set<std::string>>* detached, ReadingRuleFigures* figures) {
  // By lexeme id: the word keeps its forms written as names (below).
  std::unordered_map<std::string, bool> keepsNameForms;
  for (auto& [form, lexemes] : readings) {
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
          return !(l.partOfSpeech == "GRND" && preposition && !pronoun && !particle);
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
        if (added) it->second = CapitalisedElsewhere(words, l);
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
