#include "engine/search/list_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search/list_skips.h"
#include "engine/search/occurrence_file.h"

namespace zelmar {
namespace {

using Positions = std::vector<uint32_t>;

constexpr uint32_t At(uint32_t verse, uint32_t word) { return verse * 64 + word; }

std::unique_ptr<Hits> List(const Positions& positions) {
  auto list = std::make_unique<Hits>();
  for (uint32_t p : positions) EXPECT_TRUE(Append(*list, p)) << p;
  return list;
}

Positions Read(const Hits& list) {
  Positions out;
  for (HitsCursor c(list); c.Valid(); c.Next()) out.push_back(c.Position());
  return out;
}

// The definitions, pair by pair.
bool IsPartner(uint32_t x, uint32_t y, int lo, int hi) {
  const int64_t d = static_cast<int64_t>(y) - x;
  return (x >> 6) == (y >> 6) && lo <= d && d <= hi;
}

Positions BruteNear(int lo, int hi, const Positions& a, const Positions& b) {
  std::set<uint32_t> out;
  for (uint32_t x : a) {
    for (uint32_t y : b) {
      if (IsPartner(x, y, lo, hi)) {
        out.insert(x);
        out.insert(y);
      }
    }
  }
  return Positions(out.begin(), out.end());
}

Positions BruteNotNear(int lo, int hi, const Positions& a, const Positions& b) {
  Positions out;
  for (uint32_t x : a) {
    if (std::none_of(b.begin(), b.end(), [&](uint32_t y) { return IsPartner(x, y, lo, hi); })) {
      out.push_back(x);
    }
  }
  return out;
}

Positions BruteUnion(const Positions& a, const Positions& b) {
  std::set<uint32_t> out(a.begin(), a.end());
  out.insert(b.begin(), b.end());
  return Positions(out.begin(), out.end());
}

Positions Near(int lo, int hi, const Positions& a, const Positions& b) {
  ListResult r = NearLists(lo, hi, List(a), List(b));
  EXPECT_EQ(r.error, 0);
  return Read(*r.list);
}

Positions NotNear(int lo, int hi, const Positions& a, const Positions& b) {
  ListResult r = NotNearLists(lo, hi, List(a), List(b));
  EXPECT_EQ(r.error, 0);
  return Read(*r.list);
}

Positions Union(const Positions& a, const Positions& b) {
  ListResult r = UnionLists(-128, 128, List(a), List(b));
  EXPECT_EQ(r.error, 0);
  return Read(*r.list);
}

TEST(ListMerge, WorkedExamples) {
  struct Case {
    const char* what;
    int lo, hi;
    Positions a, b, near, notNear;
  };
  const Case cases[] = {
      {"default range pairs every word of the same verse", -128, 128,
       {At(5, 1), At(9, 2)}, {At(5, 4)}, {At(5, 1), At(5, 4)}, {At(9, 2)}},
      {"2 apart in one verse", 2, 2, {At(7, 1)}, {At(7, 3)}, {At(7, 1), At(7, 3)}, {}},
      {"word 63 and the next verse's word 1 are never partners", -128, 128,
       {At(7, 63)}, {At(8, 1)}, {}, {At(7, 63)}},
      {"+1: only a word directly after", 1, 1, {At(3, 4), At(3, 10)}, {At(3, 5), At(3, 9)},
       {At(3, 4), At(3, 5)}, {At(3, 10)}},
      {"-1: only a word directly before", -1, -1, {At(3, 4), At(3, 10)}, {At(3, 5), At(3, 9)},
       {At(3, 9), At(3, 10)}, {At(3, 4)}},
      {"two partners of one word and one partner of two words appear once", -3, 3,
       {At(2, 5), At(2, 9)}, {At(2, 3), At(2, 7), At(2, 12)},
       {At(2, 3), At(2, 5), At(2, 7), At(2, 9), At(2, 12)}, {}},
      {"empty right operand", -128, 128, {At(1, 1), At(4, 2)}, {}, {}, {At(1, 1), At(4, 2)}},
      {"empty left operand", -128, 128, {}, {At(1, 1)}, {}, {}},
      {"an empty range has no partners", 3, 2, {At(1, 1)}, {At(1, 3), At(1, 4)}, {},
       {At(1, 1)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Near(c.lo, c.hi, c.a, c.b), c.near) << c.what;
    EXPECT_EQ(NotNear(c.lo, c.hi, c.a, c.b), c.notNear) << c.what;
  }
  const Positions list = {At(0, 1), At(0, 63), At(1, 1), At(600, 7)};
  EXPECT_EQ(Union(list, list), list);
  EXPECT_EQ(Union(list, {}), list);
  EXPECT_EQ(Union({}, list), list);
}

// Random lists over a few verses, with words 1 and 63 (the ends of a verse)
// drawn often, against the definitions above.
Positions RandomList(std::mt19937& rng, uint32_t firstVerse, uint32_t verses, int maxSize) {
  std::uniform_int_distribution<int> size(0, maxSize);
  std::uniform_int_distribution<uint32_t> verse(firstVerse, firstVerse + verses - 1);
  std::uniform_int_distribution<int> kind(0, 11);
  std::uniform_int_distribution<uint32_t> word(1, 63);
  std::set<uint32_t> out;
  for (int n = size(rng); n > 0; --n) {
    // Word 0 never comes from the text, but it makes the widest distance in a
    // verse (63) possible.
    const int k = kind(rng);
    out.insert(At(verse(rng), k < 2 ? 1 : k < 4 ? 63 : k == 4 ? 0 : word(rng)));
  }
  return Positions(out.begin(), out.end());
}

TEST(ListMerge, AgreesWithTheDefinitionsOnRandomListsAndRanges) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> bound(-70, 70);
  std::uniform_int_distribution<int> shape(0, 5);
  // Verse numbers near 0, near the real text's end and beyond 16 bits.
  const uint32_t bases[] = {0, 36990, 65534, 70000};
  for (int round = 0; round < 6000; ++round) {
    const uint32_t base = bases[round % 4];
    const uint32_t verses = 1 + round % 4;
    const Positions a = RandomList(rng, base, verses, 24);
    const Positions b = RandomList(rng, base, verses, 24);
    int lo = bound(rng), hi = bound(rng);
    switch (shape(rng)) {
      case 0:  // the default range, or one about the widest distance in a verse
        if (round % 2 == 0) {
          lo = -128, hi = 128;
        } else {
          lo = -62 - round % 3, hi = 62 + round / 2 % 3;
        }
        break;
      case 1: if (lo > hi) std::swap(lo, hi); break;      // any ordered range
      case 2: lo = std::abs(lo), hi = lo + std::abs(hi) % 5; break;  // after only
      case 3: hi = -std::abs(hi), lo = hi - std::abs(lo) % 5; break;  // before only
      case 4: if (lo <= hi) std::swap(lo, hi), ++lo; break;  // empty: lo > hi
      default: break;                                        // as drawn
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << " range " << lo << ".." << hi);
    ASSERT_EQ(Near(lo, hi, a, b), BruteNear(lo, hi, a, b));
    ASSERT_EQ(NotNear(lo, hi, a, b), BruteNotNear(lo, hi, a, b));
    ASSERT_EQ(Union(a, b), BruteUnion(a, b));
  }
}

TEST(ListMerge, AUnionOfManyListsIsTheUnionOfAll) {
  std::mt19937 rng(15);
  for (int round = 0; round < 3000; ++round) {
    const int k = round % 7;  // 0 to 6 lists
    std::vector<std::unique_ptr<Hits>> lists;
    std::set<uint32_t> expected;
    Positions previous;
    for (int i = 0; i < k; ++i) {
      if (i == 3 && round % 11 == 0) {  // a missing operand is an empty list
        lists.push_back(nullptr);
        continue;
      }
      // Now and then a list repeats the one before it, as a word's entries do.
      const Positions p = i > 0 && round % 5 == 0 ? previous : RandomList(rng, round % 3 == 0 ? 65534 : 0, 6, 30);
      expected.insert(p.begin(), p.end());
      lists.push_back(List(p));
      previous = p;
    }
    ListResult r = UnionOfManyLists(std::move(lists));
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(Read(*r.list), Positions(expected.begin(), expected.end())) << "round " << round;
  }
}

TEST(ListMerge, NearAndNotNearOfUnionsAreThoseOfTheUnionsWrittenOut) {
  std::mt19937 rng(1263);
  std::uniform_int_distribution<int> bound(-70, 70);
  for (int round = 0; round < 3000; ++round) {
    // One to three lists a side, over few verses so that they meet often.
    auto side = [&](std::set<uint32_t>* all) {
      std::vector<std::unique_ptr<Hits>> lists;
      for (int i = 0, n = 1 + round % 3; i < n; ++i) {
        const Positions p = RandomList(rng, round % 2 == 0 ? 0 : 65534, 3, 12);
        all->insert(p.begin(), p.end());
        lists.push_back(List(p));
      }
      return lists;
    };
    std::set<uint32_t> a, b;
    std::vector<std::unique_ptr<Hits>> left = side(&a), right = side(&b);
    std::vector<std::unique_ptr<Hits>> left2, right2;
    for (const auto& l : left) left2.push_back(std::make_unique<Hits>(*l));
    for (const auto& r : right) right2.push_back(std::make_unique<Hits>(*r));
    int lo = bound(rng), hi = bound(rng);
    if (round % 3 == 0) lo = -128, hi = 128;
    if (round % 3 == 1 && lo > hi) std::swap(lo, hi);
    const Positions ua(a.begin(), a.end()), ub(b.begin(), b.end());
    SCOPED_TRACE(::testing::Message() << "round " << round << " range " << lo << ".." << hi);
    ListResult near = NearOfUnions(lo, hi, std::move(left), std::move(right));
    ASSERT_EQ(near.error, 0);
    ASSERT_EQ(Read(*near.list), BruteNear(lo, hi, ua, ub));
    ListResult notNear = NotNearOfUnions(lo, hi, std::move(left2), std::move(right2));
    ASSERT_EQ(notNear.error, 0);
    ASSERT_EQ(Read(*notNear.list), BruteNotNear(lo, hi, ua, ub));
  }
}

// Lists as word.d3 holds them (words 1..63 only), with their skip tables: a long
// side over many verses beside a short one, so that the readers jump far and land
// inside and between samples.
TEST(ListMerge, SkippingMergesGiveWhatTheMergesGive) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> bound(-70, 70);
  const auto sound = [](Positions p) {
    p.erase(std::remove_if(p.begin(), p.end(), [](uint32_t x) { return (x & 63u) == 0; }), p.end());
    return p;
  };
  for (int round = 0; round < 1500; ++round) {
    const uint32_t base = round % 2 == 0 ? 0 : 65534;
    std::vector<Positions> longSide, shortSide;
    for (int i = 0, n = 1 + round % 3; i < n; ++i) longSide.push_back(sound(RandomList(rng, base, 400, 900)));
    for (int i = 0, n = 1 + round / 3 % 2; i < n; ++i) shortSide.push_back(sound(RandomList(rng, base, 400, 12)));
    int lo = bound(rng), hi = bound(rng);
    if (round % 4 == 0) lo = -128, hi = 128;
    if (round % 4 == 1 && lo > hi) std::swap(lo, hi);
    const bool notNear = round % 5 == 0;
    const bool shortLeft = notNear || round % 2 == 0;
    const std::vector<Positions>& left = shortLeft ? shortSide : longSide;
    const std::vector<Positions>& right = shortLeft ? longSide : shortSide;
    std::vector<ListSkips> skips(left.size() + right.size());
    const auto lists = [&](const std::vector<Positions>& side, size_t first, std::vector<const ListSkips*>* tables) {
      std::vector<std::unique_ptr<Hits>> out;
      for (size_t i = 0; i < side.size(); ++i) {
        out.push_back(List(side[i]));
        EXPECT_TRUE(CheckAndIndexList(*out.back(), &skips[first + i]));
        tables->push_back(&skips[first + i]);
      }
      return out;
    };
    std::vector<const ListSkips*> leftSkips, rightSkips;
    std::vector<std::unique_ptr<Hits>> l1 = lists(left, 0, &leftSkips), r1 = lists(right, left.size(), &rightSkips);
    std::vector<std::unique_ptr<Hits>> l2, r2;
    for (const auto& l : l1) l2.push_back(std::make_unique<Hits>(*l));
    for (const auto& r : r1) r2.push_back(std::make_unique<Hits>(*r));
    // Now and then the shorter side comes without tables (a list a merge wrote).
    if (round % 3 == 0) (shortLeft ? leftSkips : rightSkips).clear();
    SCOPED_TRACE(::testing::Message() << "round " << round << " range " << lo << ".." << hi);
    ListResult skipped = NearOfUnionsSkipping(lo, hi, notNear, std::move(l1), leftSkips, std::move(r1), rightSkips);
    ListResult merged = notNear ? NotNearOfUnions(lo, hi, std::move(l2), std::move(r2))
                                : NearOfUnions(lo, hi, std::move(l2), std::move(r2));
    ASSERT_EQ(skipped.error, 0);
    ASSERT_EQ(Read(*skipped.list), Read(*merged.list));
  }
}

// Sound lists (words 1..63 only) take the merges that treat a verse as a set of
// words; checked against the definitions over every kind of range, with and
// without skip tables, and dense verses where the distances reach their ends.
TEST(ListMerge, SoundListsAgreeWithTheDefinitions) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> bound(-70, 70);
  const int edges[] = {-128, -63, -62, -61, -1, 0, 1, 61, 62, 63, 128};
  const auto sound = [](Positions p) {
    p.erase(std::remove_if(p.begin(), p.end(), [](uint32_t x) { return (x & 63u) == 0; }), p.end());
    return p;
  };
  for (int round = 0; round < 3000; ++round) {
    const uint32_t verses = round % 3 == 0 ? 3 : 60;  // few verses: dense ones
    const Positions a = sound(RandomList(rng, 0, verses, round % 2 == 0 ? 40 : 200));
    const Positions b = sound(RandomList(rng, 0, verses, round % 5 == 0 ? 400 : 30));
    int lo = round % 4 == 0 ? edges[round / 4 % 11] : bound(rng);
    int hi = round % 4 == 0 ? edges[round / 44 % 11] : bound(rng);
    if (round % 4 == 1 && lo > hi) std::swap(lo, hi);
    SCOPED_TRACE(::testing::Message() << "round " << round << " range " << lo << ".." << hi);
    ASSERT_EQ(Near(lo, hi, a, b), BruteNear(lo, hi, a, b));
    ASSERT_EQ(NotNear(lo, hi, a, b), BruteNotNear(lo, hi, a, b));
    ListSkips sa, sb;
    std::vector<std::unique_ptr<Hits>> l, r;
    l.push_back(List(a));
    r.push_back(List(b));
    ASSERT_TRUE(CheckAndIndexList(*l[0], &sa));
    ASSERT_TRUE(CheckAndIndexList(*r[0], &sb));
    const bool notNear = round % 2 == 1;
    ListResult skipped = NearOfUnionsSkipping(lo, hi, notNear, std::move(l), {&sa}, std::move(r), {&sb});
    ASSERT_EQ(skipped.error, 0);
    ASSERT_EQ(Read(*skipped.list), notNear ? BruteNotNear(lo, hi, a, b) : BruteNear(lo, hi, a, b));
  }
}

