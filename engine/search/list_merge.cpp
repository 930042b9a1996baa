#include "engine/search/list_merge.h"

#include "engine/base/bit_count.h"
#include "engine/base/uninitialised_allocator.h"
#include "engine/search/list_skips.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

inline uint32_t VerseOf(uint32_t p) { return p >> 6; }
inline int64_t Distance(uint32_t from, uint32_t to) {
  return static_cast<int64_t>(to) - static_cast<int64_t>(from);
}

// Appends p unless it is already the list's last position (both operands of a
// merge may yield the same position).
inline void AppendOnce(Hits& out, uint32_t p) {
  if (out.Empty() || p > out.Last()) out.Append(p);
}

// The positions of several lists as one ascending list, each once: the union of
// the operands of a chain a | b | c read without writing it out.
template <typename Reader>
class UnionReaderOf {
 public:
  explicit UnionReaderOf(std::vector<Reader> readers) : readers_(std::move(readers)) { Settle(); }
  bool Valid() const { return !readers_.empty(); }
  uint32_t Position() const { return position_; }
  uint32_t Verse() const { return position_ >> 6; }
  void Advance() {
    bool ended = false;
    for (Reader& r : readers_) {
      if (r.Position() == position_) {
        r.Advance();
        ended |= !r.Valid();
      }
    }
    if (ended) DropEnded();
    TakeLowest();
  }
  void SkipToVerse(uint32_t verse) {
    for (Reader& r : readers_) r.SkipToVerse(verse);
    Settle();
  }
  // Whether every list read was sound (PositionReader::Sound); reads the rest.
  bool Sound() {
    for (Reader& r : readers_) sound_ = r.Sound() && sound_;
    return sound_;
  }

 private:
  void DropEnded() {
    for (Reader& r : readers_) {
      if (!r.Valid()) sound_ = r.Sound() && sound_;
    }
    readers_.erase(std::remove_if(readers_.begin(), readers_.end(), [](const Reader& r) { return !r.Valid(); }),
                   readers_.end());
  }
  void TakeLowest() {
    if (readers_.empty()) return;
    position_ = readers_[0].Position();
    for (size_t i = 1; i < readers_.size(); ++i) position_ = std::min(position_, readers_[i].Position());
  }
  void Settle() {
    DropEnded();
    TakeLowest();
  }

  std::vector<Reader> readers_;
  uint32_t position_ = 0;
  bool sound_ = true;  // of the readers that ended
};

class UnionReader : public UnionReaderOf<PositionReader> {
 public:
  explicit UnionReader(const std::vector<const Hits*>& lists) : UnionReaderOf(Readers(lists)) {}

 private:
  static std::vector<PositionReader> Readers(const std::vector<const Hits*>& lists) {
    std::vector<PositionReader> readers;
    readers.reserve(lists.size());
    for (const Hits* list : lists) readers.emplace_back(*list);
    return readers;
  }
};

// Two positions of one verse are at most 63 apart: a range from -63 or below to
// 63 or above pairs every position of a verse with every other.
constexpr int64_t kWholeVerse = 63;

// The positions of one list in the verse where its reader stands, taken off the
// reader in order.
template <typename Reader>
void TakeVerse(Reader& r, std::vector<uint32_t>& into) {
  into.clear();
  const uint32_t verse = r.Verse();
  while (r.Valid() && r.Verse() == verse) {
    into.push_back(r.Position());
    r.Advance();
  }
}

// Appends the positions of a and b whose flag is set, in ascending order, each once.
void AppendMarked(const std::vector<uint32_t>& a, const std::vector<uint8_t>& aMarked,
                  const std::vector<uint32_t>& b, const std::vector<uint8_t>& bMarked, Hits& out) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && !aMarked[i]) ++i;
    while (j < b.size() && !bMarked[j]) ++j;
    if (i == a.size() && j == b.size()) return;
    if (j == b.size() || (i < a.size() && a[i] <= b[j])) {
      AppendOnce(out, a[i++]);
    } else {
      AppendOnce(out, b[j++]);
    }
  }
}

// Marks the positions of a and b (one verse each, ascending) that have a partner
// in the other. The partners of a[i] are a run of b whose ends only move forward
// as i grows, so each list is walked once.
void MarkPartners(int64_t lo, int64_t hi, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                  std::vector<uint8_t>& aMarked, std::vector<uint8_t>& bMarked) {
  aMarked.assign(a.size(), 0);
  bMarked.assign(b.size(), 0);
  size_t first = 0, past = 0, marked = 0;  // b[first..past) lie in a[i]'s range; b[..marked) are marked
  for (size_t i = 0; i < a.size(); ++i) {
    while (first < b.size() && Distance(a[i], b[first]) < lo) ++first;
    if (past < first) past = first;
    while (past < b.size() && Distance(a[i], b[past]) <= hi) ++past;
    if (first == past) continue;
    aMarked[i] = 1;
    for (size_t j = std::max(first, marked); j < past; ++j) bMarked[j] = 1;
    marked = std::max(marked, past);
  }
}

