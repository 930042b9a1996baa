#pragma once
// A search: a query (or a stored topic) merged into the found list by the search
// mode, limited to the chosen books, or the message that says why nothing was
// found. Messages are code page 1251.
//
// Order of the checks, and their messages:
//   the query is refused          the query language's message, its error position
//   the evaluation failed         the query language's message, position 0
//   no verse matches              "Заданному запросу не удовлетворяет ни один стих"
//   no book is chosen             "Задан пустой набор книг"
//   matches only in other books   "Найденные стихи лежат вне заданных книг"
//   nothing left after the mode   "Найдено, но ничего не осталось после связывания
//                                  со старым списком"
//   (a topic) the topic is empty  "В заданной теме нет ни одного стиха"
// Whenever a message is returned, the found list keeps its verses and its
// highlighted positions.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/query.h"

namespace zelmar {

class Topic;

// Search modes, as the main dialog keeps them.
enum SearchMode : char {
  kModeReplace = '=',  // the new verses
  kModeRefine = '&',   // old and new
  kModeInclude = '|',  // old or new
  kModeExclude = '/',  // old and not new
};
bool IsSearchMode(char mode);

struct SearchError {
  std::optional<std::string> message;  // none when the search succeeded
  int32_t position = 0;                // for a refused query, its error position
  bool ok() const { return !message.has_value(); }
};

// The messages of the checks, code page 1251.
extern const char* const kMessageNoVerse;
extern const char* const kMessageNoBooks;
extern const char* const kMessageOutsideBooks;
extern const char* const kMessageNothingLeft;
extern const char* const kMessageEmptyTopic;

class TextStore;

// The book-limit set: every verse of the chosen books, over the verses of the
// database searched (the open one unless told). It is empty until the first
// BuildBookLimit, and is made anew over all verses when the verse count changed.
const BitVector& BookLimit();
// Rebuilds the book-limit set from the book flags over the books of text (books
// the database lacks add nothing); returns its verse count.
int32_t BuildBookLimit(const BookSet& books);
int32_t BuildBookLimit(const BookSet& books, const TextStore& text);

// Runs a parsed-or-not request against the found list's verse set and positions,
// over the verses of text (the open database's unless told). The request's text
// is in code page 866 and is parsed here.
SearchError SearchWith(tRequest& request, BitVector& foundVerses, Hits& foundHits, char mode);
SearchError SearchWith(tRequest& request, const TextStore& text, BitVector& foundVerses, Hits& foundHits,
                       char mode);
// Merges a topic's verse set (limited to the chosen books, so it changes) into the
// found list; the found list's positions are emptied on success.
std::optional<std::string> TakeTopicWith(BitVector& foundVerses, Hits& foundHits, BitVector& topic,
                                         char mode);

// The engine's search: the query text is code page 1251.
SearchError Search(Topic& found, char mode, const std::string& text1251);
std::optional<std::string> TakeTopic(Topic& found, Topic& topic, char mode);

}  // namespace zelmar
