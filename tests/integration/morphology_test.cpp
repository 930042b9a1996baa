// The word index and morphology of the real database: one typed word finds every
// form of its lexemes, and what it finds belongs to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "builder/morphology_model.h"
#include "builder/opencorpora_dictionary.h"
#include "builder/opencorpora_lexemes.h"
#include "builder/text_words.h"
#include "engine/search/morphology.h"
#include "engine/search/word_index.h"
#include "engine/search/word_positions.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

using builder::ModelLexeme;

// The database, the text's forms and the dictionary's lexemes of them, shared by
// the tests (loading them takes a few seconds).
struct RealIndex {
  builder::TextWords words;
  builder::OpencorporaDictionary dictionary;
  builder::MorphologyModel model;
  std::unordered_map<std::uint32_t, std::vector<std::string>> formsAt;  // position -> forms
  OccurrenceListCache lists;
  std::string error;

  bool Load() {
    Status s = builder::CollectTextWords(testing::DatabaseDir(), &words);
    if (s.ok()) s = dictionary.Load(testing::MorphologyDir());
    const builder::OpencorporaLexemes source(dictionary);
    if (s.ok()) s = builder::BuildMorphologyModel(words, source, {}, &model);
    if (!s.ok()) {
      error = s.message();
      return false;
    }
    for (const auto& [form, where] : words.forms) {
      for (std::uint32_t p : where.positions) formsAt[p].push_back(form);
    }
    if (const char* failure = OpenDatabase(testing::DatabaseDir().c_str())) {
      error = failure;
      return false;
    }
    return true;
  }

  // The positions a word finds, typed in lower case or in capitals (none when a
  // list cannot be read, which no look-up here expects).
  std::vector<std::uint32_t> Find(const std::string& word, bool capitals) {
    std::optional<std::vector<std::uint32_t>> found = PositionsOfWord(word, capitals, &lists);
    EXPECT_TRUE(found.has_value()) << Cp866ToUtf8(word) << ": a list of its entries cannot be read";
    return found.value_or(std::vector<std::uint32_t>{});
  }

  std::vector<std::uint32_t> PositionsOf(const std::vector<std::string>& forms) const {
    std::vector<std::uint32_t> out;
    for (const std::string& form : forms) {
      const auto& positions = words.forms.at(form).positions;
      std::vector<std::uint32_t> merged;
      std::set_union(out.begin(), out.end(), positions.begin(), positions.end(), std::back_inserter(merged));
      out.swap(merged);
    }
    return out;
  }
};

RealIndex& Index() {
  static RealIndex* index = [] {
    auto* i = new RealIndex;
    if (!i->Load()) ADD_FAILURE() << i->error;
    return i;
  }();
  return *index;
}

std::string Shown(const std::string& dos) { return Cp866ToUtf8(dos); }

TEST(RealMorphology, EveryFormAndTheNormalFormFindTheWholeLexeme) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  std::size_t lookUps = 0, exceptions = 0;
  std::vector<std::string> examples;
  std::vector<const ModelLexeme*> lexemes;
  for (const ModelLexeme& lexeme : index.model.lexemes) lexemes.push_back(&lexeme);
  for (const ModelLexeme& lexeme : index.model.guessedLexemes) lexemes.push_back(&lexeme);
  for (const ModelLexeme* each : lexemes) {
    const ModelLexeme& lexeme = *each;
    const std::vector<std::uint32_t> all = index.PositionsOf(lexeme.textForms);
    std::vector<std::string> typed = lexeme.textForms;
    typed.push_back(lexeme.normalForm);
    for (const std::string& word : typed) {
      ++lookUps;
      const std::vector<std::uint32_t> found = index.Find(word, false);
      if (!std::includes(found.begin(), found.end(), all.begin(), all.end())) {
        ++exceptions;
        if (examples.size() < 20) examples.push_back(Shown(word) + " (" + Shown(lexeme.normalForm) + ")");
      }
    }
  }
  std::printf("lexemes %zu and guessed lexemes %zu, look-ups %zu, not finding their whole lexeme %zu\n",
              index.model.lexemes.size(), index.model.guessedLexemes.size(), lookUps, exceptions);
  EXPECT_EQ(exceptions, 0u) << ::testing::PrintToString(examples);
}