// A chain of whole-verse '&' at once: every position of every operand in the verses
// all operands have, whatever the operands' lengths and unions.
TEST(ListMerge, NearOfAllIsTheChainOfNears) {
  std::mt19937 rng(99);
  const auto sound = [](Positions p) {
    p.erase(std::remove_if(p.begin(), p.end(), [](uint32_t x) { return (x & 63u) == 0; }), p.end());
    return p;
  };
  for (int round = 0; round < 1500; ++round) {
    const size_t n = 3 + round % 3;
    std::vector<std::vector<Positions>> operands(n);
    std::vector<Positions> unions(n);
    for (size_t k = 0; k < n; ++k) {
      const int lists = round % 4 == 0 && k == 1 ? 3 : 1 + (round + static_cast<int>(k)) % 7 / 6;
      for (int i = 0; i < lists; ++i) {
        operands[k].push_back(sound(RandomList(rng, 0, 80, (round + static_cast<int>(k)) % 3 == 0 ? 300 : 40)));
        if (round % 11 == 0 && i == 1) operands[k].back() = operands[k][0];  // the same list twice
        unions[k] = BruteUnion(unions[k], operands[k].back());
      }
    }
    Positions expected = unions[n - 1];
    for (size_t k = n - 1; k-- > 0;) expected = BruteNear(-128, 128, unions[k], expected);
    std::vector<ListSkips> tables(32);
    size_t used = 0;
    std::vector<std::vector<std::unique_ptr<Hits>>> lists(n);
    std::vector<std::vector<const ListSkips*>> skips(n);
    for (size_t k = 0; k < n; ++k) {
      for (const Positions& p : operands[k]) {
        lists[k].push_back(List(p));
        ASSERT_TRUE(CheckAndIndexList(*lists[k].back(), &tables[used]));
        skips[k].push_back(&tables[used++]);
      }
    }
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ListResult r = NearOfAllSkipping(std::move(lists), skips);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(Read(*r.list), expected);
  }
}

