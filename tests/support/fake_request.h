/*
 * Answers tRequest's word look-ups and list reads from two maps: words_ leads from a word to its
 * keys, lists_ from a key to its positions. The merge overrides count a call and hand both lists
 * to the engine's functions. Tests read the public log and counters to see what a query did, and
 * can make a read or a NearLists call fail.
 */
#pragma once
// Test helper: a query request over a small in-memory dictionary. Each word has
// entry keys, each key a list of positions; the combining operations are the
// engine's own list merges.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/list_merge.h"
#include "engine/search/query.h"
#include "tests/support/cp866.h"

namespace zelmar::testing {

class FakeRequest : public tRequest {
 public:
  FakeRequest(const std::string& utf8Query, std::map<std::string, std::vector<int32_t>> words,
              std::map<int32_t, std::vector<uint32_t>> lists = {})
      : tRequest(Cp866(utf8Query)), lists_(std::move(lists)) {
    // LookUpWord compares raw bytes, so the UTF-8 words are converted here to the same code page
    // as the query.
    for (auto& [word, keys] : words) words_[Cp866(word)] = keys;
  }

  int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) override {
    // Logged before the search, so words that are not found appear too: "abc" with capitals 1
    // gives "abc/1".
    lookups.push_back(std::string(word) + "/" + std::to_string(capitals));
    auto it = words_.find(std::string(word));
    if (it == words_.end()) return 0;
    for (int32_t key : it->second) entries.push_back(WordEntry{key, 0, 0, 1});
    return static_cast<int>(it->second.size());
  }
  ListResult ReadWordList(const WordEntry& entry) override {
    // Returns before the counter, so reads counts successful reads only.
    if (entry.key == kUnreadable) return {nullptr, kQueryReadError};
    auto list = std::make_unique<Hits>();
    // A key without positions gives an empty list, not an error.
    for (uint32_t p : lists_[entry.key]) list->Append(p);
    ++reads;
    return {std::move(list), 0};
  }
  ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    return zelmar::UnionLists(lo, hi, std::move(l), std::move(r));
  }
  ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    // The failed call has already been counted in merges.
    if (failNear) return {nullptr, kQueryNoMemory};
    return zelmar::NearLists(lo, hi, std::move(l), std::move(r));
  }
  ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> l, std::unique_ptr<Hits> r) override {
    ++merges;
    return zelmar::NotNearLists(lo, hi, std::move(l), std::move(r));
  }

  static constexpr int32_t kUnreadable = 999;
  std::vector<std::string> lookups;
  int reads = 0;
  int merges = 0;
  bool failNear = false;

 private:
  std::map<std::string, std::vector<int32_t>> words_;
  std::map<int32_t, std::vector<uint32_t>> lists_;
};

}  // namespace zelmar::testing