// Of the positions a word finds, those on target: a form there shares a lexeme
// with the typed word, or, for a word the dictionary lacks, is the word itself or
// shares its guessed lexeme.
struct Precision {
  std::uint64_t returned = 0, onTarget = 0;
  std::size_t words = 0, offTargetWords = 0;
  double Share() const { return returned == 0 ? 1 : static_cast<double>(onTarget) / static_cast<double>(returned); }
  void Count(std::uint64_t found, std::uint64_t good) {
    returned += found;
    onTarget += good;
    ++words;
    offTargetWords += good < found ? 1 : 0;
  }
  void Print(const char* name) const {
    std::printf("precision of %s: %.5f (%llu of %llu positions found); %zu of %zu words find another's positions\n",
                name, Share(), static_cast<unsigned long long>(onTarget), static_cast<unsigned long long>(returned),
                offTargetWords, words);
  }
};

TEST(RealMorphology, WhatAWordFindsBelongsToItsLexemes) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  std::unordered_map<std::string, int> guessedOf;  // form -> its guessed lexeme
  for (std::size_t g = 0; g < index.model.guessedLexemes.size(); ++g) {
    for (const std::string& form : index.model.guessedLexemes[g].textForms) guessedOf[form] = static_cast<int>(g);
  }
  // Dictionary words; words of guessed lexemes; the other words the dictionary
  // lacks; all the words it lacks; and these again, on target only when the form
  // is the word itself.
  Precision analysed, guessed, unanalysed, lacked, lackedStrict;
  std::vector<std::string> offTarget;  // dictionary words finding another's positions
  std::vector<std::string> guessedOffTarget;
  for (const auto& [word, where] : index.words.forms) {
    std::set<int> lexemes;
    if (auto it = index.model.lexemesOfForm.find(word); it != index.model.lexemesOfForm.end()) {
      lexemes.insert(it->second.begin(), it->second.end());
    }
    const auto guess = guessedOf.find(word);
    const std::vector<std::uint32_t> found = index.Find(word, false);
    std::uint64_t good = 0, itself = 0;
    for (std::uint32_t p : found) {
      bool shares = false, same = false;
      for (const std::string& there : index.formsAt[p]) {
        same = same || there == word;
        shares = shares || there == word;
        if (auto it = index.model.lexemesOfForm.find(there); !shares && it != index.model.lexemesOfForm.end()) {
          shares = std::any_of(it->second.begin(), it->second.end(), [&](int l) { return lexemes.count(l) != 0; });
        }
        if (auto it = guessedOf.find(there); !shares && guess != guessedOf.end() && it != guessedOf.end()) {
          shares = it->second == guess->second;
        }
      }
      good += shares ? 1 : 0;
      itself += same ? 1 : 0;
    }
    if (!lexemes.empty()) {
      analysed.Count(found.size(), good);
      if (good < found.size() && offTarget.size() < 10) offTarget.push_back(Shown(word));
      continue;
    }
    (guess != guessedOf.end() ? guessed : unanalysed).Count(found.size(), good);
    lacked.Count(found.size(), good);
    lackedStrict.Count(found.size(), itself);
    if (guess != guessedOf.end() && good < found.size() && guessedOffTarget.size() < 10) {
      guessedOffTarget.push_back(Shown(word));
    }
  }
  analysed.Print("dictionary words");
  for (const std::string& word : offTarget) std::printf("  %s\n", word.c_str());
  guessed.Print("words of guessed lexemes");
  for (const std::string& word : guessedOffTarget) std::printf("  %s\n", word.c_str());
  unanalysed.Print("unanalysed words");
  lacked.Print("words the dictionary lacks");
  lackedStrict.Print("words the dictionary lacks, counting the word itself only");
  // A word of the dictionary finds its own lexemes and nothing else but through
  // a hash collision or a form routed to an entry of its own; a word of a guessed
  // lexeme finds that lexeme.
  EXPECT_GT(analysed.Share(), 0.999);
  EXPECT_GT(guessed.Share(), 0.99);
}