// Whether a reader gives only the positions of sound lists (list_skips.h): then a
// verse holds at most 63 of them, strictly ascending.
template <typename Reader>
struct ReadsSoundLists : std::false_type {};
template <>
struct ReadsSoundLists<SkipReader> : std::true_type {};
template <>
struct ReadsSoundLists<UnionReaderOf<SkipReader>> : std::true_type {};

// In a sound list a verse's positions are distinct word numbers 1..63, so that a
// verse of one list is a set of bits, and the partners of a whole verse are found
// by shifting one set over the range and intersecting it with the other.

// The word numbers of the verse where a reader of sound lists stands, taken off it.
template <typename Reader>
uint64_t TakeVerseWords(Reader& r) {
  const uint32_t verse = r.Verse();
  uint64_t words = 0;
  for (; r.Valid() && r.Verse() == verse; r.Advance()) words |= uint64_t{1} << (r.Position() & 63u);
  return words;
}

// The same of a[i..e), one verse of a sound decoded list.
inline uint64_t WordsOf(const uint32_t* a, size_t n) {
  uint64_t words = 0;
  for (size_t k = 0; k < n; ++k) words |= uint64_t{1} << (a[k] & 63u);
  return words;
}

// The words w with a word of other at w + d for some d in lo..hi (lo <= hi). Two
// words of a verse are at most 62 apart, so the range is cut to -62..62.
inline uint64_t WithPartnerIn(uint64_t other, int64_t lo, int64_t hi) {
  lo = std::max<int64_t>(lo, -62);
  hi = std::min<int64_t>(hi, 62);
  uint64_t r = 0;
  for (int64_t d = lo; d <= hi; ++d) r |= d >= 0 ? other >> d : other << -d;
  return r;
}

// Appends the positions of the words of one verse, ascending.
inline void AppendWords(uint32_t verse, uint64_t words, Hits& out) {
  const uint32_t base = verse << 6;
  for (; words != 0; words &= words - 1) AppendOnce(out, base + static_cast<uint32_t>(std::countr_zero(words)));
}

// The positions of a and b (the words of one verse each) that have a partner in
// the other within lo..hi: a's words with one of b at w + d, b's with one of a at
// w - d.
inline uint64_t NearWords(int64_t lo, int64_t hi, uint64_t a, uint64_t b) {
  return (a & WithPartnerIn(b, lo, hi)) | (b & WithPartnerIn(a, -hi, -lo));
}

// Near by verses: the readers skip to the verses both lists have, and only there
// are partners looked for. The result is the definition's: every position of a
// with a partner in b and every position of b that is a partner, ascending, once.
template <typename ReaderA, typename ReaderB>
void NearInCommonVerses(int64_t lo, int64_t hi, ReaderA& ar, ReaderB& br, Hits& out,
                        const std::vector<uint64_t>* common = nullptr) {
  if (lo > hi) return;  // an empty range has no pairs
  const bool wholeVerse = lo <= -kWholeVerse && hi >= kWholeVerse;
  std::vector<uint32_t> av, bv;
  std::vector<uint8_t> aMarked, bMarked;
  while (ar.Valid() && br.Valid()) {
    if (common != nullptr) {
      // Straight to the next verse both sides have.
      const uint32_t verse = NextVerseIn(*common, std::max(ar.Verse(), br.Verse()));
      if (verse == kNoVerse) break;
      ar.SkipToVerse(verse);
      br.SkipToVerse(verse);
      if (!ar.Valid() || !br.Valid()) break;
    }
    if (ar.Verse() < br.Verse()) {
      ar.SkipToVerse(br.Verse());
      continue;
    }
    if (br.Verse() < ar.Verse()) {
      br.SkipToVerse(ar.Verse());
      continue;
    }
    if (wholeVerse) {
      // Every position of the verse in either list is in the result.
      const uint32_t verse = ar.Verse();
      while (ar.Valid() && ar.Verse() == verse && br.Valid() && br.Verse() == verse) {
        if (ar.Position() <= br.Position()) {
          AppendOnce(out, ar.Position());
          ar.Advance();
        } else {
          AppendOnce(out, br.Position());
          br.Advance();
        }
      }
      for (; ar.Valid() && ar.Verse() == verse; ar.Advance()) AppendOnce(out, ar.Position());
      for (; br.Valid() && br.Verse() == verse; br.Advance()) AppendOnce(out, br.Position());
      continue;
    }
    if constexpr (ReadsSoundLists<ReaderA>::value && ReadsSoundLists<ReaderB>::value) {
      const uint32_t verse = ar.Verse();
      const uint64_t a = TakeVerseWords(ar), b = TakeVerseWords(br);
      AppendWords(verse, NearWords(lo, hi, a, b), out);
      continue;
    }
    TakeVerse(ar, av);
    TakeVerse(br, bv);
    MarkPartners(lo, hi, av, bv, aMarked, bMarked);
    AppendMarked(av, aMarked, bv, bMarked, out);
  }
}

