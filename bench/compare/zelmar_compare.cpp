// Zelmar's side of the comparison: the engine's own search over an open database,
// in-process, with the same timing protocol as the peers' searchers.
//   zelmar-compare search DATA QUERIES REPEATS   (QUERIES: ID<TAB>BOOKS<TAB>QUERY, UTF-8)
//   zelmar-compare once DATA QUERY
// BOOKS is "-" for all books or a --books BOOKS of zelmar-cli.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/compare/timing.h"
#include "cli/search_command.h"
#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/text/bible.h"
#include "engine/database.h"

namespace {

std::string limitedTo = "-";

long Run(const std::string& line) {
  const std::size_t tab = line.find('\t');
  const std::string books = tab == std::string::npos ? "-" : line.substr(0, tab);
  const std::string utf8 = tab == std::string::npos ? line : line.substr(tab + 1);
  std::string error;
  if (books != limitedTo) {
    zelmar::BookSet set = zelmar::AllBooks();
    if (books != "-" && !zelmar::cli::ParseBookList(books, &set).ok()) return -1;
    zelmar::BuildBookLimit(set);
    limitedTo = books;
  }
  zelmar::BitVector found(zelmar::TotalVerses());
  zelmar::Hits hits(1, 4096);
  zelmar::DatabaseQueryIndex index;
  const zelmar::Status result = zelmar::SearchWith(index, utf8, found, hits, zelmar::kModeReplace);
  if (!result.ok()) return result.IsNotFound() ? 0 : -1;
  return found.Count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zelmar-compare search DATA QUERIES REPEATS | once DATA QUERY\n");
    return 2;
  }
  if (const char* error = zelmar::OpenDatabase(argv[2])) {
    std::fprintf(stderr, "zelmar-compare: %s", error);
    return 1;
  }
  zelmar::BuildBookLimit(zelmar::AllBooks());
  if (std::strcmp(argv[1], "search") == 0 && argc == 5) {
    zelmar::compare::TimeQueries(zelmar::compare::ReadQueries(argv[3]), std::atoi(argv[4]), Run);
  } else if (std::strcmp(argv[1], "once") == 0) {
    std::printf("%ld\n", Run(argv[3]));
  } else {
    return 2;
  }
  zelmar::CloseDatabase();
  return 0;
}