// A reader may type a form of a word that the text does not use (взявшийся,
// начатый, возросши): as far as the ending table allows, it finds every verse of
// its word. Measured on a seeded sample of the dictionary's forms of the text's
// lexemes.
TEST(RealMorphology, FormsTheTextLacksFindTheirWord) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  const builder::OpencorporaLexemes source(index.dictionary);
  std::vector<std::pair<const ModelLexeme*, std::string>> candidates;
  for (const ModelLexeme& lexeme : index.model.lexemes) {
    if (lexeme.textForms.empty()) continue;
    for (const builder::TextLexeme& l : source.LexemesOf(lexeme.textForms[0])) {
      if (l.id != lexeme.id) continue;
      for (const builder::LexemeForm& form : l.forms) {
        if (!form.abbreviation && index.words.forms.count(form.text) == 0) candidates.push_back({&lexeme, form.text});
      }
    }
  }
  std::mt19937 random(20261224);
  std::shuffle(candidates.begin(), candidates.end(), random);
  candidates.resize(std::min<std::size_t>(candidates.size(), 5000));
  std::size_t whole = 0;
  std::vector<std::string> examples;
  for (const auto& [lexeme, form] : candidates) {
    const std::vector<std::uint32_t> all = index.PositionsOf(lexeme->textForms);
    const std::vector<std::uint32_t> found = index.Find(form, false);
    if (std::includes(found.begin(), found.end(), all.begin(), all.end())) {
      ++whole;
    } else if (examples.size() < 15) {
      examples.push_back(Shown(form) + " (" + Shown(lexeme->normalForm) + ")");
    }
  }
  const double share = candidates.empty() ? 0 : static_cast<double>(whole) / static_cast<double>(candidates.size());
  std::printf("forms the text lacks that find every verse of their word: %.4f (%zu of %zu sampled)\n", share, whole,
              candidates.size());
  for (const std::string& e : examples) std::printf("  %s\n", e.c_str());
  EXPECT_GT(share, 0.995);
}

TEST(RealMorphology, AFormInCapitalsFindsExactlyItsOccurrences) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  std::size_t wrong = 0;
  std::vector<std::string> examples;
  for (const auto& [word, where] : index.words.forms) {
    if (index.Find(word, true) != where.positions) {
      ++wrong;
      if (examples.size() < 20) examples.push_back(Shown(word));
    }
  }
  EXPECT_EQ(wrong, 0u) << ::testing::PrintToString(examples);
}

// The keys alone (for the long verses) are those of the full look-up, in its order,
// for every form of the text and for the forms with a letter changed; and the keys
// of entries without a record, which the full look-up leaves out.
TEST(RealMorphology, TheKeysOfALookUpAreThoseOfItsEntries) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  std::vector<WordEntry> entries;
  std::vector<int32_t> keys;
  std::size_t compared = 0, found = 0;
  for (const auto& [form, where] : index.words.forms) {
    std::string changed = form;
    changed.back() = changed.back() == '\xA0' ? '\xAE' : '\xA0';  // а, or о in its place
    for (const std::string& word : {form, changed}) {
      DefaultMorphology().LookUpWord(DefaultWordIndex(), word, 0, &entries);
      DefaultMorphology().LookUpKeys(DefaultWordIndex(), word, &keys);
      WordEntry record;
      std::erase_if(keys, [&](int32_t key) { return !DefaultWordIndex().FindWordEntry(key, &record); });
      std::vector<int32_t> expected;
      for (const WordEntry& e : entries) expected.push_back(e.key);
      ASSERT_EQ(keys, expected) << Shown(word);
      ++compared;
      found += keys.empty() ? 0 : 1;
    }
  }
  std::printf("look-ups compared %zu, finding keys %zu\n", compared, found);
  EXPECT_GT(found, compared / 2);
}

}  // namespace
}  // namespace zelmar