// Not near by verses: the positions of a in a verse where b has none are all
// kept; only in the verses both lists have are partners looked for.
template <typename ReaderA, typename ReaderB>
void NotNearInCommonVerses(int64_t lo, int64_t hi, ReaderA& ar, ReaderB& br, Hits& out) {
  const bool noPairs = lo > hi;  // an empty range has no partners
  const bool wholeVerse = lo <= -kWholeVerse && hi >= kWholeVerse;
  std::vector<uint32_t> av, bv;
  std::vector<uint8_t> aMarked, bMarked;
  while (ar.Valid()) {
    const uint32_t verse = ar.Verse();
    if (br.Valid() && br.Verse() < verse) br.SkipToVerse(verse);
    if (noPairs || !br.Valid() || br.Verse() != verse) {
      for (; ar.Valid() && ar.Verse() == verse; ar.Advance()) AppendOnce(out, ar.Position());
      continue;
    }
    if (wholeVerse) {  // every position of the verse has a partner
      while (ar.Valid() && ar.Verse() == verse) ar.Advance();
      continue;
    }
    if constexpr (ReadsSoundLists<ReaderA>::value && ReadsSoundLists<ReaderB>::value) {
      const uint64_t a = TakeVerseWords(ar), b = TakeVerseWords(br);
      AppendWords(verse, a & ~WithPartnerIn(b, lo, hi), out);
      continue;
    }
    TakeVerse(ar, av);
    TakeVerse(br, bv);
    MarkPartners(lo, hi, av, bv, aMarked, bMarked);
    for (size_t i = 0; i < av.size(); ++i) {
      if (!aMarked[i]) AppendOnce(out, av[i]);
    }
  }
}

// --- the merges over decoded lists --------------------------------------------------
//
// The lists of a merge are decoded once into arrays, and the merge works on those:
// a verse is found in the longer list by galloping (a doubling search from where
// it stood, then halving) rather than by reading every position before it, so a
// rare word beside a frequent one costs about its own positions. A list that is
// not strictly ascending words (1..63) with no number cut short is left to the
// readers above, which settle what such a list gives.

// Positions decoded for a merge: the room is written before it is read, so it
// is not cleared first.
using PositionArray = UninitialisedVector<uint32_t>;

// One step of a list as a sound list makes it: the next packed difference at p
// added to position; false for a number cut short. Into faults goes a step that
// does not ascend or lands on word 0.
inline bool SoundStep(const uint8_t*& p, const uint8_t* end, uint32_t& position, uint32_t& faults) {
  // One byte is the form of every difference within a verse, two of nearly
  // every other; the first position of a list and long gaps take more.
  uint32_t diff;
  const int size = ReadPackedNumber(p, static_cast<size_t>(end - p), &diff);
  if (size == 0) return false;
  p += size;
  const uint32_t before = position;
  position += diff;
  faults |= static_cast<uint32_t>(position <= before) | static_cast<uint32_t>((position & 63u) == 0);
  return true;
}

// The positions of list into out; true when every step was one a sound list makes,
// so that out is exactly what PositionReader gives and its Sound() would hold.
bool DecodeSound(const Hits& list, PositionArray& out) {
  out.resize(list.Length());  // at least one byte a position
  uint32_t* o = out.data();
  const uint8_t* p = list.Data();
  const uint8_t* const end = p + list.Length();
  uint32_t position = 0;
  uint32_t faults = 0;
  while (p < end) {
    if (!SoundStep(p, end, position, faults)) return false;
    *o++ = position;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return faults == 0;
}

// The first index from i on whose position is at least p (a is ascending).
inline size_t Gallop(const PositionArray& a, size_t i, uint32_t p) {
  const size_t n = a.size();
  if (i >= n || a[i] >= p) return i;
  size_t step = 1, lo = i;  // a[lo] < p
  while (lo + step < n && a[lo + step] < p) {
    lo += step;
    step <<= 1;
  }
  const size_t hi = std::min(lo + step, n);
  return static_cast<size_t>(std::lower_bound(a.begin() + static_cast<std::ptrdiff_t>(lo) + 1,
                                              a.begin() + static_cast<std::ptrdiff_t>(hi), p) -
                             a.begin());
}

// The end of the verse that starts at a[i].
inline size_t VerseEnd(const PositionArray& a, size_t i) {
  const uint32_t verse = VerseOf(a[i]);
  size_t e = i + 1;
  while (e < a.size() && VerseOf(a[e]) == verse) ++e;
  return e;
}

void NearOfArrays(int64_t lo, int64_t hi, const PositionArray& a, const PositionArray& b, Hits& out) {
  if (lo > hi) return;
  const bool wholeVerse = lo <= -kWholeVerse && hi >= kWholeVerse;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const uint32_t va = VerseOf(a[i]), vb = VerseOf(b[j]);
    if (va < vb) {
      i = Gallop(a, i, vb << 6);
      continue;
    }
    if (vb < va) {
      j = Gallop(b, j, va << 6);
      continue;
    }
    const size_t ae = VerseEnd(a, i), be = VerseEnd(b, j);
    if (wholeVerse) {
      while (i < ae && j < be) {
        if (a[i] <= b[j]) {
          AppendOnce(out, a[i++]);
        } else {
          AppendOnce(out, b[j++]);
        }
      }
      for (; i < ae; ++i) AppendOnce(out, a[i]);
      for (; j < be; ++j) AppendOnce(out, b[j]);
      continue;
    }
    AppendWords(va, NearWords(lo, hi, WordsOf(a.data() + i, ae - i), WordsOf(b.data() + j, be - j)), out);
    i = ae;
    j = be;
  }
}

