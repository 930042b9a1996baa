#include "engine/search/verse_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

class VerseTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using testing::FixtureChapter;
    // Verse numbers: 0-3 the first chapter (its verse 2 is followed by the lettered
    // 2а and 2б), 4-6 the second, 7 the third.
    const std::vector<FixtureChapter> chapters = {
        {13, 36, {"Первый стих.", "Второй стих.", "Молитва Манассии.", "И еще молитва."}, 1, 2, 2},
        {53, 1, {"В начале %было Слово,\nи Слово было у Бога.", "Оно было в начале у Бога.", "Все чрез Него начало быть."}},
        {53, 2, {"На третий день был брак."}},
    };
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    const char* failure = OpenDatabase(dir_.path().c_str());
    ASSERT_EQ(failure, nullptr) << failure;
  }
  void TearDown() override { CloseDatabase(); }

  static TVerse Verse(int32_t n) {
    TVerse v;
    EXPECT_TRUE(v.Set(n));
    return v;
  }

  testing::TempDir dir_;
};

// The text without label and markup, lines joined; found words by their number in
// the verse, placed in characters of the UTF-8 text.
TEST_F(VerseTextsTest, FoundWordsStandWhereTheTextHasThem) {
  Hits hits;
  for (uint32_t p : {2u * 64 + 1, 2u * 64 + 2, 4u * 64 + 3, 4u * 64 + 9, 7u * 64 + 5}) ASSERT_TRUE(hits.Append(p));
  FoundVerseTexts texts(&hits);
  FoundVerseText v;
  ASSERT_TRUE(texts.Read(Verse(4), &v).ok());
  EXPECT_EQ(v.text, "В начале было Слово, и Слово было у Бога.");
  ASSERT_EQ(v.words.size(), 2u);
  EXPECT_EQ(v.words[0].form, "было");
  EXPECT_EQ(v.words[0].word, 3);
  EXPECT_EQ(v.words[0].position, 4u * 64 + 3);
  EXPECT_EQ(v.words[0].start, 9u);  // characters, not bytes
  EXPECT_EQ(v.words[0].end, 13u);
  EXPECT_EQ(v.words[1].form, "Бога");
  EXPECT_EQ(v.words[1].start, 36u);
  EXPECT_EQ(v.words[1].end, 40u);

  // A lettered verse: its letter label is its word 1 and no part of the text.
  ASSERT_TRUE(texts.Read(Verse(2), &v).ok());
  EXPECT_EQ(v.text, "Молитва Манассии.");
  ASSERT_EQ(v.words.size(), 1u);
  EXPECT_EQ(v.words[0].form, "Молитва");
  EXPECT_EQ(v.words[0].start, 0u);

  // Another chapter and back: each answer is its own verse's.
  ASSERT_TRUE(texts.Read(Verse(7), &v).ok());
  EXPECT_EQ(v.text, "На третий день был брак.");
  ASSERT_EQ(v.words.size(), 1u);
  EXPECT_EQ(v.words[0].form, "брак");
  ASSERT_TRUE(texts.Read(Verse(6), &v).ok());
  EXPECT_EQ(v.text, "Все чрез Него начало быть.");
  EXPECT_TRUE(v.words.empty());
}

// Read alone or as a found verse, every verse has one text.
TEST_F(VerseTextsTest, AVerseAloneReadsAsAFoundVerse) {
  FoundVerseTexts texts(nullptr);
  for (int32_t n = 0; n < TotalVerses(); ++n) {
    std::string alone;
    FoundVerseText found;
    ASSERT_TRUE(VerseText(Verse(n), &alone).ok()) << n;
    ASSERT_TRUE(texts.Read(Verse(n), &found).ok()) << n;
    EXPECT_EQ(alone, found.text) << n;
    EXPECT_FALSE(alone.empty()) << n;
  }
  FoundVerseText none;
  EXPECT_FALSE(texts.Read(TVerse(), &none).ok());
}

}  // namespace
}  // namespace zelmar
