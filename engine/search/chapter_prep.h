#pragma once
// Chapter preparation: turns the raw text of a chapter into the text the text view
// shows. The markup goes ('#', '$' with the number after it, '%'), every verse but
// the first starts a new line ("\r\n"), and the preparation lists where each verse
// lies in the shown text and what to highlight: verse labels and marked words
// (markup), and the words that the last search found.
//
// Words are cut and numbered by the same lexer as the index (chapter_scanner.h), so
// a found position (verse number * 64 + word number) names exactly one shown word.
// Offsets are byte offsets in the prepared text, which converting it to code page
// 1251 keeps in place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/hits.h"
#include "engine/text/bible.h"

namespace zelmar {

// A stretch of the prepared text; end is exclusive.
struct TextRange {
  uint32_t start = 0;
  uint32_t end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum HighlightKind : uint8_t {
  kHighlightMarkup = 1,  // a verse label or a marked word
  kHighlightFound = 2,   // a word the last search found
};

struct Highlight {
  uint32_t start = 0;
  uint32_t end = 0;  // exclusive
  uint8_t kind = 0;
  uint32_t position = 0;  // for a found word: its position (verse number * 64 + word)
  // For a found word: its number in its verse, which past the 63rd word of a long
  // verse is more than its position tells.
  uint32_t word = 0;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};

// A prepared chapter as a view shows it: where each of its verses lies in the
// shown text. verseRanges[k] is the k-th verse of the chapter: from its label up
// to the next verse's label (the last verse ends at the end of the text). The
// table grows with the chapter; no chapter is too long for it.
struct ChapterView {
  std::vector<TextRange> verseRanges;
  int32_t firstVerse = -1;  // verse number of its first verse, -1 for none
  int32_t endVerse = -1;    // verse number after its last verse, -1 for none

  // The range of a verse of the chapter; {0, 0} for any other verse.
  TextRange VerseRange(const TVerse& verse) const;
  // The first verse of the chapter whose range overlaps range (max of the starts
  // < min of the ends): out is Set to it and the result is Set's. False when none
  // overlaps or chapter is not valid.
  bool VerseAtRange(TVerse& out, const TChapter& chapter, TextRange range) const;
};

// Prepares chapter into view: decodes its raw text, writes the prepared text into
// its store's chapter buffer, fills view and highlights (emptied first). hits: the
// found list's positions, ascending (null for none). An invalid chapter changes
// nothing.
void PrepareChapter(const Hits* hits, const TChapter& chapter, std::vector<Highlight>& highlights,
                    ChapterView& view);

// The program's one text view: the chapter that PrepareChapter without a view
// prepared last.
ChapterView& DisplayedChapter();

// PrepareChapter into DisplayedChapter().
void PrepareChapter(const Hits* hits, const TChapter& chapter, std::vector<Highlight>& highlights);

// The preparation proper, on the raw text of a chapter whose first verse has verse
// number first: returns the prepared text, fills highlights and ranges (emptied
// first).
std::string PrepareChapterText(std::string_view raw, int32_t first, const Hits* hits,
                               std::vector<Highlight>& highlights, std::vector<TextRange>& ranges);

// DisplayedChapter().VerseRange and VerseAtRange.
TextRange VerseRange(const TVerse& verse);
bool VerseAtRange(TVerse& out, const TChapter& chapter, TextRange range);

}  // namespace zelmar