void NotNearOfArrays(int64_t lo, int64_t hi, const PositionArray& a, const PositionArray& b,
                     Hits& out) {
  const bool noPairs = lo > hi;
  const bool wholeVerse = lo <= -kWholeVerse && hi >= kWholeVerse;
  size_t i = 0, j = 0;
  while (i < a.size()) {
    const uint32_t verse = VerseOf(a[i]);
    const size_t ae = VerseEnd(a, i);
    j = Gallop(b, j, verse << 6);
    if (noPairs || j == b.size() || VerseOf(b[j]) != verse) {
      for (; i < ae; ++i) AppendOnce(out, a[i]);
      continue;
    }
    if (wholeVerse) {
      i = ae;
      continue;
    }
    const size_t be = VerseEnd(b, j);
    AppendWords(verse, WordsOf(a.data() + i, ae - i) & ~WithPartnerIn(WordsOf(b.data() + j, be - j), lo, hi), out);
    i = ae;
    j = be;
  }
}

// The decoded lists of one merge, kept so that their room serves the next merge.
struct Scratch {
  PositionArray a, b, t;
  std::vector<PositionArray> many;
};
Scratch& ScratchLists() {
  thread_local Scratch scratch;
  return scratch;
}

// The union of lists decoded into out; false when one is not sound (see DecodeSound).
bool DecodeUnion(const std::vector<const Hits*>& lists, PositionArray& out, PositionArray& t,
                 std::vector<PositionArray>& parts) {
  if (lists.size() == 1) return DecodeSound(*lists[0], out);
  if (parts.size() < lists.size()) parts.resize(lists.size());
  for (size_t k = 0; k < lists.size(); ++k) {
    if (!DecodeSound(*lists[k], parts[k])) return false;
  }
  // Pairs are merged until one is left, so that each position is copied about
  // log k times rather than compared with every list at each step.
  size_t n = lists.size();
  while (n > 1) {
    size_t w = 0;
    for (size_t k = 0; k + 1 < n; k += 2) {
      t.clear();
      t.reserve(parts[k].size() + parts[k + 1].size());
      std::set_union(parts[k].begin(), parts[k].end(), parts[k + 1].begin(), parts[k + 1].end(),
                     std::back_inserter(t));
      std::swap(parts[w++], t);
    }
    if (n % 2 == 1) std::swap(parts[w++], parts[n - 1]);
    n = w;
  }
  std::swap(out, parts[0]);
  return true;
}

void AppendAll(const PositionArray& a, Hits& out) {
  for (uint32_t p : a) AppendOnce(out, p);
}

// Makes room for n bytes of output at once rather than growing step by step; when
// that is refused the appends grow the list as far as they can.
void Reserve(Hits& out, uint64_t n) {
  if (n < UINT32_MAX) out.Ensure(static_cast<uint32_t>(n));
}

// sound: the operands were sound lists (see PositionReader::Sound).
ListResult Finish(Hits&& merged, bool sound) {
  ListResult r;
  r.error = !sound ? kQueryReadError : merged.Failed() ? kQueryNoMemory : 0;
  r.list = std::make_unique<Hits>(std::move(merged));
  return r;
}

// The list a merge writes into: room for what it can hold at most (the bytes of
// its operands, see MergeUnion) up to the usual first block, growing in the usual
// steps; most results are far shorter than a block, which would be cleared for
// nothing at every merge.
Hits ResultList(uint64_t operandBytes) {
  const uint64_t room = std::min<uint64_t>(operandBytes + 8, Hits::kListCapacity);
  return Hits(static_cast<uint32_t>(room), Hits::kListStep);
}

uint64_t BytesOf(const std::unique_ptr<Hits>& list) { return list ? list->Length() : 0; }
uint64_t BytesOf(const std::vector<std::unique_ptr<Hits>>& lists) {
  uint64_t n = 0;
  for (const std::unique_ptr<Hits>& list : lists) n += BytesOf(list);
  return n;
}

const Hits& OrEmpty(const std::unique_ptr<Hits>& list) {
  static const Hits kEmpty(0, 0);
  return list ? *list : kEmpty;
}

}  // namespace

namespace {
bool MergeUnionByReaders(const Hits& left, const Hits& right, Hits& out) {
  // Every position's difference in the union is at most its difference in its own
  // list, so the union takes at most the bytes of both.
  Reserve(out, uint64_t{out.Length()} + left.Length() + right.Length());
  PositionReader a(left), b(right);
  while (a.Valid() && b.Valid()) {
    const uint32_t x = a.Position(), y = b.Position();
    if (x < y) {
      AppendOnce(out, x);
      a.Advance();
    } else if (y < x) {
      AppendOnce(out, y);
      b.Advance();
    } else {
      AppendOnce(out, x);
      a.Advance();
      b.Advance();
    }
  }
  for (; a.Valid(); a.Advance()) AppendOnce(out, a.Position());
  for (; b.Valid(); b.Advance()) AppendOnce(out, b.Position());
  const bool sound = a.Sound();
  return b.Sound() && sound;
}

bool MergeUnionOfManyByReaders(const std::vector<const Hits*>& lists, Hits& out) {
  if (lists.size() == 2) return MergeUnionByReaders(*lists[0], *lists[1], out);
  uint64_t bytes = out.Length();
  bool sound = true;  // of the readers that ended
  std::vector<PositionReader> readers;
  readers.reserve(lists.size());
  for (const Hits* list : lists) {
    bytes += list->Length();
    readers.emplace_back(*list);
    if (!readers.back().Valid()) {
      sound = readers.back().Sound() && sound;
      readers.pop_back();
    }
  }
  Reserve(out, bytes);  // as for two lists: at most the bytes of all
  while (!readers.empty()) {
    uint32_t lowest = readers[0].Position();
    for (size_t i = 1; i < readers.size(); ++i) lowest = std::min(lowest, readers[i].Position());
    AppendOnce(out, lowest);
    for (size_t i = 0; i < readers.size();) {
      PositionReader& r = readers[i];
      if (r.Position() == lowest) r.Advance();
      if (r.Valid()) {
        ++i;
      } else {
        sound = r.Sound() && sound;
        r = readers.back();
        readers.pop_back();
      }
    }
  }
  return sound;
}

}  // namespace