// Words at 1..3 places in each of the given verses.
Positions InVerses(std::mt19937& rng, const std::set<uint32_t>& verses) {
  Positions p;
  for (uint32_t v : verses) {
    std::set<uint32_t> words;
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) words.insert(1 + rng() % 63);
    for (uint32_t w : words) p.push_back(At(v, w));
  }
  return p;
}

std::set<uint32_t> VersesOf(const Positions& p) {
  std::set<uint32_t> v;
  for (uint32_t x : p) v.insert(x >> 6);
  return v;
}

// Lists of hundreds of verses get a bit for each verse. The skipping merges then
// visit only the verses the sides share when those are few, and find what the
// other merges find; when the sides share most of their verses they walk as before.
TEST(ListMerge, VerseBitsTellTheSharedVersesAndTheMergesAgree) {
  std::mt19937 rng(256);
  const auto draw = [&rng](size_t n, uint32_t below) {
    std::set<uint32_t> v;
    while (v.size() < n) v.insert(static_cast<uint32_t>(rng() % below));
    return v;
  };
  int filtered = 0;
  for (int round = 0; round < 240; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const std::set<uint32_t> va = draw(260 + rng() % 300, 4000);
    std::set<uint32_t> vb = draw(260 + rng() % 300, 4000);
    if (round % 3 == 0) {  // most of a's verses in b too
      for (uint32_t v : va) {
        if (rng() % 10 < 8) vb.insert(v);
      }
    }
    const Positions a = InVerses(rng, va), b = InVerses(rng, vb), c = InVerses(rng, draw(300, 4000));
    // b as one list, or in some rounds as the union of two (one of them short: no bits).
    std::vector<Positions> bParts{b};
    if (round % 4 == 1) {
      bParts = {Positions(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2)),
                Positions(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2), b.end())};
    }
    if (round % 8 == 5) bParts.push_back({At(4100, 5)});
    std::vector<ListSkips> tables(2 + bParts.size());
    std::vector<std::unique_ptr<Hits>> al, bl, cl;
    al.push_back(List(a));
    cl.push_back(List(c));
    ASSERT_TRUE(CheckAndIndexList(*al[0], &tables[0]));
    ASSERT_TRUE(CheckAndIndexList(*cl[0], &tables[1]));
    std::vector<const ListSkips*> aSkips{&tables[0]}, bSkips, cSkips{&tables[1]};
    for (size_t i = 0; i < bParts.size(); ++i) {
      bl.push_back(List(bParts[i]));
      ASSERT_TRUE(CheckAndIndexList(*bl.back(), &tables[2 + i]));
      EXPECT_EQ(tables[2 + i].verses, VersesOf(bParts[i]).size());
      EXPECT_EQ(tables[2 + i].verseBits.empty(), VersesOf(bParts[i]).size() < kVerseBitsFrom);
      bSkips.push_back(&tables[2 + i]);
    }
    EXPECT_EQ(tables[0].verses, va.size());
    ASSERT_FALSE(tables[0].verseBits.empty());

    // The shared verses, when they are told: exactly those of both sides.
    const std::set<uint32_t> bVerses = VersesOf(b);
    std::set<uint32_t> shared;
    std::set_intersection(va.begin(), va.end(), bVerses.begin(), bVerses.end(), std::inserter(shared, shared.end()));
    const bool bBits =
        std::all_of(bSkips.begin(), bSkips.end(), [](const ListSkips* t) { return !t->verseBits.empty(); });
    std::vector<uint64_t> room;
    const std::vector<uint64_t>* common = CommonVerses(aSkips, bSkips, &room);
    size_t bListVerses = 0;  // as the merge counts them: the sum over b's lists
    for (const ListSkips* t : bSkips) bListVerses += t->verses;
    const size_t fewest = std::min(va.size(), bListVerses);
    if (common != nullptr) {
      ++filtered;
      ASSERT_TRUE(bBits);
      std::set<uint32_t> told;
      for (uint32_t v = NextVerseIn(*common, 0); v != kNoVerse; v = NextVerseIn(*common, v + 1)) told.insert(v);
      EXPECT_EQ(told, shared);
      // Taken on a sample of the bits, which here (verses drawn evenly) tells the
      // count as it is.
      EXPECT_LE(shared.size() * 2, fewest);
    } else if (bBits) {
      // Given up only where the sides share more than about half: never when an
      // eighth of that would do.
      EXPECT_GT(shared.size() * 16, fewest);
    }

    const int lo = round % 2 == 0 ? -128 : -static_cast<int>(rng() % 5);
    const int hi = round % 2 == 0 ? 128 : static_cast<int>(rng() % 5);
    std::vector<std::unique_ptr<Hits>> a2, b2;
    a2.push_back(std::make_unique<Hits>(*al[0]));
    for (const auto& l : bl) b2.push_back(std::make_unique<Hits>(*l));
    std::vector<std::unique_ptr<Hits>> a3, b3;
    a3.push_back(std::make_unique<Hits>(*al[0]));
    for (const auto& l : bl) b3.push_back(std::make_unique<Hits>(*l));
    ListResult skipped = NearOfUnionsSkipping(lo, hi, false, std::move(a2), aSkips, std::move(b2), bSkips, common);
    ListResult merged = NearOfUnions(lo, hi, std::move(a3), std::move(b3));
    ASSERT_EQ(skipped.error, 0);
    ASSERT_EQ(Read(*skipped.list), Read(*merged.list));

    // All three at once, against the chain.
    std::vector<std::vector<std::unique_ptr<Hits>>> operands(3);
    operands[0].push_back(std::make_unique<Hits>(*al[0]));
    for (const auto& l : bl) operands[1].push_back(std::make_unique<Hits>(*l));
    operands[2].push_back(std::make_unique<Hits>(*cl[0]));
    ListResult all = NearOfAllSkipping(std::move(operands), {aSkips, bSkips, cSkips});
    ASSERT_EQ(all.error, 0);
    ASSERT_EQ(Read(*all.list), Near(-128, 128, a, Near(-128, 128, b, c)));
  }
  std::printf("rounds with the shared verses told: %d of 240\n", filtered);
  EXPECT_GT(filtered, 80);
}

