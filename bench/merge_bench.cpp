// Merge throughput of the occurrence-list operations on synthetic lists the size
// of the most frequent words of the text (about 60,000 positions over about
// 37,000 verses), in positions of both operands per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <set>

#include "engine/search/hits.h"
#include "engine/search/list_merge.h"

namespace zelmar {
namespace {

constexpr uint32_t kVerses = 37000;
constexpr int kPositions = 60000;

// The fixed seed makes the same list on every run of the program. The set drops duplicates and
// hands the positions to Append in ascending order. Count must not exceed the 37,000 × 40 =
// 1,480,000 distinct positions, or the filling loop would never end.
Hits SyntheticList(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<uint32_t> verse(0, kVerses - 1);
  // A position is verse * 64 + word, so verse 2, word 5 is 133. Words stop at 40, below 64, so no
  // position runs into the next verse.
  std::uniform_int_distribution<uint32_t> word(1, 40);
  std::set<uint32_t> positions;
  while (static_cast<int>(positions.size()) < count) positions.insert(verse(rng) * 64 + word(rng));
  Hits list;
  for (uint32_t p : positions) Append(list, p);
  return list;
}

// Made on the first call and then shared by all the benchmarks; Right() differs only in its seed.
const Hits& Left() {
  static const Hits list = SyntheticList(1, kPositions);
  return list;
}
const Hits& Right() {
  static const Hits list = SyntheticList(2, kPositions);
  return list;
}

// Each iteration counts 2 × 60,000 = 120,000 positions, which the library turns into a rate: 1 ms
// per merge shows as 120 million a second.
void Report(benchmark::State& state) {
  state.counters["positions"] =
      benchmark::Counter(2.0 * kPositions, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UnionLists(benchmark::State& state) {
  for (auto _ : state) {
    // A new list for each merge, so none starts with the results of the one before.
    Hits out;
    MergeUnion(Left(), Right(), out);
    benchmark::DoNotOptimize(out.Length());
  }
  Report(state);
}

// Ranges: the default -128..128 (juxtaposed words), +1 and /3.
void BM_NearLists(benchmark::State& state) {
  // The bounds come from the Args pairs at the registration: {-3, 3} gives lo = -3 and hi = 3.
  const int32_t lo = static_cast<int32_t>(state.range(0)), hi = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    Hits out;
    MergeNear(lo, hi, Left(), Right(), out);
    benchmark::DoNotOptimize(out.Length());
  }
  Report(state);
}

void BM_NotNearLists(benchmark::State& state) {
  const int32_t lo = static_cast<int32_t>(state.range(0)), hi = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    Hits out;
    MergeNotNear(lo, hi, Left(), Right(), out);
    benchmark::DoNotOptimize(out.Length());
  }
  Report(state);
}

BENCHMARK(BM_UnionLists);
BENCHMARK(BM_NearLists)->Args({-128, 128})->Args({1, 1})->Args({-3, 3});
BENCHMARK(BM_NotNearLists)->Args({-128, 128})->Args({1, 1})->Args({-3, 3});

}  // namespace
}  // namespace zelmar

BENCHMARK_MAIN();