bool MergeUnion(const Hits& left, const Hits& right, Hits& out) {
  return MergeUnionOfMany({&left, &right}, out);
}

bool MergeUnionOfMany(const std::vector<const Hits*>& lists, Hits& out) {
  Scratch& s = ScratchLists();
  if (DecodeUnion(lists, s.a, s.t, s.many)) {
    uint64_t bytes = out.Length();
    for (const Hits* list : lists) bytes += list->Length();
    Reserve(out, bytes);  // at most the bytes of all
    AppendAll(s.a, out);
    return true;
  }
  if (lists.size() == 2) return MergeUnionByReaders(*lists[0], *lists[1], out);
  return MergeUnionOfManyByReaders(lists, out);
}

bool MergeNear(int32_t lo, int32_t hi, const Hits& left, const Hits& right, Hits& out) {
  Scratch& s = ScratchLists();
  if (DecodeSound(left, s.a) && DecodeSound(right, s.b)) {
    NearOfArrays(lo, hi, s.a, s.b, out);
    return true;
  }
  PositionReader a(left), b(right);
  NearInCommonVerses(lo, hi, a, b, out);
  const bool sound = a.Sound();
  return b.Sound() && sound;
}

bool MergeNotNear(int32_t lo, int32_t hi, const Hits& left, const Hits& right, Hits& out) {
  Reserve(out, uint64_t{out.Length()} + left.Length());  // a part of left
  Scratch& s = ScratchLists();
  if (DecodeSound(left, s.a) && DecodeSound(right, s.b)) {
    NotNearOfArrays(lo, hi, s.a, s.b, out);
    return true;
  }
  PositionReader a(left), b(right);
  NotNearInCommonVerses(lo, hi, a, b, out);
  const bool sound = a.Sound();
  return b.Sound() && sound;
}

bool MergeNearOfUnions(int32_t lo, int32_t hi, const std::vector<const Hits*>& left,
                       const std::vector<const Hits*>& right, Hits& out) {
  if (left.size() == 1 && right.size() == 1) return MergeNear(lo, hi, *left[0], *right[0], out);
  Scratch& s = ScratchLists();
  if (DecodeUnion(left, s.a, s.t, s.many) && DecodeUnion(right, s.b, s.t, s.many)) {
    NearOfArrays(lo, hi, s.a, s.b, out);
    return true;
  }
  UnionReader a(left), b(right);
  NearInCommonVerses(lo, hi, a, b, out);
  const bool sound = a.Sound();
  return b.Sound() && sound;
}

bool MergeNotNearOfUnions(int32_t lo, int32_t hi, const std::vector<const Hits*>& left,
                          const std::vector<const Hits*>& right, Hits& out) {
  if (left.size() == 1 && right.size() == 1) return MergeNotNear(lo, hi, *left[0], *right[0], out);
  uint64_t bytes = out.Length();
  for (const Hits* list : left) bytes += list->Length();
  Reserve(out, bytes);
  Scratch& s = ScratchLists();
  if (DecodeUnion(left, s.a, s.t, s.many) && DecodeUnion(right, s.b, s.t, s.many)) {
    NotNearOfArrays(lo, hi, s.a, s.b, out);
    return true;
  }
  UnionReader a(left), b(right);
  NotNearInCommonVerses(lo, hi, a, b, out);
  const bool sound = a.Sound();
  return b.Sound() && sound;
}

ListResult UnionLists(int32_t, int32_t, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  Hits merged = ResultList(BytesOf(left) + BytesOf(right));
  const bool sound = MergeUnion(OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged), sound);
}

ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  Hits merged = ResultList(BytesOf(left) + BytesOf(right));
  const bool sound = MergeNear(lo, hi, OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged), sound);
}

ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                        std::unique_ptr<Hits> right) {
  Hits merged = ResultList(BytesOf(left));
  const bool sound = MergeNotNear(lo, hi, OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged), sound);
}