// A sound list of 300 verses that runs to the last verse a list can name: its bits
// would take 1 MB for a list of a few KB, and it gets none.
TEST(ListMerge, VerseBitsStayInProportionToTheList) {
  Positions far;
  for (uint32_t v = 0; v < 300; ++v) far.push_back(At(v * (((1u << 23) - 1) / 300), 1));
  ListSkips skips;
  ASSERT_TRUE(CheckAndIndexList(*List(far), &skips));
  EXPECT_EQ(skips.verses, 300u);
  EXPECT_TRUE(skips.verseBits.empty());
  Positions near;
  for (uint32_t v = 0; v < 300; ++v) near.push_back(At(v * 120, 1));
  ASSERT_TRUE(CheckAndIndexList(*List(near), &skips));
  EXPECT_EQ(skips.verseBits.size(), 299u * 120 / 64 + 1);
}

TEST(ListMerge, OnlyASoundListGetsASkipTable) {
  ListSkips skips;
  EXPECT_TRUE(CheckAndIndexList(*List({At(3, 1), At(3, 2), At(40000, 63)}), &skips));
  EXPECT_EQ(skips.offsets, (std::vector<uint32_t>{0}));
  EXPECT_FALSE(CheckAndIndexList(*List({At(3, 0), At(3, 2)}), &skips));  // word 0
  const std::vector<std::vector<uint8_t>> damaged = {
      {0x81, 0x2C, 0x00},  // a step of 0
      {0x81, 0x2C, 0xC0},  // a number cut short
      {0x81, 0x40},        // 320: word 0
  };
  for (const auto& bytes : damaged) {
    Hits list(8, 8);
    ASSERT_TRUE(list.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_FALSE(CheckAndIndexList(list, &skips)) << bytes.size();
  }
}

// A list of any bytes, as a damaged word.d3 could hold.
struct RawList : Hits {
  explicit RawList(const std::vector<uint8_t>& bytes) : Hits(static_cast<uint32_t>(bytes.size()) + 1, 0) {
    std::copy(bytes.begin(), bytes.end(), Data());
    SetLength(static_cast<uint32_t>(bytes.size()));
  }
};

TEST(PositionReader, ReadsWhatTheCursorReadsEvenInDamagedLists) {
  // Random bytes of every form of packed number, cut anywhere: the reader and the
  // cursor give the same positions, and skipping to a verse stops where the
  // cursor's positions first reach it.
  std::mt19937 rng(63);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes;
    for (int i = round % 40; i > 0; --i) {
      const int b = byte(rng);
      bytes.push_back(static_cast<uint8_t>(round % 4 == 0 ? b : b % 0xC0));  // mostly one and two bytes
    }
    const RawList list(bytes);
    Positions byCursor;
    for (HitsCursor c(list); c.Valid(); c.Next()) byCursor.push_back(c.Position());
    Positions byReader;
    for (PositionReader r(list); r.Valid(); r.Advance()) byReader.push_back(r.Position());
    ASSERT_EQ(byReader, byCursor) << "round " << round;
    // The verse set takes the verses of those positions (those of its 65,536), each
    // once.
    std::set<int32_t> verses;
    for (uint32_t p : byCursor) verses.insert(static_cast<int32_t>(p >> 6));
    BitVector set(1 << 16);
    ToVerseSet(list, set);
    std::set<int32_t> inSet;
    for (int32_t v = set.FirstSet(); v >= 0; v = set.NextSet(v)) inSet.insert(v);
    std::erase_if(verses, [](int32_t v) { return v >= (1 << 16); });
    ASSERT_EQ(inSet, verses) << "round " << round;
    ASSERT_EQ(set.Count(), static_cast<int32_t>(verses.size())) << "round " << round;
    if (byCursor.empty()) continue;
    const uint32_t verse = byCursor[byCursor.size() / 2] >> 6;
    PositionReader r(list);
    r.SkipToVerse(verse);
    const auto first = std::find_if(byCursor.begin(), byCursor.end(), [&](uint32_t p) { return (p >> 6) >= verse; });
    ASSERT_TRUE(r.Valid());
    EXPECT_EQ(r.Position(), *first) << "round " << round;
  }
}

