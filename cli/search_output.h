#pragma once
// What `zelmar-cli search` prints: the found verses with their found words marked,
// as text or JSON, and a refused query with a caret under its error position.
// Everything printed is UTF-8.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/bit_vector.h"
#include "engine/base/status.h"
#include "engine/search/hits.h"
#include "engine/search/verse_texts.h"

namespace zelmar::cli {

enum class Marking {
  kBraces,    // {word}: the text itself has square brackets (words the
              // translators added) but never braces
  kColour,    // ANSI bold colour on a terminal
};

// One found verse, ready to print.
struct FoundVerse {
  int32_t verseNumber = -1;
  std::string reference;            // "Ин 3:16", UTF-8
  std::string text;                 // the verse's text without its label, UTF-8
  std::vector<FoundWord> matches;   // the found words in it (verse_texts.h)
};

// The found verses in order, each with the words of hits that lie in it, as the
// engine gives them (FoundVerseTexts). A verse whose chapter does not decode is
// there with an empty text; the result is then the first such corruption.
Status CollectFoundVerses(const BitVector& verses, const Hits& hits, std::vector<FoundVerse>* found);

// "ref text" per verse with the matches marked.
void PrintVerses(const std::vector<FoundVerse>& found, Marking marking, std::ostream& out);
// One reference per line, written as the set is walked (no chapter is prepared and
// nothing is kept: a set may hold every verse); returns how many.
int32_t PrintReferences(const BitVector& verses, std::ostream& out);
// {"query": ..., "books": ..., "count": N, "verses": [{"reference", "verse", "text",
//  "matches": [{"word", "position", "form", "start", "end"}]}]}
void PrintJson(const std::vector<FoundVerse>& found, std::string_view queryUtf8,
               std::string_view booksUtf8, std::ostream& out);

// {"query": ..., "books": ..., "error": message[, "position": N]}: a search that
// failed (a refused query, a bad command line, a damaged database); position is
// the column of the fault in the query, left out when negative.
void PrintJsonError(std::string_view queryUtf8, std::string_view booksUtf8, std::string_view messageUtf8,
                    int position, std::ostream& out);

// The message, the query and a caret under column position (in characters).
void PrintQueryError(std::string_view queryUtf8, std::string_view messageUtf8, int position,
                     std::ostream& err);

// A JSON string literal of a UTF-8 text.
std::string JsonString(std::string_view utf8);

}  // namespace zelmar::cli