namespace {

// The operands of one side, equal lists once (as for a union).
std::vector<const Hits*> Operands(const std::vector<std::unique_ptr<Hits>>& lists) {
  std::vector<const Hits*> operands;
  for (const std::unique_ptr<Hits>& list : lists) {
    const Hits& l = OrEmpty(list);
    const auto same = [&l](const Hits* o) {
      return o->Length() == l.Length() && (l.Length() == 0 || std::memcmp(o->Data(), l.Data(), l.Length()) == 0);
    };
    if (std::none_of(operands.begin(), operands.end(), same)) operands.push_back(&l);
  }
  if (operands.empty()) operands.push_back(&OrEmpty(nullptr));
  return operands;
}

}  // namespace

ListResult UnionOfManyLists(std::vector<std::unique_ptr<Hits>> lists) {
  Hits merged = ResultList(BytesOf(lists));
  const bool sound = MergeUnionOfMany(Operands(lists), merged);
  return Finish(std::move(merged), sound);
}

ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                        std::vector<std::unique_ptr<Hits>> right) {
  Hits merged = ResultList(BytesOf(left) + BytesOf(right));
  const bool sound = MergeNearOfUnions(lo, hi, Operands(left), Operands(right), merged);
  return Finish(std::move(merged), sound);
}

ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                           std::vector<std::unique_ptr<Hits>> right) {
  Hits merged = ResultList(BytesOf(left));
  const bool sound = MergeNotNearOfUnions(lo, hi, Operands(left), Operands(right), merged);
  return Finish(std::move(merged), sound);
}

bool CheckAndIndexList(const Hits& list, ListSkips* skips) {
  skips->offsets.clear();
  skips->before.clear();
  skips->verseBits.clear();
  const uint8_t* const base = list.Data();
  const uint8_t* p = base;
  const uint8_t* const end = p + list.Length();
  uint32_t position = 0;
  uint32_t faults = 0;
  uint32_t lastVerse = kNoVerse;
  uint32_t& verses = skips->verses;
  verses = 0;
  for (uint32_t n = 0; p < end; ++n) {
    if (n % kSkipEvery == 0) {
      skips->offsets.push_back(static_cast<uint32_t>(p - base));
      skips->before.push_back(position);
    }
    if (!SoundStep(p, end, position, faults)) return false;
    verses += VerseOf(position) != lastVerse ? 1 : 0;
    lastVerse = VerseOf(position);
  }
  if (faults != 0) return false;
  // The bits take a word for every 64 verses up to the last: at most a few times
  // the list's own bytes, so that a damaged list whose verses run far past the text
  // does not make megabytes of them.
  const uint64_t bitWords = uint64_t{lastVerse} / 64 + 1;
  if (verses >= kVerseBitsFrom && bitWords * sizeof(uint64_t) <= uint64_t{kVerseBitsPerListByte} * list.Length()) {
    skips->verseBits.assign(static_cast<size_t>(bitWords), 0);
    for (PositionReader r(list); r.Valid(); r.Advance()) {
      skips->verseBits[r.Verse() / 64] |= uint64_t{1} << (r.Verse() % 64);
    }
  }
  return true;
}

namespace {

const std::vector<uint64_t>* CommonVersesOf(const std::vector<const ListSkips*>* const* sides, size_t n,
                                            std::vector<uint64_t>* room) {
  // The sides all of whose lists have bits, and the verses of the side with fewest
  // (as far as known: a union has at most the sum of its lists'). The room is kept
  // from one merge to the next: a search makes several.
  thread_local std::vector<const std::vector<const ListSkips*>*> withBits;
  withBits.clear();
  uint64_t fewest = UINT64_MAX;
  for (size_t k = 0; k < n; ++k) {
    uint64_t verses = 0;
    bool bits = !sides[k]->empty();
    for (const ListSkips* s : *sides[k]) {
      if (s == nullptr) {
        bits = false;
        verses = UINT64_MAX;
        break;
      }
      verses += s->verses;
      bits = bits && !s->verseBits.empty();
    }
    fewest = std::min(fewest, verses);
    if (bits) withBits.push_back(sides[k]);
  }
  if (withBits.size() < 2) return nullptr;
  // Their bits: a list's own, or the union of its lists'.
  thread_local std::vector<const std::vector<uint64_t>*> sets;
  thread_local std::vector<std::vector<uint64_t>> unions;
  sets.clear();
  size_t used = 0;  // of unions
  if (unions.size() < withBits.size()) unions.resize(withBits.size());  // not moved from here on: sets point into it
  for (const std::vector<const ListSkips*>* lists : withBits) {
    if (lists->size() == 1) {
      sets.push_back(&(*lists)[0]->verseBits);
      continue;
    }
    std::vector<uint64_t>& u = unions[used++];
    u.clear();
    for (const ListSkips* s : *lists) {
      if (u.size() < s->verseBits.size()) u.resize(s->verseBits.size(), 0);
      for (size_t w = 0; w < s->verseBits.size(); ++w) u[w] |= s->verseBits[w];
    }
    sets.push_back(&u);
  }
  // The intersection, given up when it would have more than half the verses of the
  // side with fewest.
  const uint64_t most = fewest / 2;
  size_t words = SIZE_MAX;
  for (const std::vector<uint64_t>* set : sets) words = std::min(words, set->size());
  // A look at every eighth word first (their verses lie all through the text, as a
  // word's do): the whole intersection is made only when they promise few enough.
  constexpr size_t kSampleEvery = 8;
  thread_local std::vector<uint64_t> sample;
  sample.clear();
  for (size_t w = 0; w < words; w += kSampleEvery) {
    uint64_t bits = ~uint64_t{0};
    for (const std::vector<uint64_t>* set : sets) bits &= (*set)[w];
    sample.push_back(bits);
  }
  if (CountSetBits(reinterpret_cast<const uint8_t*>(sample.data()), sample.size() * sizeof(uint64_t)) * kSampleEvery >
      most) {
    return nullptr;
  }
  // The sample decides: the intersection itself is not counted.
  room->resize(words);
  uint64_t* const out = room->data();
  const uint64_t* const a = sets[0]->data();
  const uint64_t* const b = sets[1]->data();
  for (size_t w = 0; w < words; ++w) out[w] = a[w] & b[w];
  for (size_t k = 2; k < sets.size(); ++k) {
    const uint64_t* const c = sets[k]->data();
    for (size_t w = 0; w < words; ++w) out[w] &= c[w];
  }
  return room;
}

}  // namespace

