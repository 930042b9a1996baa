// The Xapian peer of the comparison: one document per verse, terms from the text
// with the Russian Snowball stemmer and positions (for phrase and proximity
// queries); words that begin with a capital are kept unstemmed (STEM_SOME), the
// counterpart of Zelmar's exact forms typed in capitals.
//   xapian-compare index VERSES.tsv DB        (VERSES.tsv from zelmar-compare-dump)
//   xapian-compare search DB QUERIES REPEATS  (timing protocol of timing.h)
//   xapian-compare once DB QUERY              (prints the number of verses found)
// Queries are in Xapian's query-parser syntax (book:N limits to book index N); every
// matching verse is retrieved.
#include <xapian.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/compare/timing.h"

namespace {

int Index(const char* verses, const char* path) {
  std::ifstream in(verses);
  if (!in) {
    std::fprintf(stderr, "xapian-compare: cannot read %s\n", verses);
    return 1;
  }
  Xapian::WritableDatabase db(path, Xapian::DB_CREATE_OR_OVERWRITE);
  Xapian::TermGenerator terms;
  terms.set_stemmer(Xapian::Stem("russian"));
  terms.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
  std::string line;
  while (std::getline(in, line)) {
    // BOOK CHAPTER VERSE LETTER TEXT
    std::size_t tab = std::string::npos;
    for (std::size_t from = 0, i = 0; i < 4; ++i, from = tab + 1) {
      tab = line.find('\t', from);
      if (tab == std::string::npos) break;
    }
    if (tab == std::string::npos) continue;
    Xapian::Document doc;
    doc.set_data(line.substr(0, tab));
    doc.add_boolean_term("B" + line.substr(0, line.find('\t')));  // the book, for book limits
    terms.set_document(doc);
    terms.index_text(line.substr(tab + 1));
    db.add_document(doc);
  }
  db.commit();
  return 0;
}

long Run(Xapian::Database& db, Xapian::QueryParser& parser, const std::string& text) {
  Xapian::Query query;
  try {
    query = parser.parse_query(text, Xapian::QueryParser::FLAG_BOOLEAN | Xapian::QueryParser::FLAG_PHRASE |
                                         Xapian::QueryParser::FLAG_LOVEHATE);
  } catch (const Xapian::QueryParserError&) {
    return -1;
  }
  Xapian::Enquire enquire(db);
  enquire.set_query(query);
  enquire.set_weighting_scheme(Xapian::BoolWeight());
  enquire.set_docid_order(Xapian::Enquire::ASCENDING);
  Xapian::MSet found = enquire.get_mset(0, db.get_doccount());
  long count = 0;
  for (Xapian::MSetIterator it = found.begin(); it != found.end(); ++it) count += *it != 0;
  return count;
}

void SetUp(Xapian::Database& db, Xapian::QueryParser& parser) {
  parser.set_database(db);
  parser.set_stemmer(Xapian::Stem("russian"));
  parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
  parser.set_default_op(Xapian::Query::OP_AND);
  parser.add_boolean_prefix("book", "B");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "index") == 0) return Index(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "search") == 0) {
      Xapian::Database db(argv[2]);
      Xapian::QueryParser parser;
      SetUp(db, parser);
      zelmar::compare::TimeQueries(zelmar::compare::ReadQueries(argv[3]), std::atoi(argv[4]),
                                   [&](const std::string& q) { return Run(db, parser, q); });
      return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "once") == 0) {
      Xapian::Database db(argv[2]);
      Xapian::QueryParser parser;
      SetUp(db, parser);
      std::printf("%ld\n", Run(db, parser, argv[3]));
      return 0;
    }
  } catch (const Xapian::Error& e) {
    std::fprintf(stderr, "xapian-compare: %s\n", e.get_description().c_str());
    return 1;
  }
  std::fprintf(stderr, "usage: xapian-compare index VERSES DB | search DB QUERIES REPEATS | once DB QUERY\n");
  return 2;
}
