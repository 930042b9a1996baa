// The query language: Parse over any text (code page 866), then Evaluate with
// the engine's list merges over occurrence lists made up for each word, so that
// every operator, distance and nesting the parser accepts is also evaluated.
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
class MadeUpRequest : public zelmar::tRequest {
 public:
  using tRequest::tRequest;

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
  zelmar::ListResult UnionLists(std::int32_t lo, std::int32_t hi, std::unique_ptr<zelmar::Hits> l,
                                std::unique_ptr<zelmar::Hits> r) override {
    return zelmar::UnionLists(lo, hi, std::move(l), std::move(r));
  }
  zelmar::ListResult NearLists(std::int32_t lo, std::int32_t hi, std::unique_ptr<zelmar::Hits> l,
                               std::unique_ptr<zelmar::Hits> r) override {
    return zelmar::NearLists(lo, hi, std::move(l), std::move(r));
  }
  zelmar::ListResult NotNearLists(std::int32_t lo, std::int32_t hi, std::unique_ptr<zelmar::Hits> l,
                                  std::unique_ptr<zelmar::Hits> r) override {
    return zelmar::NotNearLists(lo, hi, std::move(l), std::move(r));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MadeUpRequest request(std::string(reinterpret_cast<const char*>(data), size));
  zelmar::Parse(request);
  ZELMAR_FUZZ_CHECK(request.errorCode >= 0 && request.errorCode <= zelmar::kQueryBadCharacter);
  ZELMAR_FUZZ_CHECK(zelmar::ErrorMessage(request) != nullptr);
  std::unique_ptr<zelmar::Hits> result = zelmar::Evaluate(request);
  if (request.errorCode != 0) return 0;
  ZELMAR_FUZZ_CHECK(result != nullptr);
  // The result is strictly ascending.
  bool first = true;
  std::uint32_t previous = 0;
  for (zelmar::HitsCursor cursor(*result); cursor.Valid(); cursor.Next()) {
    ZELMAR_FUZZ_CHECK(first || cursor.Position() > previous);
    previous = cursor.Position();
    first = false;
  }
  return 0;
}