TEST(ListMerge, DenseListsOfOneVerse) {
  // Every word of a verse in one list and a scattering in the other: queues of
  // many partners at once.
  Positions all;
  for (uint32_t w = 1; w <= 63; ++w) all.push_back(At(12, w));
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    const Positions b = RandomList(rng, 12, 1, 30);
    for (int lo = -64; lo <= 64; lo += 16) {
      for (int hi : {lo, lo + 1, lo + 40, 64}) {
        ASSERT_EQ(Near(lo, hi, all, b), BruteNear(lo, hi, all, b)) << lo << ".." << hi;
        ASSERT_EQ(Near(lo, hi, b, all), BruteNear(lo, hi, b, all)) << lo << ".." << hi;
        ASSERT_EQ(NotNear(lo, hi, b, all), BruteNotNear(lo, hi, b, all)) << lo << ".." << hi;
      }
    }
  }
}

TEST(ListMerge, AResultThatCannotGrowReportsNoMemory) {
  // The operations own their results; a failed growth shows as the error code.
  Positions many;
  for (uint32_t v = 0; v < 5000; ++v) many.push_back(At(v, 1 + v % 63));
  ListResult r = UnionLists(0, 0, List(many), nullptr);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(Read(*r.list), many);

  Hits tiny(5, 0);
  MergeUnion(*List(many), Hits(0, 0), tiny);
  EXPECT_TRUE(tiny.Failed());
}

