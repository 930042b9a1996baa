// The word index and morphology of the real database: one typed word finds every
// form of its lexemes, and what it finds belongs to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "builder/morphology_model.h"
#include "builder/opencorpora_dictionary.h"
#include "builder/opencorpora_lexemes.h"
#include "builder/text_words.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/text/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

using builder::ModelLexeme;

// The database, the text's forms and the dictionary's lexemes of them, shared by
// the tests (loading them takes a few seconds).
struct RealIndex {
  builder::TextWords words;
  builder::MorphologyModel model;
  std::unordered_map<std::uint32_t, std::vector<std::string>> formsAt;  // position -> forms
  std::unordered_map<std::int32_t, std::vector<std::uint32_t>> lists;   // key -> positions
  std::string error;

  bool Load() {
    if (!builder::CollectTextWords(testing::DatabaseDir(), &words, &error)) return false;
    builder::OpencorporaDictionary dictionary;
    error = dictionary.Load(testing::MorphologyDir());
    if (!error.empty()) return false;
    const builder::OpencorporaLexemes source(dictionary);
    if (!builder::BuildMorphologyModel(words, source, {}, &model, &error)) return false;
    for (const auto& [form, where] : words.forms) {
      for (std::uint32_t p : where.positions) formsAt[p].push_back(form);
    }
    if (const char* failure = OpenDatabase(testing::DatabaseDir().c_str())) {
      error = failure;
      return false;
    }
    return true;
  }

  // The positions a word finds, typed in lower case or in capitals.
  std::vector<std::uint32_t> Find(const std::string& word, bool capitals) {
    std::vector<WordEntry> entries;
    const auto dash = word.find('-');
    const int letters = static_cast<int>(word.size() - std::count(word.begin(), word.end(), '-'));
    LookUpWord(word.c_str(), static_cast<int>(word.size()), capitals ? letters : 0,
               dash == std::string::npos ? 0 : static_cast<int>(dash), &entries);
    std::vector<std::uint32_t> out;
    for (const WordEntry& entry : entries) {
      auto it = lists.find(entry.key);
      if (it == lists.end()) {
        std::string bytes;
        std::vector<std::uint32_t> positions;
        if (ReadOccurrenceList(entry, &bytes)) DecodeOccurrenceList(bytes, &positions);
        it = lists.emplace(entry.key, std::move(positions)).first;
      }
      std::vector<std::uint32_t> merged;
      std::set_union(out.begin(), out.end(), it->second.begin(), it->second.end(), std::back_inserter(merged));
      out.swap(merged);
    }
    return out;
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
  for (const ModelLexeme& lexeme : index.model.lexemes) {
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
  std::printf("lexemes %zu, look-ups %zu, not finding their whole lexeme %zu\n", index.model.lexemes.size(),
              lookUps, exceptions);
  EXPECT_EQ(exceptions, 0u) << ::testing::PrintToString(examples);
}

// Of the positions a word finds, those on target: a form there shares a lexeme
// with the typed word, or, for a word no lexeme covers, is the word itself.
struct Precision {
  std::uint64_t returned = 0, onTarget = 0;
  std::size_t words = 0, offTargetWords = 0;
  double Share() const { return returned == 0 ? 1 : static_cast<double>(onTarget) / static_cast<double>(returned); }
};

TEST(RealMorphology, WhatAWordFindsBelongsToItsLexemes) {
  ZELMAR_REQUIRE_DATABASE();
  RealIndex& index = Index();
  ASSERT_EQ(index.error, "");
  Precision analysed, unanalysed;
  std::vector<std::string> offTarget;  // dictionary words finding another's positions
  for (const auto& [word, where] : index.words.forms) {
    std::set<int> lexemes;
    if (auto it = index.model.lexemesOfForm.find(word); it != index.model.lexemesOfForm.end()) {
      lexemes.insert(it->second.begin(), it->second.end());
    }
    const std::vector<std::uint32_t> found = index.Find(word, false);
    std::uint64_t good = 0;
    for (std::uint32_t p : found) {
      for (const std::string& there : index.formsAt[p]) {
        bool shares = there == word;
        if (auto it = index.model.lexemesOfForm.find(there); !shares && it != index.model.lexemesOfForm.end()) {
          shares = std::any_of(it->second.begin(), it->second.end(), [&](int l) { return lexemes.count(l) != 0; });
        }
        if (shares) {
          ++good;
          break;
        }
      }
    }
    Precision& p = lexemes.empty() ? unanalysed : analysed;
    p.returned += found.size();
    p.onTarget += good;
    ++p.words;
    p.offTargetWords += good < found.size() ? 1 : 0;
    if (!lexemes.empty() && good < found.size() && offTarget.size() < 10) offTarget.push_back(Shown(word));
  }
  for (const auto& [name, p] : {std::pair{"dictionary words", analysed}, std::pair{"unanalysed words", unanalysed}}) {
    std::printf("precision of %s: %.5f (%llu of %llu positions found); %zu of %zu words find another's positions\n",
                name, p.Share(), static_cast<unsigned long long>(p.onTarget),
                static_cast<unsigned long long>(p.returned), p.offTargetWords, p.words);
  }
  for (const std::string& word : offTarget) std::printf("  %s\n", word.c_str());
  // A word of the dictionary finds its own lexemes and nothing else but through
  // a hash collision or a form routed to an entry of its own.
  EXPECT_GT(analysed.Share(), 0.999);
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

}  // namespace
}  // namespace zelmar
