#include "engine/search/list_merge.h"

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

void Near(int64_t lo, int64_t hi, const Hits& a, const Hits& b, Hits& out) {
  // An empty range has no pairs (and would swap back and forth below for ever).
  if (lo > hi) return;
  HitsCursor ac(a), bc(b);
  if (!ac.Valid() || !bc.Valid()) return;
  // A range wholly before x is the same pairs seen from the other list.
  if (hi < 0) return Near(-hi, -lo, b, a, out);

  uint32_t x = ac.Position(), y = bc.Position();
  // Partners taken from b but not yet written (queue[head..]): at most two
  // verses' worth.
  std::vector<uint32_t> queue;
  size_t head = 0;
  bool haveQ = false;
  uint32_t q = 0;  // the newest position queued

  auto below = [&] { return VerseOf(y) < VerseOf(x) || Distance(x, y) < lo; };
  auto above = [&] { return VerseOf(y) > VerseOf(x) || Distance(x, y) > hi; };

  for (;;) {
    // A partner queued for an earlier x lies in x's range still: q - x <= hi
    // held for that smaller x.
    const bool matchedByQ = haveQ && VerseOf(q) == VerseOf(x) && Distance(x, q) >= lo;
    if (!matchedByQ) {
      for (;;) {
        while (below() && bc.HasNext()) {
          bc.Next();
          y = bc.Position();
        }
        while (above() && ac.HasNext()) {
          ac.Next();
          x = ac.Position();
        }
        const bool isBelow = below();
        if (!isBelow && !above()) break;  // y is a partner of x
        if (bc.HasNext() && (ac.HasNext() || isBelow)) continue;
        goto drain;
      }
    }
    // Queue every partner of x from y on.
    while (VerseOf(y) <= VerseOf(x) && Distance(x, y) <= hi) {
      if (!haveQ || y != q) {
        queue.push_back(y);
        q = y;
        haveQ = true;
      }
      if (!bc.HasNext()) break;
      bc.Next();
      y = bc.Position();
    }
    while (head < queue.size() && queue[head] < x) AppendOnce(out, queue[head++]);
    if (head == queue.size()) {
      queue.clear();
      head = 0;
    }
    AppendOnce(out, x);
    if (!ac.HasNext()) break;
    ac.Next();
    x = ac.Position();
  }
drain:
  for (; head < queue.size(); ++head) AppendOnce(out, queue[head]);
}

// Makes room for n bytes of output at once rather than growing step by step; when
// that is refused the appends grow the list as far as they can.
void Reserve(Hits& out, uint64_t n) {
  if (n < UINT32_MAX) out.Ensure(static_cast<uint32_t>(n));
}

ListResult Finish(Hits&& merged) {
  ListResult r;
  r.error = merged.Failed() ? kListErrorNoMemory : 0;
  r.list = std::make_unique<Hits>(std::move(merged));
  return r;
}

const Hits& OrEmpty(const std::unique_ptr<Hits>& list) {
  static const Hits kEmpty(0, 0);
  return list ? *list : kEmpty;
}

}  // namespace

void MergeUnion(const Hits& left, const Hits& right, Hits& out) {
  // Every position's difference in the union is at most its difference in its own
  // list, so the union takes at most the bytes of both.
  Reserve(out, uint64_t{out.Length()} + left.Length() + right.Length());
  HitsCursor a(left), b(right);
  while (a.Valid() && b.Valid()) {
    const uint32_t x = a.Position(), y = b.Position();
    if (x < y) {
      AppendOnce(out, x);
      a.Next();
    } else if (y < x) {
      AppendOnce(out, y);
      b.Next();
    } else {
      AppendOnce(out, x);
      a.Next();
      b.Next();
    }
  }
  for (; a.Valid(); a.Next()) AppendOnce(out, a.Position());
  for (; b.Valid(); b.Next()) AppendOnce(out, b.Position());
}

void MergeNear(int32_t lo, int32_t hi, const Hits& left, const Hits& right, Hits& out) {
  Near(lo, hi, left, right, out);
}

void MergeNotNear(int32_t lo32, int32_t hi32, const Hits& left, const Hits& right, Hits& out) {
  const int64_t lo = lo32, hi = hi32;
  Reserve(out, uint64_t{out.Length()} + left.Length());  // a part of left
  HitsCursor b(right);
  bool haveY = false, haveQ = false;
  uint32_t y = 0, q = 0;  // the current position of right; its last partner found
  for (HitsCursor a(left); a.Valid(); a.Next()) {
    const uint32_t x = a.Position();
    bool partner = haveQ && VerseOf(q) == VerseOf(x) && Distance(x, q) >= lo;
    if (!partner) {
      while (haveY ? (VerseOf(y) < VerseOf(x) || Distance(x, y) < lo) && b.HasNext()
                   : b.Valid()) {
        if (haveY) b.Next();
        y = b.Position();
        haveY = true;
      }
      if (haveY && VerseOf(y) >= VerseOf(x) && Distance(x, y) >= lo) {
        while (VerseOf(y) <= VerseOf(x) && Distance(x, y) <= hi) {
          partner = true;
          q = y;
          haveQ = true;
          if (!b.HasNext()) break;
          b.Next();
          y = b.Position();
        }
      }
    }
    if (!partner) AppendOnce(out, x);
  }
}

ListResult UnionLists(int32_t, int32_t, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  Hits merged;
  MergeUnion(OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged));
}

ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  Hits merged;
  MergeNear(lo, hi, OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged));
}

ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                        std::unique_ptr<Hits> right) {
  Hits merged;
  MergeNotNear(lo, hi, OrEmpty(left), OrEmpty(right), merged);
  return Finish(std::move(merged));
}

ListResult ReadWordList(std::FILE* wordLists, const WordEntry& entry) {
  ListResult r;
  r.list = std::make_unique<Hits>();
  // A length of 0 would make the read take the whole file: not a list.
  if (entry.listOffset < 0 || entry.listLength <= 0 ||
      !r.list->ReadFrom(wordLists, entry.listOffset, entry.listLength)) {
    r.list->Clear();
    r.error = kListErrorRead;
  }
  return r;
}

void ToVerseSet(const Hits& list, BitVector& set) {
  set.Clear();
  const auto bits = static_cast<uint32_t>(set.BitCount());
  uint32_t previous = UINT32_MAX;  // words of one verse come together: set it once
  for (HitsCursor c(list); c.Valid(); c.Next()) {
    const uint32_t v = VerseOf(c.Position());
    if (v == previous) continue;
    previous = v;
    if (v < bits) set.Set(static_cast<int32_t>(v));  // Set keeps the count
  }
}

}  // namespace zelmar