TEST(ReadWordList, ReadsTheEntrysBytesOrReportsError10) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::unique_ptr<Hits> first = List({At(0, 1), At(3, 7)});
  const std::unique_ptr<Hits> second = List({300});
  ASSERT_EQ(std::fwrite(first->Data(), 1, first->Length(), f), first->Length());
  ASSERT_EQ(std::fwrite(second->Data(), 1, second->Length(), f), second->Length());
  std::fflush(f);
  const int32_t firstLength = static_cast<int32_t>(first->Length());

  ListResult r = ReadWordList(f, WordEntry{1000000, firstLength, 0, 2});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(Read(*r.list), Positions{300});
  EXPECT_EQ(r.list->Capacity(), Hits::kListCapacity);
  EXPECT_EQ(r.list->Step(), Hits::kListStep);

  r = ReadWordList(f, WordEntry{1, 0, 0, firstLength});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(Read(*r.list), (Positions{At(0, 1), At(3, 7)}));

  const WordEntry bad[] = {{1, firstLength, 0, 3}, {1, -1, 0, 2}, {1, 0, 0, 0}, {1, 0, 0, -5}};
  for (const WordEntry& e : bad) {
    r = ReadWordList(f, e);
    EXPECT_EQ(r.error, kQueryReadError) << e.listOffset << " " << e.listLength;
  }
  std::fclose(f);
  EXPECT_EQ(ReadWordList(nullptr, WordEntry{1, 0, 0, 2}).error, kQueryReadError);
}

