#pragma once
// Verse texts as the front ends print them, UTF-8: without the verse's label and
// the markup, and, for a verse of a search result, with the words the search found
// in it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "engine/search/chapter_prep.h"
#include "engine/search/hits.h"
#include "engine/text/bible.h"

namespace zelmar {

// The text of a verse, read from the verse alone (by text.d1 where it serves):
// UTF-8, without its label and the blanks around it. A corruption, its message the
// damaged file's name, when the text does not decode as its records say.
Status VerseText(const TVerse& verse, std::string* text);

// A word of a found verse that hits hold.
struct FoundWord {
  int word = 0;           // its number in its verse
  uint32_t position = 0;  // as the hits hold it: verse number * 64 + word
  std::string form;       // the word as it stands in the text, UTF-8
  uint32_t start = 0;     // where it stands in the verse's text, in characters;
  uint32_t end = 0;       // end exclusive
};

struct FoundVerseText {
  std::string text;              // as VerseText gives it
  std::vector<FoundWord> words;  // in the order of the text
};

// The verses of a search result, one after another: each chapter is prepared
// (chapter_prep.h) once for the verses of it that are asked in a row, so that words
// are cut and numbered as the index numbers them.
class FoundVerseTexts {
 public:
  // hits: the found positions, ascending; null for none. Kept, not copied.
  explicit FoundVerseTexts(const Hits* hits) : hits_(hits) {}

  // The text of a valid verse and the words of hits in it; a corruption as for
  // VerseText when its chapter does not decode.
  Status Read(const TVerse& verse, FoundVerseText* out);

 private:
  const Hits* hits_;
  int32_t chapter_ = -1;  // the chapter prepared last
  int32_t firstVerse_ = 0;
  std::string prepared_;
  std::vector<Highlight> highlights_;
  std::vector<TextRange> ranges_;
};

}  // namespace zelmar