const std::vector<uint64_t>* CommonVerses(const std::vector<std::vector<const ListSkips*>>& sides,
                                          std::vector<uint64_t>* room) {
  std::vector<const std::vector<const ListSkips*>*> each;
  each.reserve(sides.size());
  for (const auto& side : sides) each.push_back(&side);
  return CommonVersesOf(each.data(), each.size(), room);
}

const std::vector<uint64_t>* CommonVerses(const std::vector<const ListSkips*>& left,
                                          const std::vector<const ListSkips*>& right, std::vector<uint64_t>* room) {
  const std::vector<const ListSkips*>* const sides[2] = {&left, &right};
  return CommonVersesOf(sides, 2, room);
}

namespace {

// The lists of one side as Operands() keeps them (equal lists once), each with its
// table when skips has one for every list, else none.
std::vector<std::pair<const Hits*, const ListSkips*>> SideOperands(const std::vector<std::unique_ptr<Hits>>& lists,
                                                                   const std::vector<const ListSkips*>& skips) {
  const bool tabled = skips.size() == lists.size() &&
                      std::none_of(skips.begin(), skips.end(), [](const ListSkips* t) { return t == nullptr; });
  std::vector<std::pair<const Hits*, const ListSkips*>> kept;
  for (size_t i = 0; i < lists.size(); ++i) {
    const Hits& l = OrEmpty(lists[i]);
    const auto same = [&l](const auto& o) {
      return o.first->Length() == l.Length() &&
             (l.Length() == 0 || std::memcmp(o.first->Data(), l.Data(), l.Length()) == 0);
    };
    if (std::any_of(kept.begin(), kept.end(), same)) continue;
    kept.emplace_back(&l, tabled ? skips[i] : nullptr);
  }
  if (kept.empty()) kept.emplace_back(&OrEmpty(nullptr), nullptr);
  return kept;
}

// Calls with the reader of one side: its one list's reader, or the union of them;
// skipping readers when the lists have tables. Returns what with returns.
template <typename With>
bool WithReader(const std::vector<std::pair<const Hits*, const ListSkips*>>& side, const With& with) {
  if (side[0].second != nullptr) {
    std::vector<SkipReader> readers;
    for (const auto& [list, skips] : side) readers.emplace_back(*list, *skips);
    if (readers.size() == 1) return with(readers[0]);
    UnionReaderOf<SkipReader> u(std::move(readers));
    return with(u);
  }
  std::vector<PositionReader> readers;
  for (const auto& o : side) readers.emplace_back(*o.first);
  if (readers.size() == 1) return with(readers[0]);
  UnionReaderOf<PositionReader> u(std::move(readers));
  return with(u);
}

}  // namespace

ListResult NearOfUnionsSkipping(int32_t lo, int32_t hi, bool notNear, std::vector<std::unique_ptr<Hits>> left,
                                const std::vector<const ListSkips*>& leftSkips,
                                std::vector<std::unique_ptr<Hits>> right,
                                const std::vector<const ListSkips*>& rightSkips,
                                const std::vector<uint64_t>* common) {
  Hits merged = ResultList(notNear ? BytesOf(left) : BytesOf(left) + BytesOf(right));
  const auto a = SideOperands(left, leftSkips), b = SideOperands(right, rightSkips);
  if (notNear) common = nullptr;  // every verse of the left side is looked at
  const bool sound = WithReader(a, [&](auto& ar) {
    return WithReader(b, [&](auto& br) {
      if (notNear) {
        NotNearInCommonVerses(lo, hi, ar, br, merged);
      } else {
        NearInCommonVerses(lo, hi, ar, br, merged, common);
      }
      const bool soundA = ar.Sound();
      return br.Sound() && soundA;
    });
  });
  return Finish(std::move(merged), sound);
}

