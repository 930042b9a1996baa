#pragma once
// The protocol shared by the comparison's searchers: a file of queries, one a line
// as ID<TAB>QUERY (already in the searcher's own syntax), each run `repeats`
// times after a first run; one output line per query:
// ID<TAB>COUNT<TAB>FIRST<TAB>t1,t2,... (microseconds). FIRST is the first run of
// the query in the process, reported apart so that what stays cached from one run
// to the next cannot flatter the repeated figures unseen.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::compare {

struct QueryLine {
  std::string id;
  std::string text;
};

inline std::vector<QueryLine> ReadQueries(const char* path) {
  std::vector<QueryLine> queries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (line.empty() || tab == std::string::npos) continue;
    queries.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return queries;
}

// run returns the number of verses found (negative: refused).
inline void TimeQueries(const std::vector<QueryLine>& queries, int repeats,
                        const std::function<long(const std::string&)>& run) {
  for (const QueryLine& q : queries) {
    const auto firstStart = std::chrono::steady_clock::now();
    long count = run(q.text);
    const double first =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - firstStart).count();
    std::string times;
    for (int i = 0; i < repeats; ++i) {
      const auto start = std::chrono::steady_clock::now();
      count = run(q.text);
      const auto end = std::chrono::steady_clock::now();
      if (!times.empty()) times += ',';
      times += std::to_string(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::printf("%s\t%ld\t%.3f\t%s\n", q.id.c_str(), count, first, times.c_str());
    std::fflush(stdout);
  }
}

}  // namespace zelmar::compare