TEST(ToVerseSet, SetsTheVerseOfEveryPosition) {
  BitVector set(100);
  set.SetRange(0, 100);
  ToVerseSet(*List({At(0, 1), At(0, 5), At(7, 63), At(99, 2), At(100, 1), At(5000, 1)}), set);
  EXPECT_EQ(set.Count(), 3);
  EXPECT_TRUE(set.Contains(0));
  EXPECT_TRUE(set.Contains(7));
  EXPECT_TRUE(set.Contains(99));
}

// A list as word.d3 holds it, read unchecked as the search reads it.
std::unique_ptr<Hits> UncheckedList(const std::string& bytes) {
  auto list = std::make_unique<Hits>();
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return list;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fflush(file);
  EXPECT_TRUE(list->ReadRange(file, static_cast<int64_t>(bytes.size()), 0, static_cast<int32_t>(bytes.size())));
  std::fclose(file);
  list->SetUnchecked(true);
  return list;
}

TEST(MergeTest, EveryMergeRefusesAnUncheckedOperandThatIsNotASoundList) {
  // Random lists (now and then a zero step, a word 0, a number cut short or a
  // three- or four-byte number) beside a one-position list, so that most merges
  // could stop early: each merge reports damage exactly when the whole list is not
  // sound, wherever the fault lies; a list that is not marked unchecked is taken
  // as it is.
  std::mt19937 rng(915);
  int damaged = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int i = 1 + static_cast<int>(rng() % 30); i > 0; --i) {
      const uint32_t b = rng() % 256;
      bytes += static_cast<char>(round % 5 == 0 ? b : b % 0xC0 | (b % 7 == 0 ? 0 : 1));
    }
    const bool sound = IsSoundOccurrenceList(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    damaged += sound ? 0 : 1;
    const int expected = sound ? 0 : kQueryReadError;
    const auto unchecked = [&] { return UncheckedList(bytes); };
    const auto one = [] { return List({At(0, 1)}); };
    const auto chain = [&](std::unique_ptr<Hits> a) {
      std::vector<std::unique_ptr<Hits>> lists;
      lists.push_back(std::move(a));
      lists.push_back(List({At(0, 2)}));
      return lists;
    };
    EXPECT_EQ(UnionLists(0, 0, unchecked(), one()).error, expected) << round;
    EXPECT_EQ(NearLists(-3, 3, one(), unchecked()).error, expected) << round;
    EXPECT_EQ(NearLists(-100, 100, unchecked(), one()).error, expected) << round;
    EXPECT_EQ(NotNearLists(1, 1, unchecked(), one()).error, expected) << round;
    EXPECT_EQ(NotNearLists(1, 1, one(), unchecked()).error, expected) << round;
    std::vector<std::unique_ptr<Hits>> three = chain(unchecked());
    three.push_back(List({At(5, 5)}));
    EXPECT_EQ(UnionOfManyLists(std::move(three)).error, expected) << round;
    EXPECT_EQ(NearOfUnions(-1, 1, chain(one()), chain(unchecked())).error, expected) << round;
    EXPECT_EQ(NotNearOfUnions(-1, 1, chain(unchecked()), chain(one())).error, expected) << round;

    std::unique_ptr<Hits> plain = unchecked();
    plain->SetUnchecked(false);
    EXPECT_EQ(NearLists(-100, 100, std::move(plain), one()).error, 0) << round;
  }
  EXPECT_GT(damaged, 300);  // the rounds cover both kinds
  EXPECT_LT(damaged, 2700);
}

}  // namespace
}  // namespace zelmar
