#pragma once
// A search: a query (or a stored topic) merged into the found list by the search
// mode, limited to the chosen books, or the status that says why nothing was
// found. A query is given in UTF-8; the messages are code page 1251.
//
// Order of the checks, and the status of each:
//   the query is refused          InvalidArgument: the query language's message, its
//                                 error position (characters from the start of the
//                                 query's line)
//   the evaluation failed         NoMemory (error 6) or Corruption (error 10, a list
//                                 that cannot be read): the query language's message
//   no verse matches              NotFound: "Заданному запросу не удовлетворяет ни один стих"
//   no book is chosen             NotFound: "Задан пустой набор книг"
//   matches only in other books   NotFound: "Найденные стихи лежат вне заданных книг"
//   nothing left after the mode   NotFound: "Найдено, но ничего не осталось после
//                                 связывания со старым списком"
//   (a topic) the topic is empty  NotFound: "В заданной теме нет ни одного стиха"
// Whenever a status other than OK is returned, the found list keeps its verses and
// its highlighted positions.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/status.h"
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
// Rebuilds the book-limit set from the book flags over the books of text (the
// open database's unless told; books the database lacks add nothing); returns
// its verse count.
int32_t BuildBookLimit(const BookSet& books);
int32_t BuildBookLimit(const BookSet& books, const TextStore& text);

// A typed query (UTF-8) as the parser reads it (code page 866), one byte for each
// character, so that error positions count the characters typed: ё/Ё read as е/Е
// (FoldYo), the Russian letters converted; quotes, dashes and the no-break space
// read as blanks; ASCII kept; every other character (the Ukrainian and Belarusian
// letters, «№», a malformed byte) as a byte the parser refuses with error 11, so
// that none of them is taken for a Russian letter.
std::string QueryTextTo866(std::string_view utf8);

// Runs a query (UTF-8) against index into the found list's verse set and positions,
// over the verses of text (the open database's unless told).
Status SearchWith(QueryIndex& index, std::string_view queryUtf8, BitVector& foundVerses, Hits& foundHits,
                  char mode);
Status SearchWith(QueryIndex& index, const TextStore& text, std::string_view queryUtf8, BitVector& foundVerses,
                  Hits& foundHits, char mode);
// The engine's search: the query (UTF-8) on the open database.
Status Search(Topic& found, char mode, std::string_view queryUtf8);

// Merges a topic's verse set (limited to the chosen books, so it changes) into the
// found list; the found list's positions are emptied on success.
Status TakeTopicWith(BitVector& foundVerses, Hits& foundHits, BitVector& topic, char mode);
Status TakeTopic(Topic& found, Topic& topic, char mode);

}  // namespace zelmar
