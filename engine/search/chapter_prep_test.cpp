#include "engine/search/chapter_prep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/text/verse_text.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::Dos;

Hits MakeHits(const std::vector<uint32_t>& positions) {
  Hits h;
  for (uint32_t p : positions) h.Append(p);
  return h;
}

// The highlighted pieces of a prepared text, as "kind:text" (UTF-8).
std::vector<std::string> Marked(const std::string& text, const std::vector<Highlight>& hl) {
  std::vector<std::string> out;
  for (const Highlight& h : hl) {
    out.push_back(std::to_string(h.kind) + ":" + Cp866ToUtf8(text.substr(h.start, h.end - h.start)));
  }
  return out;
}

using V = std::vector<std::string>;

TEST(PrepareChapterTextTest, RemovesMarkupAndMarksLabelsAndFoundWords) {
  const std::string raw =
      Dos("$7 #1 В начале %сотворил Бог небо и землю. #2 Земля же была %безвидна и "
          "пуста. #3 И сказал Бог: да будет свет. ");
  // Verse numbers of this chapter start at 40: found are "начале" (40:2), "Земля"
  // (41:1) and the marked word "безвидна" (41:4), which is then only found.
  const Hits hits = MakeHits({40 * 64 + 2, 41 * 64 + 1, 41 * 64 + 4});
  std::vector<Highlight> hl;
  std::vector<TextRange> ranges;
  const std::string text = PrepareChapterText(raw, 40, &hits, hl, ranges);
  EXPECT_EQ(Cp866ToUtf8(text),
            "1 В начале сотворил Бог небо и землю. \r\n2 Земля же была безвидна и пуста. \r\n"
            "3 И сказал Бог: да будет свет. ");
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "2:начале", "1:сотворил", "1:2", "2:Земля", "2:безвидна",
                                 "1:3"}));
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0], (TextRange{0, ranges[1].start}));
  EXPECT_EQ(text.substr(ranges[1].start, 2), "2 ");
  EXPECT_EQ(text.substr(ranges[1].start - 2, 2), "\r\n");
  EXPECT_EQ(text.substr(ranges[2].start, 2), "3 ");
  EXPECT_EQ(ranges[1].end, ranges[2].start);
  EXPECT_EQ(ranges[2].end, text.size());
}

TEST(PrepareChapterTextTest, LetteredVersesAndTheWordLimit) {
  // Verse 0: "1", verse 1: "а" (its first word is word 2), verse 2: "2".
  std::string raw = Dos("$1 #1 один два #а три четыре #2 ");
  for (int i = 0; i < 70; ++i) raw += Dos("и ");
  // Hits: "три" (1:2) and the 63rd "и" of verse 2; the words after the 63rd have
  // no position.
  const Hits hits = MakeHits({64 + 2, 2 * 64 + 63});
  std::vector<Highlight> hl;
  std::vector<TextRange> ranges;
  const std::string text = PrepareChapterText(raw, 0, &hits, hl, ranges);
  ASSERT_EQ(hl.size(), 5u);
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "1:а", "2:три", "1:2", "2:и"}));
  // The found "и" is the 63rd of its verse.
  const size_t verse2 = ranges[2].start;
  int words = 0;
  for (size_t i = verse2 + 2; i < hl[4].start; i += 2) ++words;
  EXPECT_EQ(words, 62);
  EXPECT_EQ(ranges.size(), 3u);
}

TEST(PrepareChapterTextTest, ALongVerseMarksTheTrueWordsTheSearchNamed) {
  // Verse 0: 62 words "и", then "а б в г" as words 63 to 66; verse 1: "д".
  std::string raw = Dos("$1 #1 ");
  for (int i = 0; i < 62; ++i) raw += Dos("и ");
  raw += Dos("а б в г #2 д ");
  std::vector<Highlight> hl;
  std::vector<TextRange> ranges;
  // The search named words 64 and 66 ("б", "г"), which share position 63.
  Hits hits = MakeHits({63, 64 + 1});
  hits.SetLongVerseWords({Hits::LongVerseWord(0, 64), Hits::LongVerseWord(0, 66)});
  std::string text = PrepareChapterText(raw, 0, &hits, hl, ranges);
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "2:б", "2:г", "1:2", "2:д"}));
  ASSERT_EQ(hl.size(), 5u);
  EXPECT_EQ(hl[1].word, 64u);
  EXPECT_EQ(hl[1].position, 63u);
  EXPECT_EQ(hl[2].word, 66u);
  // A copy of the list keeps the words; without them position 63 is the 63rd word.
  const Hits copy = hits;
  text = PrepareChapterText(raw, 0, &copy, hl, ranges);
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "2:б", "2:г", "1:2", "2:д"}));
  hits = MakeHits({63, 64 + 1});
  text = PrepareChapterText(raw, 0, &hits, hl, ranges);
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "2:а", "1:2", "2:д"}));
}

