#include "builder/text_words.h"

#include <gtest/gtest.h>

#include "builder/test_words.h"

namespace zelmar::builder {
namespace {


std::vector<std::uint32_t> At(const TextWords& words, const std::string& utf8) {
  auto it = words.forms.find(Dos(utf8));
  return it == words.forms.end() ? std::vector<std::uint32_t>{} : it->second.positions;
}

TEST(TextWords, NumbersWordsAsTheChapterPreparationDoes) {
  TextWords words;
  // Verse 10 is "1", verse 11 the lettered verse "а": its letter is word 1.
  AddChapterWords(Dos("$5 #1 В начале %было Слово, 12 Latin и-слово #а Слово было"), 10, words);
  EXPECT_EQ(At(words, "в"), (std::vector<std::uint32_t>{10 * 64 + 1}));
  EXPECT_EQ(At(words, "было"), (std::vector<std::uint32_t>{10 * 64 + 3, 11 * 64 + 3}));
  EXPECT_EQ(At(words, "слово"), (std::vector<std::uint32_t>{10 * 64 + 4, 11 * 64 + 2}));
  EXPECT_EQ(At(words, "и-слово"), (std::vector<std::uint32_t>{10 * 64 + 5}));
  EXPECT_TRUE(At(words, "а").empty());  // a verse label, not a word
  EXPECT_EQ(words.runningWords, 7u);
  EXPECT_EQ(words.foldedWords, 0u);
}

TEST(TextWords, FoldsWordsAfterThe63rdOntoNumber63) {
  std::string verse = "$1 #1";
  for (int i = 0; i < 62; ++i) verse += Dos(" да");
  verse += Dos(" нет нет нет да #2 нет");
  TextWords words;
  AddChapterWords(verse, 0, words);
  EXPECT_EQ(At(words, "нет"), (std::vector<std::uint32_t>{63, 64 + 1}));
  EXPECT_EQ(words.forms.at(Dos("нет")).count, 4u);
  EXPECT_EQ(At(words, "да").back(), 63u);
  EXPECT_EQ(words.foldedWords, 3u);
  EXPECT_EQ(words.foldedVerses, 1u);
}

TEST(TextWords, CountsCapitalsOnlyWhereNoSentenceBegins) {
  TextWords words;
  // Ной at the chapter's start, after '.', after ':' and after '?' may be a
  // sentence's capital; after a word, a comma or a verse label it is not.
  AddChapterWords(Dos("$1 #1 Ной сказал Ною: Ной, и Ной. #2 Ной ной, Ною? Ною \"Ноя\" (Ноя)"), 0, words);
  struct Case {
    const char* form;
    std::uint32_t lower, capitalised, count;
  } cases[] = {{"ной", 1, 1, 5}, {"ною", 0, 2, 3}, {"ноя", 0, 2, 2}, {"сказал", 1, 0, 1}};
  for (const Case& c : cases) {
    const TextWordForm& form = words.forms.at(Dos(c.form));
    EXPECT_EQ(form.lowerCase, c.lower) << c.form;
    EXPECT_EQ(form.capitalised, c.capitalised) << c.form;
    EXPECT_EQ(form.count, c.count) << c.form;
  }
}

}  // namespace
}  // namespace zelmar::builder
