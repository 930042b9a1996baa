#include "engine/search/long_verses.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "engine/search/entry_keys.h"

namespace zelmar {
namespace {

uint32_t VerseOf(uint32_t position) { return position >> 6; }
uint32_t WordOf(uint32_t position) { return position & 63u; }
uint32_t PositionOf(uint32_t verse, uint32_t word) { return verse * 64u + word; }

bool Holds(const std::vector<uint32_t>& sorted, uint32_t value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

bool HasPartner(uint32_t a, const std::vector<uint32_t>& others, int64_t lo, int64_t hi) {
  for (uint32_t b : others) {
    const int64_t d = static_cast<int64_t>(b) - static_cast<int64_t>(a);
    if (d >= lo && d <= hi) return true;
  }
  return false;
}

// Every leaf key of the tree, and whether all its operators are unions.
void CollectLeaves(const tNode& node, std::set<int32_t>* keys, bool* unionsOnly) {
  if (node.op == 'i') {
    keys->insert(node.entry.key);
    return;
  }
  if (node.op != '|') *unionsOnly = false;
  if (node.left) CollectLeaves(*node.left, keys, unionsOnly);
  if (node.right) CollectLeaves(*node.right, keys, unionsOnly);
}

}  // namespace

std::vector<uint32_t> EvaluateInVerse(const tNode& node, const std::map<int32_t, std::vector<uint32_t>>& leafWords) {
  if (node.op == 'i') {
    const auto it = leafWords.find(node.entry.key);
    return it == leafWords.end() ? std::vector<uint32_t>{} : it->second;
  }
  if (!node.left || !node.right) return {};
  const std::vector<uint32_t> a = EvaluateInVerse(*node.left, leafWords);
  const std::vector<uint32_t> b = EvaluateInVerse(*node.right, leafWords);
  std::vector<uint32_t> out;
  switch (node.op) {
    case '|':
      std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
      break;
    case '&': {
      std::vector<uint32_t> left;
      std::vector<uint32_t> right;
      for (uint32_t x : a) {
        if (HasPartner(x, b, node.lo, node.hi)) left.push_back(x);
      }
      for (uint32_t y : b) {
        if (HasPartner(y, a, -static_cast<int64_t>(node.hi), -static_cast<int64_t>(node.lo))) right.push_back(y);
      }
      std::set_union(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(out));
      break;
    }
    case '~':
      for (uint32_t x : a) {
        if (!HasPartner(x, b, node.lo, node.hi)) out.push_back(x);
      }
      break;
    default: break;
  }
  return out;
}

bool SpliceLongVerses(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list) {
  std::vector<uint32_t> positions;
  for (HitsCursor c(list); c.Valid(); c.Next()) {
    if (exact.count(static_cast<int32_t>(VerseOf(c.Position()))) == 0) positions.push_back(c.Position());
  }
  std::vector<uint64_t> longWords = list.LongVerseWords();
  for (const auto& [verse, words] : exact) {
    const auto v = static_cast<uint32_t>(verse);
    longWords.erase(std::remove_if(longWords.begin(), longWords.end(),
                                   [v](uint64_t k) { return (k >> 32) == v; }),
                    longWords.end());
    bool late = false;
    for (uint32_t w : words) {
      if (w < kLastWordNumber) {
        positions.push_back(PositionOf(v, w));
      } else {
        late = true;
        longWords.push_back(Hits::LongVerseWord(v, w));
      }
    }
    if (late) positions.push_back(PositionOf(v, kLastWordNumber));
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::sort(longWords.begin(), longWords.end());
  Hits out(list.Capacity() > 0 ? list.Capacity() : Hits::kListCapacity, Hits::kListStep);
  for (uint32_t p : positions) {
    if (!out.Append(p)) return false;
  }
  out.SetLongVerseWords(std::move(longWords));
  list = std::move(out);
  return true;
}

bool LongVerseIndex::WordsOf(uint32_t verse, const std::vector<std::string>** words) {
  auto it = verses_.find(verse);
  if (it == verses_.end()) {
    std::map<int32_t, std::vector<std::string>> read;
    if (!source_.VerseWords(static_cast<int32_t>(verse), &read)) return false;
    for (auto& [number, w] : read) {
      const auto v = static_cast<uint32_t>(number);
      // Words up to the 62nd, and the 63rd of a verse that has no more, each name one
      // word of their form: the cheapest way to place a form later.
      const size_t single = w.size() > kLastWordNumber ? kLastWordNumber - 1 : w.size();
      for (size_t n = 1; n <= single; ++n) {
        if (!w[n - 1].empty()) early_.emplace(w[n - 1], PositionOf(v, static_cast<uint32_t>(n)));
      }
      verses_.emplace(v, std::move(w));
    }
    it = verses_.find(verse);
    if (it == verses_.end()) it = verses_.emplace(verse, std::vector<std::string>{}).first;
  }
  *words = &it->second;
  return true;
}

bool LongVerseIndex::FormOf(const std::string& form, const Form** out) {
  auto it = forms_.find(form);
  if (it == forms_.end()) {
    Form f;
    if (!source_.FormList(form, &f.key, &f.positions)) return false;
    for (uint32_t p : f.positions) {
      if (WordOf(p) != 0 && WordOf(p) < kLastWordNumber) {
        f.singleWord = p;
        break;
      }
    }
    // Position 63 names one word in a verse of at most 63 words.
    for (size_t i = 0; f.singleWord == 0 && i < f.positions.size(); ++i) {
      const uint32_t p = f.positions[i];
      const std::vector<std::string>* words = nullptr;
      if (WordOf(p) != kLastWordNumber) continue;
      if (!WordsOf(VerseOf(p), &words)) return false;
      if (words->size() <= kLastWordNumber) f.singleWord = p;
    }
    cachedPositions_ += f.positions.size();
    it = forms_.emplace(form, std::move(f)).first;
  }
  *out = &it->second;
  return true;
}

bool LongVerseIndex::Belongs(const std::string& form, int32_t key, const std::vector<uint32_t>& entryList,
                             bool* belongs) {
  // A word of the form that a position names alone, from a long verse read already
  // or else from the form's own list.
  const auto early = early_.find(form);
  if (early != early_.end()) {
    *belongs = Holds(entryList, early->second);
    return true;
  }
  const Form* f = nullptr;
  if (!FormOf(form, &f)) return false;
  if (f->singleWord != 0) {
    *belongs = Holds(entryList, f->singleWord);
  } else if (f->key == key) {
    *belongs = true;  // the entry is the form's own list
  } else if (KindOfEntryKey(key) == EntryKeyKind::kExactForm) {
    *belongs = false;  // another form's own list
  } else {
    *belongs = std::all_of(f->positions.begin(), f->positions.end(),
                           [&entryList](uint32_t p) { return Holds(entryList, p); }) &&
               source_.FormFindsKey(form, key);
  }
  return true;
}

bool LongVerseIndex::EntryOf(int32_t key, const Entry** out) {
  Entry& e = entries_[key];
  if (!e.read) {
    if (!source_.EntryList(key, &e.positions)) {
      entries_.erase(key);
      return false;
    }
    cachedPositions_ += e.positions.size();
    for (uint32_t p : e.positions) {
      if (WordOf(p) != kLastWordNumber) continue;
      const std::vector<std::string>* words = nullptr;
      if (!WordsOf(VerseOf(p), &words)) {
        entries_.erase(key);
        return false;
      }
      if (words->size() <= kLastWordNumber) continue;  // position 63 names one word here
      std::vector<uint32_t>& mine = e.inLong[VerseOf(p)];
      const auto first = std::lower_bound(e.positions.begin(), e.positions.end(), PositionOf(VerseOf(p), 0));
      for (auto it = first; it != e.positions.end() && WordOf(*it) < kLastWordNumber && VerseOf(*it) == VerseOf(p);
           ++it) {
        mine.push_back(WordOf(*it));
      }
      for (uint32_t w = kLastWordNumber; w <= words->size(); ++w) {
        bool belongs = false;
        if (!Belongs((*words)[w - 1], key, e.positions, &belongs)) {
          entries_.erase(key);
          return false;
        }
        if (belongs) mine.push_back(w);
      }
    }
    e.read = true;
  }
  *out = &e;
  return true;
}

bool LongVerseIndex::WordsInVerse(int32_t key, uint32_t verse, std::vector<uint32_t>* words) {
  const Entry* e = nullptr;
  if (!EntryOf(key, &e)) return false;
  const auto late = e->inLong.find(verse);
  if (late != e->inLong.end()) {
    *words = late->second;
    return true;
  }
  words->clear();
  const auto first = std::lower_bound(e->positions.begin(), e->positions.end(), PositionOf(verse, 0));
  for (auto it = first; it != e->positions.end() && VerseOf(*it) == verse; ++it) words->push_back(WordOf(*it));
  return true;
}

bool LongVerseIndex::Correct(const tNode& root, Hits& list) {
  std::set<int32_t> keys;
  bool unionsOnly = true;
  CollectLeaves(root, &keys, &unionsOnly);
  // The long verses where some leaf has a word from the 63rd on.
  std::set<uint32_t> verses;
  for (int32_t key : keys) {
    const Entry* e = nullptr;
    if (!EntryOf(key, &e)) return false;
    for (const auto& [verse, words] : e->inLong) verses.insert(verse);
  }
  if (verses.empty()) return true;

  std::map<int32_t, std::vector<uint32_t>> exact;
  for (uint32_t verse : verses) {
    std::map<int32_t, std::vector<uint32_t>> leafWords;
    for (int32_t key : keys) {
      if (!WordsInVerse(key, verse, &leafWords[key])) return false;
    }
    exact[static_cast<int32_t>(verse)] = EvaluateInVerse(root, leafWords);
  }
  // A union keeps every word of its leaves: its positions are right already when
  // each verse keeps a word from the 63rd on (as its leaves' position 63 says); only
  // those words are to be named.
  for (const auto& [verse, words] : exact) {
    unionsOnly = unionsOnly && !words.empty() && words.back() >= kLastWordNumber;
  }
  if (unionsOnly) {
    std::vector<uint64_t> longWords = list.LongVerseWords();
    for (const auto& [verse, words] : exact) {
      for (uint32_t w : words) {
        if (w >= kLastWordNumber) longWords.push_back(Hits::LongVerseWord(static_cast<uint32_t>(verse), w));
      }
    }
    std::sort(longWords.begin(), longWords.end());
    longWords.erase(std::unique(longWords.begin(), longWords.end()), longWords.end());
    list.SetLongVerseWords(std::move(longWords));
    return true;
  }
  return SpliceLongVerses(exact, list);
}

}  // namespace zelmar
