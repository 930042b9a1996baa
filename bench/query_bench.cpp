// In-process latency of searches: every query of bench/queries.txt run through the
// engine's Search (parse, look-up, list reading and merging, verse set, book limit,
// mode) on the real database. Google Benchmark reports each query; at the end a
// table gives the median and the 99th percentile of every query class.
//
//   query_bench [benchmark flags]
// ZELMAR_DATA (default build/testdata/db) names the database, ZELMAR_BENCH_QUERIES
// (default bench/queries.txt) the queries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"

namespace {

using namespace zelmar;

struct BenchQuery {
  std::string cls;
  std::string books;  // UTF-8, "-" for all
  std::string query;  // UTF-8
  // Filled by the conversion check in LoadQueries; the timed search is given the UTF-8 text.
  std::string query1251;
  BookSet bookSet{};
};

// TimeQuery keeps a reference to one class's vector; a std::map leaves such references valid when
// further classes are added.
std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;  // class -> microseconds
  return samples;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

// Takes lines of three tab-separated fields: class, books, query. Blank lines, # lines and lines
// with fewer than two tabs are dropped silently; a query that cannot be converted or a bad book
// list is reported and skipped.
std::vector<BenchQuery> LoadQueries(const std::string& path) {
  std::vector<BenchQuery> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find('\t');
    // Without a first tab the second search must not run: npos + 1 wraps to 0 and would search
    // from the start of the line again.
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    // Begins with all books, which is what "-" keeps; any other list is parsed into bookSet below.
    BenchQuery q{line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1), {}, AllBooks()};
    if (!Utf8ToCp1251(q.query, &q.query1251) ||
        (q.books != "-" && !ParseBookList(q.books, &q.bookSet, "the book list").ok())) {
      std::fprintf(stderr, "skipped: %s\n", line.c_str());
      continue;
    }
    out.push_back(std::move(q));
  }
  return out;
}

// The book limit is set outside the engine call and stays in force for the whole loop, so its cost
// is not timed. Samples are kept from every iteration, including the trial runs in which the
// library settles its iteration count, so the final table can show more samples than the
// iterations reported.
void TimeQuery(benchmark::State& state, const BenchQuery* q) {
  BuildBookLimit(q->bookSet);
  std::vector<double>& samples = Samples()[q->cls];
  int32_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The verse set and hit list are made anew inside the timed span, so their allocation is part
    // of the latency.
    BitVector found(TotalVerses());
    Hits hits(1, 4096);
    DatabaseQueryIndex index;
    const Status e = SearchWith(index, q->query, found, hits, kModeReplace);
    const auto end = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    // A failed search shows as -1 verses, though its time stays among the samples.
    count = e.ok() ? found.Count() : -1;
    benchmark::DoNotOptimize(count);
  }
  state.counters["verses"] = count;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  // The defaults are found from the source path recorded at compile time, not from the program's
  // place.
  const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path();
  const std::string data = EnvOr("ZELMAR_DATA", (source.parent_path() / "build" / "testdata" / "db").string());
  const std::string queriesPath = EnvOr("ZELMAR_BENCH_QUERIES", (source / "queries.txt").string());
  if (const char* error = OpenDatabase(data.c_str())) {
    std::fprintf(stderr, "cannot open the database in %s: %s", data.c_str(), error);
    return 2;
  }
  // The registered benchmarks hold pointers to these elements, so the vector must neither change
  // nor go away before they have run.
  static const std::vector<BenchQuery> queries = LoadQueries(queriesPath);
  if (queries.empty()) {
    std::fprintf(stderr, "no queries in %s\n", queriesPath.c_str());
    return 2;
  }
  for (const BenchQuery& q : queries) {
    benchmark::RegisterBenchmark((q.cls + "/" + q.query + (q.books == "-" ? "" : " [" + q.books + "]")).c_str(),
                                 TimeQuery, &q)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-12s %8s %12s %12s\n", "class", "samples", "median us", "p99 us");
  std::vector<double> all;
  for (const auto& [cls, samples] : Samples()) {
    std::printf("%-12s %8zu %12.1f %12.1f\n", cls.c_str(), samples.size(), Percentile(samples, 0.5),
                Percentile(samples, 0.99));
    // The last row ranks the pooled samples, so a class with more samples weighs more; it is not a
    // mean of the class figures.
    all.insert(all.end(), samples.begin(), samples.end());
  }
  std::printf("%-12s %8zu %12.1f %12.1f\n", "all", all.size(), Percentile(all, 0.5), Percentile(all, 0.99));
  CloseDatabase();
  return 0;
}
