#include "engine/search/search.h"

#include <memory>

#include "engine/search/list_merge.h"
#include "engine/text/bible.h"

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

}  // namespace

bool IsSearchMode(char mode) {
  return mode == kModeReplace || mode == kModeRefine || mode == kModeInclude || mode == kModeExclude;
}

const BitVector& BookLimit() { return BookLimitOverAllVerses(TotalVerses()); }

int32_t BuildBookLimit(const BookSet& books) { return BuildBookLimit(books, DefaultTextStore()); }

int32_t BuildBookLimit(const BookSet& books, const TextStore& text) {
  BitVector& set = BookLimitOverAllVerses(text.total_verses());
  set.Clear();
  for (int b = 0; b < kBookCount; ++b) {
    const BookEntry& book = text.books()[b];
    if (books[static_cast<size_t>(b)] == 0 || book.chapters <= 0) continue;
    int32_t verses = 0;
    for (int c = book.firstChapter; c < book.firstChapter + book.chapters; ++c) {
      verses += ChapterVerseCount(text.chapters()[static_cast<size_t>(c)]);
    }
    set.SetRange(text.chapter_starts()[static_cast<size_t>(book.firstChapter)], verses);
  }
  return set.Recount();
}

SearchError SearchWith(tRequest& request, BitVector& foundVerses, Hits& foundHits, char mode) {
  return SearchWith(request, DefaultTextStore(), foundVerses, foundHits, mode);
}

SearchError SearchWith(tRequest& request, const TextStore& text, BitVector& foundVerses, Hits& foundHits,
                       char mode) {
  Parse(request);
  if (request.errorCode != 0) return {ErrorMessage(request), request.errorPosition};
  std::unique_ptr<Hits> list = Evaluate(request);
  if (request.errorCode != 0) return {ErrorMessage(request), 0};
  if (!list) list = std::make_unique<Hits>();

  BitVector verses(text.total_verses());
  ToVerseSet(*list, verses);
  if (verses.Count() == 0) return {kMessageNoVerse, 0};
  const BitVector& limit = BookLimitOverAllVerses(text.total_verses());
  if (limit.Count() == 0) return {kMessageNoBooks, 0};
  // With every verse chosen the limit changes nothing: the pass over the whole set is saved.
  if (limit.BitCount() != verses.BitCount() || limit.Count() != limit.BitCount()) verses.And(limit);
  if (verses.Count() == 0) return {kMessageOutsideBooks, 0};

  BitVector combined = Combine(foundVerses, verses, mode);
  if (combined.Count() == 0) return {kMessageNothingLeft, 0};
  // The positions are taken first: if copying them fails, nothing has changed.
  Hits positions(1, 4096);
  positions = *list;
  foundVerses = std::move(combined);
  foundHits = std::move(positions);
  return {};
}

std::optional<std::string> TakeTopicWith(BitVector& foundVerses, Hits& foundHits, BitVector& topic,
                                         char mode) {
  if (topic.Count() == 0) return kMessageEmptyTopic;
  const BitVector& limit = BookLimitOverAllVerses(TotalVerses());
  if (limit.Count() == 0) return kMessageNoBooks;
  if (topic.BitCount() != limit.BitCount()) return kMessageOutsideBooks;
  topic.And(limit);
  if (topic.Count() == 0) return kMessageOutsideBooks;
  BitVector combined = Combine(foundVerses, topic, mode);
  if (combined.Count() == 0) return kMessageNothingLeft;
  foundVerses = std::move(combined);
  foundHits.Clear();
  return std::nullopt;
}

}  // namespace zelmar