namespace {

// The reader of one operand of NearOfAllSkipping: its list's, or the union of its lists.
class OperandReader {
 public:
  explicit OperandReader(const std::vector<std::pair<const Hits*, const ListSkips*>>& side) {
    if (side.size() == 1) {
      one_.emplace(*side[0].first, *side[0].second);
      return;
    }
    std::vector<SkipReader> readers;
    for (const auto& [list, skips] : side) readers.emplace_back(*list, *skips);
    many_.emplace(std::move(readers));
  }
  bool Valid() const { return one_ ? one_->Valid() : many_->Valid(); }
  uint32_t Verse() const { return one_ ? one_->Verse() : many_->Verse(); }
  void SkipToVerse(uint32_t verse) {
    if (one_) {
      one_->SkipToVerse(verse);
    } else {
      many_->SkipToVerse(verse);
    }
  }
  uint64_t TakeWords() { return one_ ? TakeVerseWords(*one_) : TakeVerseWords(*many_); }

 private:
  std::optional<SkipReader> one_;
  std::optional<UnionReaderOf<SkipReader>> many_;
};

}  // namespace

ListResult NearOfAllSkipping(std::vector<std::vector<std::unique_ptr<Hits>>> operands,
                             const std::vector<std::vector<const ListSkips*>>& skips) {
  Hits merged = ResultList([&] {
    uint64_t n = 0;
    for (const auto& lists : operands) n += BytesOf(lists);
    return n;
  }());
  // Readers from the shortest operand on: the first leads, the next is the likeliest
  // to lack its verse.
  std::vector<std::pair<uint64_t, size_t>> order;
  for (size_t k = 0; k < operands.size(); ++k) order.emplace_back(BytesOf(operands[k]), k);
  std::stable_sort(order.begin(), order.end());
  std::vector<OperandReader> readers;
  readers.reserve(operands.size());
  for (const auto& [bytes, k] : order) readers.emplace_back(SideOperands(operands[k], skips[k]));
  const auto allValid = [&] {
    return std::all_of(readers.begin(), readers.end(), [](const OperandReader& r) { return r.Valid(); });
  };
  // The verses the operands with verse bits share, when only those are looked at.
  thread_local std::vector<uint64_t> room;
  const std::vector<uint64_t>* common = CommonVerses(skips, &room);
  while (allValid()) {
    // The first verse from the leader's on that every operand has.
    uint32_t verse = readers[0].Verse();
    if (common != nullptr) {
      verse = NextVerseIn(*common, verse);
      if (verse == kNoVerse) break;
      readers[0].SkipToVerse(verse);
      if (!readers[0].Valid()) break;
      verse = readers[0].Verse();
    }
    bool ended = false;
    for (size_t k = 1; k < readers.size();) {
      readers[k].SkipToVerse(verse);
      if (!readers[k].Valid()) {
        ended = true;
        break;
      }
      if (readers[k].Verse() == verse) {
        ++k;
        continue;
      }
      verse = readers[k].Verse();
      readers[0].SkipToVerse(verse);
      if (!readers[0].Valid()) {
        ended = true;
        break;
      }
      verse = readers[0].Verse();
      k = 1;
    }
    if (ended) break;
    uint64_t words = 0;
    for (OperandReader& r : readers) words |= r.TakeWords();
    AppendWords(verse, words, merged);
  }
  return Finish(std::move(merged), true);  // lists with tables are sound
}

ListResult ReadWordList(std::FILE* wordLists, const WordEntry& entry) {
  ListResult r;
  r.list = std::make_unique<Hits>();
  // A length of 0 would make the read take the whole file: not a list.
  if (entry.listOffset < 0 || entry.listLength <= 0 ||
      !r.list->ReadFrom(wordLists, entry.listOffset, entry.listLength)) {
    r.list->Clear();
    r.error = kQueryReadError;
  }
  return r;
}

ListResult ReadWordList(std::FILE* wordLists, int64_t fileLength, const WordEntry& entry) {
  ListResult r;
  // Room for the list as it is (it grows in the usual steps): most lists are far
  // shorter than a step, which would be cleared for nothing at every read.
  const uint32_t room = entry.listLength > 0 && static_cast<uint32_t>(entry.listLength) < Hits::kListCapacity
                            ? static_cast<uint32_t>(entry.listLength) + 1
                            : Hits::kListCapacity;
  r.list = std::make_unique<Hits>(room, Hits::kListStep);
  if (!r.list->ReadRange(wordLists, fileLength, entry.listOffset, entry.listLength)) {
    r.list->Clear();
    r.error = kQueryReadError;
  }
  return r;
}

void ToVerseSet(const Hits& list, BitVector& set) {
  set.Clear();
  AddToVerseSet(list, set);
}

void AddToVerseSet(const Hits& list, BitVector& set) {
  const auto bits = static_cast<uint32_t>(set.BitCount());
  uint32_t previous = UINT32_MAX;  // words of one verse come together: set it once
  // The positions PositionReader gives (a number cut short ends the list), read
  // without its checks: the set takes every verse it meets.
  const uint8_t* p = list.Data();
  const uint8_t* const end = p + list.Length();
  uint32_t position = 0;
  while (p != end) {
    uint32_t diff = 0;
    const int used = ReadPackedNumber(p, static_cast<size_t>(end - p), &diff);  // one byte first, inline
    if (used == 0) break;
    p += used;
    position += diff;
    const uint32_t v = position >> 6;
    if (v == previous) continue;
    previous = v;
    if (v < bits) set.Set(static_cast<int32_t>(v));  // Set keeps the count
  }
}

}  // namespace zelmar