TEST(PrepareChapterTextTest, StrayPositionsDoNotStopLaterHighlights) {
  const std::string raw = Dos("$1 #1 а б #2 в г ");
  // 0*64+9 names no word of verse 0; the hits after it must still be shown.
  const Hits hits = MakeHits({1, 9, 64 + 2});
  std::vector<Highlight> hl;
  std::vector<TextRange> ranges;
  const std::string text = PrepareChapterText(raw, 0, &hits, hl, ranges);
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "2:а", "1:2", "2:г"}));
}

TEST(PrepareChapterTextTest, TablesGrowPastThreeHundredVersesAndAThousandHighlights) {
  std::string raw = "$1 ";
  std::vector<uint32_t> positions;
  for (int v = 0; v < 320; ++v) {
    raw += "#" + std::to_string(v + 1) + Dos(" свет и тьма ");
    for (uint32_t w = 1; w <= 3; ++w) positions.push_back(static_cast<uint32_t>(v) * 64 + w);
  }
  const Hits hits = MakeHits(positions);
  std::vector<Highlight> hl;
  std::vector<TextRange> ranges;
  const std::string text = PrepareChapterText(raw, 0, &hits, hl, ranges);
  EXPECT_EQ(ranges.size(), 320u);
  EXPECT_EQ(hl.size(), 320u * 4);
  EXPECT_EQ(text.substr(ranges[319].start, 4), "320 ");
  EXPECT_EQ(Cp866ToUtf8(text.substr(hl.back().start, hl.back().end - hl.back().start)), "тьма");
  EXPECT_EQ(text.find_first_of("#$%"), std::string::npos);
}

class PrepareChapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<testing::FixtureChapter> chapters = {
        {0, 1, {"В начале сотворил Бог небо и землю.", "Земля же была безвидна."}},
        {0, 2, {"Так совершены небо и земля.", "И совершил Бог к седьмому дню.", "И благословил Бог."}},
    };
    ASSERT_EQ(testing::WriteFixtureDatabase(dir_.path(), chapters), "");
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
  }
  void TearDown() override { CloseDatabase(); }

  testing::TempDir dir_;
};

TEST_F(PrepareChapterTest, PreparesTheChapterAndAnswersForItsVerses) {
  TChapter chapter;
  ASSERT_TRUE(chapter.Set(1));
  const Hits hits = MakeHits({3 * 64 + 3});  // "Бог" of verse 2:2 (verse number 3)
  std::vector<Highlight> hl;
  chapter.Text();
  PrepareChapter(&hits, chapter, hl);
  EXPECT_EQ(DisplayedChapter().firstVerse, 2);
  EXPECT_EQ(DisplayedChapter().endVerse, 5);
  const std::string text = ChapterBuffer();
  EXPECT_EQ(Cp866ToUtf8(text),
            "1 Так совершены небо и земля. \r\n2 И совершил Бог к седьмому дню. \r\n3 И благословил Бог. ");
  EXPECT_EQ(Marked(text, hl), (V{"1:1", "1:2", "2:Бог", "1:3"}));

  // Preparing again without decoding first gives the same text.
  PrepareChapter(&hits, chapter, hl);
  EXPECT_EQ(ChapterBuffer(), text);

  TVerse verse;
  ASSERT_TRUE(verse.Set(3));
  const TextRange r = VerseRange(verse);
  EXPECT_EQ(text.substr(r.start, 2), "2 ");
  ASSERT_TRUE(verse.Set(0));
  EXPECT_EQ(VerseRange(verse), (TextRange{0, 0})) << "a verse of another chapter";

  TVerse found;
  // A range inside the label of the third verse gives that verse.
  const TextRange third = DisplayedChapter().verseRanges[2];
  EXPECT_TRUE(VerseAtRange(found, chapter, {third.start, third.start + 1}));
  EXPECT_EQ(found.verseNumber, 4);
  // A range across the end of verse 1 and the start of verse 2 gives verse 1.
  EXPECT_TRUE(VerseAtRange(found, chapter, {DisplayedChapter().verseRanges[0].end - 1, DisplayedChapter().verseRanges[1].start + 1}));
  EXPECT_EQ(found.verseNumber, 2);
  // An empty range overlaps nothing; nor does a range past the text.
  EXPECT_FALSE(VerseAtRange(found, chapter, {third.start, third.start}));
  EXPECT_FALSE(VerseAtRange(found, chapter, {static_cast<uint32_t>(text.size()) + 5,
                                             static_cast<uint32_t>(text.size()) + 9}));
  TChapter invalid;
  EXPECT_FALSE(VerseAtRange(found, invalid, {0, 5}));

  // An invalid chapter changes nothing.
  PrepareChapter(&hits, invalid, hl);
  EXPECT_EQ(DisplayedChapter().firstVerse, 2);
  EXPECT_EQ(hl.size(), 4u);
}

}  // namespace
}  // namespace zelmar
