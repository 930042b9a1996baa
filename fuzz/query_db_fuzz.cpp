// The query language bound to the engine: any query text (UTF-8 or not, as the
// program's query box and the command line give it) parsed, looked up with the morphology and
// evaluated over the database built from the real text, then merged into a found
// list as a search does.
#include <memory>
#include <string>

#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "fuzz/fuzz_support.h"

namespace {

bool open = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  open = zelmar::fuzz::OpenRealDatabase("nothing to fuzz");
  if (open) zelmar::BuildBookLimit(zelmar::AllBooks());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!open) return 0;
  // The first byte chooses the search mode, as the old found list is kept.
  static zelmar::BitVector found(zelmar::TotalVerses());
  static zelmar::Hits hits(1, 4096);
  if (size == 0) return 0;
  const char modes[] = {zelmar::kModeReplace, zelmar::kModeRefine, zelmar::kModeInclude, zelmar::kModeExclude};
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  zelmar::DatabaseQueryIndex index;
  const zelmar::Status result = zelmar::SearchWith(index, text, found, hits, modes[data[0] % 4]);
  ZELMAR_FUZZ_CHECK(result.ok() || !result.message().empty());
  ZELMAR_FUZZ_CHECK(found.Count() == found.Recount());
  if (found.Count() > 10000) found.Clear();  // keep later searches cheap
  return 0;
}
