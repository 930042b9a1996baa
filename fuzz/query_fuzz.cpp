// The query language: ParseQuery over any text (code page 866), its words resolved
// against made-up entries, then EvaluateQuery with the engine's list merges over
// occurrence lists made up for each entry, so that every operator, distance and
// nesting the parser accepts is also evaluated.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/list_merge.h"
#include "engine/search/query.h"
#include "fuzz/fuzz_support.h"

namespace {

// Words whose hash is divisible by 5 are not in the text; the others have one to
// four entries, each with a list of positions spread over a few verses.
class MadeUpIndex : public zelmar::QueryIndex {
 public:
  int LookUpWord(std::string_view word, int capitals, std::vector<zelmar::WordEntry>& entries) override {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : word) h = (h ^ c) * 16777619u;
    h ^= static_cast<std::uint32_t>(capitals);
    if (h % 5 == 0) return 0;
    const int n = static_cast<int>(h % 4) + 1;
    for (int i = 0; i < n; ++i) entries.push_back({static_cast<std::int32_t>((h >> 3) % 1000 + i), 0, 0, 1});
    return n;
  }
  zelmar::ListResult ReadWordList(const zelmar::WordEntry& entry) override {
    auto list = std::make_unique<zelmar::Hits>();
    std::uint32_t p = static_cast<std::uint32_t>(entry.key % 7) * 64 + 1;
    for (int i = 0; i < 40; ++i) {
      list->Append(p);
      p += 1 + static_cast<std::uint32_t>((entry.key * 31 + i * 17) % 90);
    }
    return {std::move(list), 0};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MadeUpIndex index;
  zelmar::QuerySyntax syntax = zelmar::ParseQuery(std::string(reinterpret_cast<const char*>(data), size));
  ZELMAR_FUZZ_CHECK(syntax.fault.code >= 0 && syntax.fault.code <= zelmar::kQueryBadCharacter);
  ZELMAR_FUZZ_CHECK(syntax.fault.code != zelmar::kQueryUnknownWord);
  ZELMAR_FUZZ_CHECK(syntax.wordsBeforeFault <= syntax.words.size());
  const zelmar::ResolvedQuery query = zelmar::ResolveQuery(std::move(syntax), index);
  ZELMAR_FUZZ_CHECK(zelmar::ErrorMessageOf(query.fault.code)[0] != '\0');
  zelmar::QueryResult result = zelmar::EvaluateQuery(query, index);
  if (!result.fault.ok()) return 0;
  ZELMAR_FUZZ_CHECK(result.list != nullptr);
  // The result is strictly ascending.
  bool first = true;
  std::uint32_t previous = 0;
  for (zelmar::HitsCursor cursor(*result.list); cursor.Valid(); cursor.Next()) {
    ZELMAR_FUZZ_CHECK(first || cursor.Position() > previous);
    previous = cursor.Position();
    first = false;
  }
  return 0;
}
