/*
 * Builds the shown text of a chapter in one pass over its scanner tokens, noting verse ranges and
 * highlights as offsets into the output while it grows. The store's chapter buffer receives the
 * text and a ChapterView keeps the ranges, which then translate between verses and stretches of
 * text. Functions without a view argument share one static view, so their answers hold for the
 * chapter last prepared into it.
 */
#include "engine/search/chapter_prep.h"

#include <algorithm>
#include <string>

#include "engine/search/chapter_scanner.h"
#include "engine/text/verse_text.h"
#include "engine/text/wait_cursor.h"

namespace zelmar {

namespace {

// A verse owns 64 positions, so the word part must stay below 64: word 64 of verse 3 would give 3
// * 64 + 64 = 256, which is verse 4, word 0.
constexpr int kMaxWordNumber = 63;

uint32_t Offset(const std::string& s) { return static_cast<uint32_t>(s.size()); }

}  // namespace

std::string PrepareChapterText(std::string_view raw, int32_t first, const Hits* hits,
                               std::vector<Highlight>& highlights, std::vector<TextRange>& ranges) {
  highlights.clear();
  ranges.clear();
  static const Hits kNoHits(1, 0);
  HitsCursor hit(hits != nullptr ? *hits : kNoHits);

  std::string out;
  out.reserve(raw.size() + raw.size() / 16);
  bool firstMark = true;
  size_t copied = 0;  // raw text before this offset is already in out

  ChapterScanner scanner(raw);
  ChapterToken t;
  while (scanner.Next(&t)) {
    out.append(raw, copied, t.start - copied);  // bytes the lexer skipped
    // Moved on before the switch, so a token whose case appends nothing is dropped from the text.
    copied = t.start + t.length;
    const uint32_t s = Offset(out);
    const uint32_t e = s + static_cast<uint32_t>(t.length);
    switch (t.kind) {
      case ChapterTokenKind::kVerseMark:
        // In "$7 #1 ..." the mark and its number are dropped but the blank after them is copied;
        // removing it lets the first label start at offset 0.
        if (firstMark) {
          // The blank that ended the line before; a damaged text may have none.
          if (!out.empty() && out.back() == ' ') out.pop_back();
          firstMark = false;
        } else {
          // Added before the label is reached, so the line break falls into the range of the verse
          // before.
          out += "\r\n";
        }
        break;
      case ChapterTokenKind::kHiddenMark:
      case ChapterTokenKind::kHiddenNumber:
      case ChapterTokenKind::kWordMark:
        break;
      case ChapterTokenKind::kVerseLabel:
        out.append(raw, t.start, t.length);
        highlights.push_back({s, e, kHighlightMarkup});
        if (!ranges.empty()) ranges.back().end = s;
        ranges.push_back({s, s});
        break;
      case ChapterTokenKind::kWord: {
        out.append(raw, t.start, t.length);
        bool found = false;
        const auto verse = static_cast<uint32_t>(first + t.verse);
        const uint32_t word = static_cast<uint32_t>(std::min(t.word, kMaxWordNumber));
        // With first 40, word 4 of the chapter's second verse gets 41 * 64 + 4 = 2628.
        const uint32_t position = verse * 64u + word;
        // Positions that name no shown word (a damaged list) are passed over, so
        // that they cannot hold up the highlighting of the words after them.
        while (hit.Valid() && hit.Position() < position) hit.Next();
        const bool hitHere = hit.Valid() && hit.Position() == position;
        // Below 63 a position belongs to one word and its hit is used up. At 63 the cursor stays,
        // since later words share the position; a word of the next verse moves it on.
        if (t.word < kMaxWordNumber) {
          found = hitHere;
          if (found) hit.Next();
        } else if (hits != nullptr && hits->HasLongVerseWords(verse)) {
          // Words from the 63rd on share position 63; the search named the true ones.
          found = hits->IsLongVerseWord(verse, static_cast<uint32_t>(t.word));
        } else {
          // Word 66 also arrives here with position 63, so the word number is tested too and only
          // the 63rd is highlighted.
          found = hitHere && t.word == kMaxWordNumber;
        }
        if (found) highlights.push_back({s, e, kHighlightFound, position, static_cast<uint32_t>(t.word)});
        // A marked word that was found gets the found highlight alone, so highlights never
        // overlap.
        if (!found && t.marked) highlights.push_back({s, e, kHighlightMarkup});
        break;
      }
      case ChapterTokenKind::kOther:
        out.append(raw, t.start, t.length);
        break;
    }
  }
  out.append(raw, copied, std::string_view::npos);
  // Must follow the append above, so that the last verse includes any text after the last token.
  if (!ranges.empty()) ranges.back().end = Offset(out);
  return out;
}

void PrepareChapter(const Hits* hits, const TChapter& chapter, std::vector<Highlight>& highlights,
                    ChapterView& view) {
  if (!chapter.IsValid()) return;
  WaitCursor wait;
  // The raw text is decoded afresh: the chapter buffer may hold the prepared or
  // converted text of an earlier call.
  TextStore& store = chapter.book.Store();
  const std::string raw = chapter.Text();
  const int32_t first = store.chapter_starts()[chapter.chapterIndex];
  store.chapter_buffer() = PrepareChapterText(raw, first, hits, highlights, view.verseRanges);
  view.firstVerse = first;
  // Counts the labels met in the text: first 2 with three ranges gives 5. Without labels it is -1,
  // and VerseRange then answers {0, 0} for every verse.
  view.endVerse = view.verseRanges.empty() ? -1 : first + static_cast<int32_t>(view.verseRanges.size());
}

TextRange ChapterView::VerseRange(const TVerse& verse) const {
  const int32_t n = verse.verseNumber;
  if (firstVerse < 0 || n < firstVerse || n >= endVerse) return {};
  return verseRanges[static_cast<size_t>(n - firstVerse)];
}

bool ChapterView::VerseAtRange(TVerse& out, const TChapter& chapter, TextRange range) const {
  if (!chapter.IsValid() || firstVerse < 0) return false;
  for (size_t k = 0; k < verseRanges.size(); ++k) {
    const TextRange& r = verseRanges[k];
    // The strict comparison makes an empty range match nothing: {10, 10} within {0, 20} compares
    // 10 < 10.
    if (std::max(r.start, range.start) < std::min(r.end, range.end)) {
      return out.Set(firstVerse + static_cast<int32_t>(k));
    }
  }
  return false;
}

// Built on the first call with firstVerse -1, so queries made before any preparation find no
// verse.
ChapterView& DisplayedChapter() {
  static ChapterView view;
  return view;
}

void PrepareChapter(const Hits* hits, const TChapter& chapter, std::vector<Highlight>& highlights) {
  PrepareChapter(hits, chapter, highlights, DisplayedChapter());
}

TextRange VerseRange(const TVerse& verse) { return DisplayedChapter().VerseRange(verse); }

bool VerseAtRange(TVerse& out, const TChapter& chapter, TextRange range) {
  return DisplayedChapter().VerseAtRange(out, chapter, range);
}

}  // namespace zelmar
