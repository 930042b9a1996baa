// Chapter preparation over every chapter of the real text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/chapter_scanner.h"
#include "engine/text/bible.h"
#include "engine/search/chapter_prep.h"
#include "engine/text/charset.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

// Prepares each chapter of the database for display and compares the result with the chapter's raw
// text and its verses. PrepareChapter leaves its text in ChapterBuffer and its verse ranges in
// DisplayedChapter, so both are read after that call and before the next chapter is prepared.
// SplitLines cuts the text into one line per verse, and Trim evens out the edges of the two texts
// compared. The database has to be open before the first chapter is set.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// What follows the last line break is added even when empty: "a\r\nb" gives two lines, "a\r\n"
// gives "a" and an empty one. The line count checked below therefore also fails on a trailing line
// break.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(ChapterPrepRealTextTest, EveryChapterComesOutOneVersePerLineWithoutMarkup) {
  ZELMAR_REQUIRE_DATABASE();
  // A null result means the database was opened.
  ASSERT_EQ(OpenDatabase(testing::DatabaseDir().c_str()), nullptr);
  int chapters = 0;
  int verses = 0;
  int markedWords = 0;
  std::vector<Highlight> hl;
  for (int c = 0; c < ChapterCount(); ++c) {
    TChapter chapter;
    ASSERT_TRUE(chapter.Set(c));
    const std::string raw = chapter.Text();
    PrepareChapter(nullptr, chapter, hl);
    const std::string text = ChapterBuffer();
    const int n = chapter.ChildCount();
    SCOPED_TRACE(Cp1251ToUtf8(chapter.ShortName()));
    ASSERT_EQ(text.find_first_of("#$%"), std::string::npos);
    ASSERT_EQ(static_cast<int>(DisplayedChapter().verseRanges.size()), n);
    ASSERT_EQ(DisplayedChapter().firstVerse, ChapterStart()[c]);
    // The end is exclusive: a chapter of 3 verses starting at 100 ends at 103.
    ASSERT_EQ(DisplayedChapter().endVerse, ChapterStart()[c] + n);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(static_cast<int>(lines.size()), n);

    // Markup highlights: one per verse label, one per '%' word of the raw text.
    int labels = 0;
    int marked = 0;
    for (const Highlight& h : hl) {
      ASSERT_EQ(h.kind, kHighlightMarkup);
      // Labels are matched in verse order, so the highlights must come sorted by start. With
      // verses at 0 and 40 and highlights at 0, 12 and 40, labels becomes 2 and marked 1. Testing
      // labels < n first keeps the index in range once all labels are found.
      if (labels < n && h.start == DisplayedChapter().verseRanges[static_cast<size_t>(labels)].start) {
        ++labels;
      } else {
        ++marked;
      }
    }
    EXPECT_EQ(labels, n);
    int percent = 0;
    for (char ch : raw) percent += ch == '%' ? 1 : 0;
    EXPECT_EQ(marked, percent);
    markedWords += marked;

    for (int k = 0; k < n; ++k) {
      TVerse verse;
      ASSERT_TRUE(chapter.Child(verse, k));
      const TextRange r = DisplayedChapter().verseRanges[static_cast<size_t>(k)];
      EXPECT_EQ(VerseRange(verse), r);
      TVerse at;
      // The reverse lookup: a single character at the start of the label must lead back to the
      // same verse.
      ASSERT_TRUE(VerseAtRange(at, chapter, {r.start, r.start + 1}));
      EXPECT_EQ(at.verseNumber, verse.verseNumber);
      // The line is the verse's label, a blank and the verse's own text.
      const std::string label = verse.letter != 0
                                    ? std::string(1, static_cast<char>(verseLettersDos[VerseLetterIndex(verse.letter)]))
                                    : std::to_string(verse.numberInChapter);
      const std::string& line = lines[static_cast<size_t>(k)];
      // Stops the test before the substr below, which would throw on a line shorter than its label
      // and blank.
      ASSERT_EQ(line.substr(0, label.size() + 1), label + " ") << k;
      EXPECT_EQ(text.substr(r.start, label.size()), label);
      EXPECT_EQ(Trim(line.substr(label.size() + 1)), Trim(verse.Text())) << k;
    }
    ++chapters;
    verses += n;
  }
  EXPECT_EQ(chapters, ChapterCount());
  EXPECT_EQ(verses, TotalVerses());
  // The comparison per chapter would also hold with no marked words at all; this shows that it had
  // something to compare.
  EXPECT_GT(markedWords, 1000) << "the words added by the translators are marked";
  CloseDatabase();
}

}  // namespace
}  // namespace zelmar
