/*
 * Answers word lookups and list reads from two maps in memory, while the base class does the real
 * merging. A lookup turns a word into entries that carry keys, and reading an entry turns its key
 * into a fresh list of hits, which the merges then take over. The counters and the lookup log are
 * not reset here, so several queries on one object add up.
 */
#pragma once
// Test helper: a query index over a small in-memory dictionary. Each word (UTF-8,
// lower case) has entry keys, each key a list of positions; the merges are the
// engine's own, counted, and '&' can be made to fail.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/list_merge.h"
#include "engine/search/query.h"
#include "tests/support/cp866.h"

namespace zelmar::testing {

class FakeIndex : public QueryIndex {
 public:
  explicit FakeIndex(std::map<std::string, std::vector<int32_t>> words,
                     std::map<int32_t, std::vector<uint32_t>> lists = {})
      : lists_(std::move(lists)) {
    // Lookups must therefore come in code page 866. Words that convert to the same bytes, as when
    // letters become '?', share one place, and the last in map order wins.
    for (auto& [word, keys] : words) words_[Cp866(word)] = keys;
  }

  // Logged before the search, so misses are recorded too; capitals goes into the log but does not
  // affect the match. A word with keys {3, 7} appends two entries and returns 2.
  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override {
    lookups.push_back(std::string(word) + "/" + std::to_string(capitals));
    auto it = words_.find(std::string(word));
    if (it == words_.end()) return 0;
    for (int32_t key : it->second) entries.push_back(WordEntry{key, 0, 0, 1});
    return static_cast<int>(it->second.size());
  }
  ListResult ReadWordList(const WordEntry& entry) override {
    if (entry.key == kUnreadable) return {nullptr, kQueryReadError};
    auto list = std::make_unique<Hits>();
    // A key without a list gets an empty one through operator[], so it reads as no hits, not as an
    // error.
    for (uint32_t p : lists_[entry.key]) list->Append(p);
    ++reads;
    return {std::move(list), 0};
  }
  ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    return QueryIndex::UnionLists(lo, hi, std::move(l), std::move(r));
  }
  ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    // The call is counted even when it fails, and both input lists are freed on return.
    if (failNear) return {nullptr, kQueryNoMemory};
    return QueryIndex::NearLists(lo, hi, std::move(l), std::move(r));
  }
  ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    return QueryIndex::NotNearLists(lo, hi, std::move(l), std::move(r));
  }
  // Counts one merge however many lists come in.
  ListResult UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) override {
    ++merges;
    return QueryIndex::UnionOfLists(std::move(lists));
  }
  ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> l,
                          std::vector<std::unique_ptr<Hits>> r) override {
    ++merges;
    // The same switch as in NearLists, so '&' fails in either form.
    if (failNear) return {nullptr, kQueryNoMemory};
    return QueryIndex::NearOfUnions(lo, hi, std::move(l), std::move(r));
  }
  ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> l,
                             std::vector<std::unique_ptr<Hits>> r) override {
    ++merges;
    return QueryIndex::NotNearOfUnions(lo, hi, std::move(l), std::move(r));
  }

  // Give a word this key and its lookup succeeds, but reading its list fails and is not counted in
  // reads.
  static constexpr int32_t kUnreadable = 999;
  std::vector<std::string> lookups;  // "word/capitals", code page 866, in order
  int reads = 0;
  int merges = 0;
  bool failNear = false;

 private:
  std::map<std::string, std::vector<int32_t>> words_;
  std::map<int32_t, std::vector<uint32_t>> lists_;
};

}  // namespace zelmar::testing
