#include "builder/morphology_model.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "builder/guessed_lexemes.h"
#include "builder/stem_split.h"

namespace zelmar::builder {
namespace {

// The limits of paradigm.yx1 and paradigm.yx.
constexpr std::size_t kEndingsPerParadigm = kMaxParadigmEndings;
constexpr std::size_t kParadigmLimit = kMaxParadigms;
constexpr std::size_t kElementLimit = kMaxParadigmElements;

std::string Text(std::size_t n) { return std::to_string(n); }

// Cuts an entry whose endings exceed what one paradigm holds into several of the
// same stem.
std::vector<StemGroup> WithinParadigmLimit(const StemGroup& group) {
  if (group.endings.size() <= kEndingsPerParadigm) return {group};
  std::vector<StemGroup> out;
  for (std::size_t i = 0; i < group.endings.size(); i += kEndingsPerParadigm) {
    StemGroup part{group.stem, {}};
    const std::size_t end = std::min(group.endings.size(), i + kEndingsPerParadigm);
    part.endings.assign(group.endings.begin() + static_cast<std::ptrdiff_t>(i),
                        group.endings.begin() + static_cast<std::ptrdiff_t>(end));
    out.push_back(std::move(part));
  }
  return out;
}

// A hyphenated word that no entry places whole but whose two parts are placed:
// the look-up would split it at its first hyphen and find the parts, not the word.
template <typename Placed>
bool PartsArePlaced(const std::string& form, Placed placed) {
  const auto hyphen = form.find('-');
  if (hyphen == std::string::npos || hyphen == 0 || hyphen + 1 == form.size()) return false;
  return placed(std::string_view(form).substr(0, hyphen)) && placed(std::string_view(form).substr(hyphen + 1));
}

// The text's forms, ascending.
std::vector<std::string> SortedForms(const TextWords& words) {
  std::vector<std::string> forms;
  forms.reserve(words.forms.size());
  for (const auto& [form, where] : words.forms) forms.push_back(form);
  std::sort(forms.begin(), forms.end());
  return forms;
}

// What the dictionary says of the text forms once the reading rules have run.
struct TextLexemes {
  std::vector<std::vector<LexemeForm>> forms;  // the forms each lexeme keeps, by lexeme index
  std::vector<std::string> unanalysed;         // forms no lexeme covers, ascending
  // Lexeme id -> the text forms the reading rules took from it.
  std::map<std::string, std::set<std::string>> detached;
};

// The forms a lexeme keeps for its entries: neither abbreviations nor the forms
// detached from it, but for its normal form, whose ending stays so that the normal
// form typed still finds the lexeme.
std::vector<LexemeForm> KeptForms(std::vector<LexemeForm> forms, const std::set<std::string>* detached) {
  if (detached != nullptr) {
    for (std::size_t f = forms.size(); f-- > 1;) {
      if (detached->count(forms[f].text) != 0 && forms[f].text != forms[0].text) {
        forms.erase(forms.begin() + static_cast<std::ptrdiff_t>(f));
      }
    }
  }
  std::erase_if(forms, [](const LexemeForm& f) { return f.abbreviation; });
  return forms;
}

// Reads the lexemes of every text form, passes them through the reading rules and
// sorts each form into one of three: an entry of its own, unanalysed, or analysed
// (counted in the figures). The lexemes met become m.lexemes, in the order of the
// forms, and m.lexemesOfForm says which each analysed form belongs to.
TextLexemes CollectTextLexemes(const TextWords& words, const std::vector<std::string>& forms,
                               const LexemeSource& source, const std::set<std::string>& ownEntries,
                               MorphologyModel& m) {
  MorphologyFigures& fig = m.figures;
  TextLexemes out;
  const auto known = [&](std::string_view part) { return !source.LexemesOf(part).empty(); };
  FormReadings readings;
  for (const std::string& form : forms) readings[form] = source.LexemesOf(form);
  ApplyReadingRules(words, readings, &out.detached, &fig.rules);
  std::map<std::string, int> lexemeIndex;
  for (const std::string& form : forms) {
    const std::uint32_t count = words.forms.at(form).count;
    fig.runningWords += count;
    std::vector<TextLexeme>& found = readings[form];
    if (ownEntries.count(form) != 0 || (found.empty() && PartsArePlaced(form, known))) {
      m.ownEntryForms.push_back(form);
      ++fig.ownEntryForms;
      fig.ownEntryRunning += count;
    } else if (found.empty()) {
      ++fig.unanalysedForms;
      fig.unanalysedRunning += count;
      out.unanalysed.push_back(form);
    } else {
      ++fig.analysedForms;
      fig.analysedRunning += count;
    }
    for (TextLexeme& lexeme : found) {
      auto [it, added] = lexemeIndex.emplace(lexeme.id, static_cast<int>(m.lexemes.size()));
      if (added) {
        m.lexemes.push_back({lexeme.id, lexeme.forms.empty() ? form : lexeme.forms[0].text, {}, {}});
        const auto gone = out.detached.find(lexeme.id);
        out.forms.push_back(KeptForms(std::move(lexeme.forms), gone == out.detached.end() ? nullptr : &gone->second));
      }
      m.lexemesOfForm[form].push_back(it->second);
    }
  }
  return out;
}

// Moves a form's count from the unanalysed figures to those of its new place.
void CountAsPlaced(std::uint32_t count, std::size_t* forms, std::uint64_t* running, MorphologyFigures& fig) {
  --fig.unanalysedForms;
  fig.unanalysedRunning -= count;
  ++*forms;
  *running += count;
}

// The forms the dictionary lacks that decline alike become guessed lexemes; the
// rest stay in unanalysed for the unanalysed stems. A form with two hyphens stays
// too: typed in capitals it is not taken as an exact form but analysed, and only
// its unanalysed stem finds exactly its occurrences. A hyphenated form left whose
// parts a guessed lexeme or the dictionary places gets an entry of its own, as one
// whose parts the dictionary knows. Leaves m.ownEntryForms ascending.
std::vector<GuessedLexeme> GuessUnanalysedLexemes(const TextWords& words, const LexemeSource& source,
                                                  std::vector<std::string>& unanalysed, MorphologyModel& m) {
  MorphologyFigures& fig = m.figures;
  std::vector<std::string> declinable;
  std::copy_if(unanalysed.begin(), unanalysed.end(), std::back_inserter(declinable),
               [](const std::string& form) { return std::count(form.begin(), form.end(), '-') < 2; });
  std::vector<GuessedLexeme> guessed = GuessLexemes(declinable);
  std::set<std::string> guessedForms;
  for (const GuessedLexeme& lexeme : guessed) {
    for (const std::string& ending : lexeme.endings) guessedForms.insert(lexeme.stem + ending);
  }
  std::erase_if(unanalysed, [&](const std::string& form) { return guessedForms.count(form) != 0; });
  fig.guessedLexemes = guessed.size();
  for (const std::string& form : guessedForms) {
    CountAsPlaced(words.forms.at(form).count, &fig.guessedForms, &fig.guessedRunning, fig);
  }
  const auto placed = [&](std::string_view part) {
    return guessedForms.count(std::string(part)) != 0 || !source.LexemesOf(part).empty();
  };
  std::erase_if(unanalysed, [&](const std::string& form) {
    if (!PartsArePlaced(form, placed)) return false;
    CountAsPlaced(words.forms.at(form).count, &fig.ownEntryForms, &fig.ownEntryRunning, fig);
    m.ownEntryForms.push_back(form);
    return true;
  });
  std::sort(m.ownEntryForms.begin(), m.ownEntryForms.end());
  return guessed;
}

// The stem entries of the model: one per distinct (stem, endings, detached forms),
// shared by the lexemes that have it. An entry holds the occurrences of its text
// forms but those detached from its lexeme.
class EntryTable {
 public:
  EntryTable(const TextWords& words, std::vector<ModelEntry>& entries) : words_(words), entries_(entries) {}

