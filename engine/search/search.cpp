#include "engine/search/search.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/search/lexer.h"
#include "engine/search/list_merge.h"
#include "engine/search/m_request.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar {

// Заданному запросу не удовлетворяет ни один стих
const char* const kMessageNoVerse =
    "\xC7\xE0\xE4\xE0\xED\xED\xEE\xEC\xF3 \xE7\xE0\xEF\xF0\xEE\xF1\xF3 \xED\xE5 "
    "\xF3\xE4\xEE\xE2\xEB\xE5\xF2\xE2\xEE\xF0\xFF\xE5\xF2 \xED\xE8 \xEE\xE4\xE8\xED \xF1\xF2\xE8\xF5";
// Задан пустой набор книг
const char* const kMessageNoBooks =
    "\xC7\xE0\xE4\xE0\xED \xEF\xF3\xF1\xF2\xEE\xE9 \xED\xE0\xE1\xEE\xF0 \xEA\xED\xE8\xE3";
// Найденные стихи лежат вне заданных книг
const char* const kMessageOutsideBooks =
    "\xCD\xE0\xE9\xE4\xE5\xED\xED\xFB\xE5 \xF1\xF2\xE8\xF5\xE8 \xEB\xE5\xE6\xE0\xF2 \xE2\xED\xE5 "
    "\xE7\xE0\xE4\xE0\xED\xED\xFB\xF5 \xEA\xED\xE8\xE3";
// Найдено, но ничего не осталось после связывания со старым списком
const char* const kMessageNothingLeft =
    "\xCD\xE0\xE9\xE4\xE5\xED\xEE, \xED\xEE \xED\xE8\xF7\xE5\xE3\xEE \xED\xE5 "
    "\xEE\xF1\xF2\xE0\xEB\xEE\xF1\xFC \xEF\xEE\xF1\xEB\xE5 \xF1\xE2\xFF\xE7\xFB\xE2\xE0\xED\xE8\xFF "
    "\xF1\xEE \xF1\xF2\xE0\xF0\xFB\xEC \xF1\xEF\xE8\xF1\xEA\xEE\xEC";
// В заданной теме нет ни одного стиха
const char* const kMessageEmptyTopic =
    "\xC2 \xE7\xE0\xE4\xE0\xED\xED\xEE\xE9 \xF2\xE5\xEC\xE5 \xED\xE5\xF2 \xED\xE8 "
    "\xEE\xE4\xED\xEE\xE3\xEE \xF1\xF2\xE8\xF5\xE0";

namespace {

// The code page 866 byte that no character of a query may be: the parser refuses it.
constexpr char kRefused866 = '\xFF';

// A character of a query, given by its code page 1251 byte, as the parser reads it.
char QueryCharacterTo866(unsigned char c) {
  if (c == '"' || c == 0x82 || c == 0x84 || (c >= 0x91 && c <= 0x94) || c == 0xAB || c == 0xBB || c == 0x96 ||
      c == 0x97 || c == 0xA0) {
    return ' ';  // quotes, dashes and the no-break space separate words
  }
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0xC0) return static_cast<char>(windowsToDos[c - 128]);  // А..я
  return kRefused866;
}

std::unique_ptr<BitVector>& BookLimitSlot() {
  static std::unique_ptr<BitVector> set;
  return set;
}

BitVector& BookLimitOverAllVerses(int32_t verses) {
  std::unique_ptr<BitVector>& set = BookLimitSlot();
  if (!set || set->BitCount() != verses) set = std::make_unique<BitVector>(verses);
  return *set;
}

// The old found verses combined with the new ones by mode; a set over all verses.
BitVector Combine(const BitVector& old, const BitVector& fresh, char mode) {
  if (mode == kModeReplace || !IsSearchMode(mode)) return fresh;
  BitVector w(fresh.BitCount());
  if (old.BitCount() == fresh.BitCount()) w = old;  // an old list over other verses is empty
  switch (mode) {
    case kModeRefine: w.And(fresh); break;
    case kModeExclude: w.AndNot(fresh); break;
    case kModeInclude: w.Or(fresh); break;
    default: break;
  }
  w.Recount();
  return w;
}

// The same for a new set the caller is done with: a replacement takes it as it is.
BitVector Combine(const BitVector& old, BitVector&& fresh, char mode) {
  if (mode == kModeReplace || !IsSearchMode(mode)) return std::move(fresh);
  return Combine(old, static_cast<const BitVector&>(fresh), mode);
}

}  // namespace

bool IsSearchMode(char mode) {
  return mode == kModeReplace || mode == kModeRefine || mode == kModeInclude || mode == kModeExclude;
}

const BitVector& BookLimit() { return BookLimitOverAllVerses(TotalVerses()); }

int32_t BuildBookLimit(const BookSet& books) { return BuildBookLimit(books, DefaultTextStore()); }

