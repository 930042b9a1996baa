// The SWORD peer of the comparison, searched in-process through the library that
// diatheke uses, so that its figures do not include a process start per query.
//   sword-compare search MODULE QUERIES REPEATS   (timing protocol of timing.h)
//   sword-compare once MODULE QUERY
// SWORD_PATH names the folder that holds mods.d/ and modules/. A query line is
// TYPE[|SCOPE]:TEXT, TYPE one of multiword, phrase, lucene (the module's search
// index, made by mkfastmod), SCOPE a verse list such as "Matt-Rev" that limits it.
#include <regex.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sword/listkey.h>
#include <sword/swmgr.h>
#include <sword/swmodule.h>
#include <sword/versekey.h>

#include "bench/compare/timing.h"

namespace {

long Run(sword::SWModule& module, const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return -1;
  std::string type = line.substr(0, colon);
  const std::string text = line.substr(colon + 1);
  sword::ListKey scope;
  bool scoped = false;
  if (const std::size_t bar = type.find('|'); bar != std::string::npos) {
    sword::VerseKey parser;
    parser.setVersificationSystem("Synodal");
    scope = parser.parseVerseList(type.substr(bar + 1).c_str(), "", true);
    scoped = true;
    type.resize(bar);
  }
  int searchType = -2;
  if (type == "phrase") searchType = -1;
  if (type == "lucene") searchType = -4;
  sword::ListKey& found = module.search(text.c_str(), searchType, REG_ICASE, scoped ? &scope : nullptr);
  return found.getCount();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sword-compare search MODULE QUERIES REPEATS | once MODULE QUERY\n");
    return 2;
  }
  sword::SWMgr manager;
  sword::SWModule* module = manager.getModule(argv[2]);
  if (module == nullptr) {
    std::fprintf(stderr, "sword-compare: no module %s (SWORD_PATH)\n", argv[2]);
    return 1;
  }
  if (std::strcmp(argv[1], "search") == 0 && argc == 5) {
    zelmar::compare::TimeQueries(zelmar::compare::ReadQueries(argv[3]), std::atoi(argv[4]),
                                 [&](const std::string& q) { return Run(*module, q); });
    return 0;
  }
  if (std::strcmp(argv[1], "once") == 0) {
    std::printf("%ld\n", Run(*module, argv[3]));
    return 0;
  }
  return 2;
}