  // The index of the entry, added when new.
  int Add(const StemGroup& group, const std::set<std::string>& gone) {
    auto [it, added] =
        index_.emplace(std::make_tuple(group.stem, group.endings, gone), static_cast<int>(entries_.size()));
    if (added) {
      ModelEntry entry;
      entry.stem = group.stem;
      for (const std::string& ending : group.endings) {
        const std::string form = group.stem + ending;
        if (words_.forms.count(form) != 0 && gone.count(form) == 0) entry.textForms.push_back(form);
      }
      entries_.push_back(std::move(entry));
      endings_.push_back(group.endings);
    }
    return it->second;
  }
  int Add(const StemGroup& group) { return Add(group, noneDetached_); }

  // The endings of each entry, by entry index.
  const std::vector<std::vector<std::string>>& endings() const { return endings_; }

 private:
  const TextWords& words_;
  std::vector<ModelEntry>& entries_;
  std::map<std::tuple<std::string, std::vector<std::string>, std::set<std::string>>, int> index_;
  std::vector<std::vector<std::string>> endings_;
  const std::set<std::string> noneDetached_;
};

// The ending table: the endings of the text forms and of the normal forms, which
// must be there, the empty ending, which the ending tree's root stands for, and as
// many of the other endings as the ending numbers leave room for, the most used
// first (they let a reader type a form the text does not have). An invalid
// argument when the text's own endings do not fit.
Status ChooseEndings(const TextWords& words, const MorphologyModel& m,
                     const std::vector<std::vector<StemGroup>>& lexemeGroups, const std::vector<GuessedLexeme>& guessed,
                     std::set<std::string>* chosen, std::size_t* leftOut) {
  std::set<std::string> endingSet{""};
  for (const GuessedLexeme& lexeme : guessed) endingSet.insert(lexeme.endings.begin(), lexeme.endings.end());
  std::map<std::string, std::size_t> groupsWith;
  std::set<std::pair<std::string, std::vector<std::string>>> distinctGroups;
  for (std::size_t l = 0; l < m.lexemes.size(); ++l) {
    for (const StemGroup& group : lexemeGroups[l]) {
      for (const std::string& ending : group.endings) {
        const std::string form = group.stem + ending;
        if (words.forms.count(form) != 0 || form == m.lexemes[l].normalForm) endingSet.insert(ending);
      }
      if (distinctGroups.insert({group.stem, group.endings}).second) {
        for (const std::string& ending : group.endings) ++groupsWith[ending];
      }
    }
  }
  if (endingSet.size() > kMaxEndings) {
    return Status::InvalidArgument("the word forms of the text need " + Text(endingSet.size()) +
                                   " endings; the ending numbers hold " + Text(kMaxEndings));
  }
  std::vector<std::pair<std::size_t, std::string>> optional;
  for (const auto& [ending, count] : groupsWith) {
    if (endingSet.count(ending) == 0) optional.push_back({count, ending});
  }
  std::stable_sort(optional.begin(), optional.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const std::size_t room = kMaxEndings - endingSet.size();
  for (std::size_t i = 0; i < optional.size() && i < room; ++i) endingSet.insert(optional[i].second);
  *leftOut = optional.size() > room ? optional.size() - room : 0;
  *chosen = std::move(endingSet);
  return Status::OK();
}

// A lexeme's stem groups with every ending in the table. A form whose ending has
// no number goes under a longer stem whose ending has one (взявш-ийся for the stem
// вз- of взяться), at worst the whole form with the empty ending; the lexeme's
// entries are joined, so it still finds the whole lexeme.
std::vector<StemGroup> WithNumberedEndings(const std::vector<StemGroup>& lexemeGroups,
                                           const std::set<std::string>& endingSet, MorphologyFigures& fig) {
  std::vector<StemGroup> groups;
  for (const StemGroup& group : lexemeGroups) {
    StemGroup kept{group.stem, {}};
    std::map<std::string, std::vector<std::string>> longer;
    for (const std::string& ending : group.endings) {
      if (endingSet.count(ending) != 0) {
        kept.endings.push_back(ending);
        continue;
      }
      ++fig.formsLeftOut;
      const std::string form = group.stem + ending;
      std::size_t cut = group.stem.size() + 1;
      while (cut < form.size() && endingSet.count(form.substr(cut)) == 0) ++cut;
      longer[form.substr(0, cut)].push_back(form.substr(cut));
    }
    if (!kept.endings.empty()) groups.push_back(std::move(kept));
    for (auto& [stem, endings] : longer) {
      std::sort(endings.begin(), endings.end());
      groups.push_back({stem, std::move(endings)});
      ++fig.longerStems;
    }
  }
  return groups;
}

// Gives lexeme l the entries of its groups, each cut to what one paradigm holds,
// and the text forms they hold.
void AddLexemeEntries(std::size_t l, const std::vector<StemGroup>& groups, const std::set<std::string>& gone,
                      EntryTable& table, MorphologyModel& m) {
  ModelLexeme& lexeme = m.lexemes[l];
  for (const StemGroup& group : groups) {
    for (const StemGroup& part : WithinParadigmLimit(group)) {
      const int e = table.Add(part, gone);
      ModelEntry& entry = m.entries[static_cast<std::size_t>(e)];
      if (std::find(entry.lexemes.begin(), entry.lexemes.end(), static_cast<int>(l)) == entry.lexemes.end()) {
        entry.lexemes.push_back(static_cast<int>(l));
        lexeme.entries.push_back(e);
      }
      lexeme.textForms.insert(lexeme.textForms.end(), entry.textForms.begin(), entry.textForms.end());
    }
  }
  std::sort(lexeme.textForms.begin(), lexeme.textForms.end());
  lexeme.textForms.erase(std::unique(lexeme.textForms.begin(), lexeme.textForms.end()), lexeme.textForms.end());
  if (lexeme.entries.size() > 1) ++m.figures.splitLexemes;
}

// The entries of the forms routed to themselves and of the guessed lexemes, which
// become m.guessedLexemes.
void AddOwnAndGuessedEntries(const std::vector<GuessedLexeme>& guessed, EntryTable& table, MorphologyModel& m) {
  for (const std::string& form : m.ownEntryForms) {
    m.entries[static_cast<std::size_t>(table.Add(StemGroup{form, {""}}))].own = true;
  }
  for (const GuessedLexeme& lexeme : guessed) {
    const int e = table.Add(StemGroup{lexeme.stem, lexeme.endings});
    ModelEntry& entry = m.entries[static_cast<std::size_t>(e)];
    entry.guessed = true;
    const std::string normalForm = GuessedNormalForm(lexeme);
    m.guessedLexemes.push_back({"?" + normalForm, normalForm, {e}, entry.textForms});
  }
}

// Numbers the endings and makes the paradigms: the distinct ending sets, the most
// used first, so that the stem dictionary stores the common paradigm numbers in
// fewer bits. An invalid argument when the paradigms pass the limits of the files.
Status NumberParadigms(const std::set<std::string>& endingSet,
                       const std::vector<std::vector<std::string>>& entryEndings, MorphologyModel& m) {
  MorphologyFigures& fig = m.figures;
  m.endings.assign(endingSet.begin(), endingSet.end());
  std::map<std::string, std::uint16_t> endingNumber;
  for (std::size_t i = 0; i < m.endings.size(); ++i) endingNumber[m.endings[i]] = static_cast<std::uint16_t>(i);

  std::map<std::vector<std::uint16_t>, std::size_t> uses;
  std::vector<std::vector<std::uint16_t>> entrySets(m.entries.size());
  for (std::size_t e = 0; e < m.entries.size(); ++e) {
    for (const std::string& ending : entryEndings[e]) entrySets[e].push_back(endingNumber[ending]);
    std::sort(entrySets[e].begin(), entrySets[e].end());
    ++uses[entrySets[e]];
  }
  if (uses.size() > kParadigmLimit) {
    return Status::InvalidArgument("the lexemes of the text need " + Text(uses.size()) +
                                   " paradigms; the paradigm numbers hold " + Text(kParadigmLimit));
  }
  std::vector<std::pair<std::size_t, std::vector<std::uint16_t>>> ranked;
  for (const auto& [set, count] : uses) ranked.push_back({count, set});
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::map<std::vector<std::uint16_t>, std::uint16_t> paradigmNumber;
  for (const auto& [count, set] : ranked) {
    paradigmNumber[set] = static_cast<std::uint16_t>(m.paradigms.size());
    m.paradigms.push_back(set);
    fig.paradigmElements += set.size();
    fig.largestParadigm = std::max(fig.largestParadigm, set.size());
  }
  if (fig.paradigmElements > kElementLimit) {
    return Status::InvalidArgument("the paradigms hold " + Text(fig.paradigmElements) +
                                   " ending numbers together; paradigm.yx holds " + Text(kElementLimit));
  }
  for (std::size_t e = 0; e < m.entries.size(); ++e) m.entries[e].paradigm = paradigmNumber[entrySets[e]];
  return Status::OK();
}

}  // namespace

Status BuildMorphologyModel(const TextWords& words, const LexemeSource& source,
                            const std::set<std::string>& ownEntries, MorphologyModel* model) {
  MorphologyModel m;
  const std::vector<std::string> forms = SortedForms(words);
  m.figures.forms = forms.size();
  TextLexemes text = CollectTextLexemes(words, forms, source, ownEntries, m);
  const std::vector<GuessedLexeme> guessed = GuessUnanalysedLexemes(words, source, text.unanalysed, m);

  std::vector<std::vector<StemGroup>> lexemeGroups(m.lexemes.size());
  for (std::size_t l = 0; l < m.lexemes.size(); ++l) lexemeGroups[l] = SplitIntoStems(text.forms[l]);
  std::set<std::string> endingSet;
  if (Status s = ChooseEndings(words, m, lexemeGroups, guessed, &endingSet, &m.figures.endingsLeftOut); !s.ok()) {
    return s;
  }

  EntryTable table(words, m.entries);
  const std::set<std::string> noneDetached;
  for (std::size_t l = 0; l < m.lexemes.size(); ++l) {
    const auto gone = text.detached.find(m.lexemes[l].id);
    AddLexemeEntries(l, WithNumberedEndings(lexemeGroups[l], endingSet, m.figures),
                     gone == text.detached.end() ? noneDetached : gone->second, table, m);
  }
  AddOwnAndGuessedEntries(guessed, table, m);
  if (Status s = NumberParadigms(endingSet, table.endings(), m); !s.ok()) return s;

  m.unanalysedForms = std::move(text.unanalysed);
  *model = std::move(m);
  return Status::OK();
}

}  // namespace zelmar::builder