int32_t BuildBookLimit(const BookSet& books, const TextStore& text) {
  BitVector& set = BookLimitOverAllVerses(text.total_verses());
  set.Clear();
  // A book's verses run from its first chapter's start to the next chapter's
  // (or to the end); books chosen one after another are set as one range.
  const std::vector<int32_t>& starts = text.chapter_starts();
  const auto chapterStart = [&](int c) {
    return c < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(c)] : text.total_verses();
  };
  int32_t from = 0;
  int32_t end = 0;
  for (int b = 0; b < kBookCount; ++b) {
    const BookEntry& book = text.books()[b];
    if (books[static_cast<size_t>(b)] == 0 || book.chapters <= 0) continue;
    const int32_t first = chapterStart(book.firstChapter);
    const int32_t last = chapterStart(book.firstChapter + book.chapters);
    if (first != end) {
      set.SetRange(from, end - from);
      from = first;
    }
    end = last;
  }
  set.SetRange(from, end - from);
  return set.Recount();
}

std::string QueryTextTo866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      ++pos;  // a malformed byte is one refused character
      out.push_back(kRefused866);
      continue;
    }
    const int byte = UnicodeToCp1251(FoldYo(c));
    out.push_back(byte > 0 ? QueryCharacterTo866(static_cast<unsigned char>(byte)) : kRefused866);
  }
  return out;
}

Status SearchWith(QueryIndex& index, std::string_view queryUtf8, BitVector& foundVerses, Hits& foundHits,
                  char mode) {
  return SearchWith(index, DefaultTextStore(), queryUtf8, foundVerses, foundHits, mode);
}

Status SearchWith(QueryIndex& index, const TextStore& text, std::string_view queryUtf8, BitVector& foundVerses,
                  Hits& foundHits, char mode) {
  const ResolvedQuery query = ResolveQuery(ParseQuery(QueryTextTo866(queryUtf8)), index);
  // A read error is the database's damage, not the query's; the message names
  // the file when the index knows it.
  const auto damaged = [&index](const char* message) {
    const char* file = index.DamagedFile();
    return Status::Corruption(file != nullptr ? std::string(file) + ": " + message : std::string(message));
  };
  if (query.fault.code == kQueryReadError) return damaged(ErrorMessageOf(kQueryReadError));
  if (!query.fault.ok()) return Status::InvalidArgument(ErrorMessageOf(query.fault.code), query.fault.position);
  QueryResult result = EvaluateQuery(query, index);
  if (!result.fault.ok()) {
    const char* message = ErrorMessageOf(result.fault.code);
    return result.fault.code == kQueryNoMemory ? Status::NoMemory(message) : damaged(message);
  }
  std::unique_ptr<Hits> list = std::move(result.list);
  if (!list) list = std::make_unique<Hits>();

  BitVector verses(text.total_verses());  // all clear
  AddToVerseSet(*list, verses);
  if (verses.Count() == 0) return Status::NotFound(kMessageNoVerse);
  const BitVector& limit = BookLimitOverAllVerses(text.total_verses());
  if (limit.Count() == 0) return Status::NotFound(kMessageNoBooks);
  // With every verse chosen the limit changes nothing: the pass over the whole set is saved.
  if (limit.BitCount() != verses.BitCount() || limit.Count() != limit.BitCount()) verses.And(limit);
  if (verses.Count() == 0) return Status::NotFound(kMessageOutsideBooks);

  BitVector combined = Combine(foundVerses, std::move(verses), mode);
  if (combined.Count() == 0) return Status::NotFound(kMessageNothingLeft);
  // The positions are taken first: if copying them fails, nothing has changed.
  // Room for the list as it is (growing by the same step): a step's worth would be
  // cleared for nothing at every search.
  Hits positions(list->Length() < UINT32_MAX ? list->Length() + 1 : 1, 4096);
  positions = *list;
  foundVerses = std::move(combined);
  foundHits = std::move(positions);
  return Status::OK();
}

Status Search(Topic& found, char mode, std::string_view queryUtf8) {
  DatabaseQueryIndex index;
  return SearchWith(index, queryUtf8, found.Verses(), found.Occurrences(), mode);
}

Status TakeTopicWith(BitVector& foundVerses, Hits& foundHits, BitVector& topic, char mode) {
  if (topic.Count() == 0) return Status::NotFound(kMessageEmptyTopic);
  const BitVector& limit = BookLimitOverAllVerses(TotalVerses());
  if (limit.Count() == 0) return Status::NotFound(kMessageNoBooks);
  if (topic.BitCount() != limit.BitCount()) return Status::NotFound(kMessageOutsideBooks);
  topic.And(limit);
  if (topic.Count() == 0) return Status::NotFound(kMessageOutsideBooks);
  BitVector combined = Combine(foundVerses, topic, mode);
  if (combined.Count() == 0) return Status::NotFound(kMessageNothingLeft);
  foundVerses = std::move(combined);
  foundHits.Clear();
  return Status::OK();
}

Status TakeTopic(Topic& found, Topic& topic, char mode) {
  return TakeTopicWith(found.Verses(), found.Occurrences(), topic.Verses(), mode);
}

}  // namespace zelmar
