#include "engine/search/long_verses.h"

#include <algorithm>
#include <bit>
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

// Every entry key of the tree's words, and whether all its operators are unions.
void CollectEntries(const ResolvedQuery& query, const QueryNode& node, std::set<int32_t>* keys, bool* unionsOnly) {
  if (node.op == QueryNode::kWord) {
    for (const WordEntry& e : query.EntriesOf(node)) keys->insert(e.key);
    return;
  }
  if (node.op != QueryNode::kUnion) *unionsOnly = false;
  if (node.left) CollectEntries(query, *node.left, keys, unionsOnly);
  if (node.right) CollectEntries(query, *node.right, keys, unionsOnly);
}

// Appends the words below 63 that a list holds in the verse; returns where the
// list goes on after them.
std::vector<uint32_t>::const_iterator WordsBelowLastWord(const std::vector<uint32_t>& positions, uint32_t verse,
                                                         std::vector<uint32_t>* words) {
  auto it = std::lower_bound(positions.begin(), positions.end(), PositionOf(verse, 0));
  for (; it != positions.end() && VerseOf(*it) == verse && WordOf(*it) < kLastWordNumber; ++it) {
    words->push_back(WordOf(*it));
  }
  return it;
}

bool HasExclusion(const QueryNode& node) {
  return node.op == QueryNode::kNotNear || (node.left && HasExclusion(*node.left)) ||
         (node.right && HasExclusion(*node.right));
}

std::vector<uint32_t> EvaluateNodeInVerse(const ResolvedQuery& query, const QueryNode& node,
                                          const std::map<int32_t, std::vector<uint32_t>>& entryWords) {
  if (node.op == QueryNode::kWord) {
    std::vector<uint32_t> out;
    for (const WordEntry& e : query.EntriesOf(node)) {
      const auto it = entryWords.find(e.key);
      if (it == entryWords.end()) continue;
      std::vector<uint32_t> both;
      std::set_union(out.begin(), out.end(), it->second.begin(), it->second.end(), std::back_inserter(both));
      out = std::move(both);
    }
    return out;
  }
  if (!node.left || !node.right) return {};
  const std::vector<uint32_t> a = EvaluateNodeInVerse(query, *node.left, entryWords);
  const std::vector<uint32_t> b = EvaluateNodeInVerse(query, *node.right, entryWords);
  std::vector<uint32_t> out;
  switch (node.op) {
    case QueryNode::kUnion:
      std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
      break;
    case QueryNode::kNear: {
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
    case QueryNode::kNotNear:
      for (uint32_t x : a) {
        if (!HasPartner(x, b, node.lo, node.hi)) out.push_back(x);
      }
      break;
    default: break;
  }
  return out;
}

}  // namespace

std::vector<uint32_t> EvaluateInVerse(const ResolvedQuery& query,
                                      const std::map<int32_t, std::vector<uint32_t>>& entryWords) {
  if (!query.syntax.root) return {};
  return EvaluateNodeInVerse(query, *query.syntax.root, entryWords);
}

namespace {

// The positions SpliceLongVerses writes for a verse of exact, into into.
void ExactPositions(uint32_t v, const std::vector<uint32_t>& exactWords, std::vector<uint32_t>& into) {
  into.clear();
  std::vector<uint32_t> words = exactWords;
  std::sort(words.begin(), words.end());
  bool late = false;
  for (uint32_t w : words) {
    if (w < kLastWordNumber) {
      const uint32_t p = PositionOf(v, w);
      if (into.empty() || p > into.back()) into.push_back(p);
    } else {
      late = true;
    }
  }
  if (late) {
    const uint32_t p = PositionOf(v, kLastWordNumber);
    if (into.empty() || p > into.back()) into.push_back(p);
  }
}

// True when the list already holds exactly the positions the verses of exact are
// to have there, so that splicing them in would write the same list again. Reads
// the list only up to the last of those verses (past them it ascends: every list
// reaching here was made by appends or checked when it was read).
bool HoldsExactPositions(const std::map<int32_t, std::vector<uint32_t>>& exact, const Hits& list) {
  std::vector<uint32_t> expected, held;
  PositionReader r(list);
  uint32_t previous = 0;
  bool first = true;
  for (const auto& [verse, words] : exact) {
    const auto v = static_cast<uint32_t>(verse);
    ExactPositions(v, words, expected);
    held.clear();
    for (; r.Valid() && r.Verse() <= v; r.Advance()) {
      if (!first && r.Position() <= previous) return false;  // not ascending: leave it to the long way
      first = false;
      previous = r.Position();
      if (r.Verse() == v) held.push_back(r.Position());
    }
    if (held != expected) return false;
  }
  return true;
}

}  // namespace

static bool SpliceByRuns(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list);
static bool SpliceByPositions(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list);

bool SpliceLongVerses(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list) {
  if (HoldsExactPositions(exact, list)) {
    // Only the long-verse words of those verses change.
    std::vector<uint64_t> longWords = list.LongVerseWords();
    longWords.erase(std::remove_if(longWords.begin(), longWords.end(),
                                   [&exact](uint64_t k) { return exact.count(static_cast<int32_t>(k >> 32)) != 0; }),
                    longWords.end());
    for (const auto& [verse, words] : exact) {
      for (uint32_t w : words) {
        if (w >= kLastWordNumber) longWords.push_back(Hits::LongVerseWord(static_cast<uint32_t>(verse), w));
      }
    }
    std::sort(longWords.begin(), longWords.end());
    list.SetLongVerseWords(std::move(longWords));
    return true;
  }
  if (SpliceByRuns(exact, list)) return true;
  return SpliceByPositions(exact, list);
}

namespace {

// The positions SpliceLongVerses writes for the verses of exact, with the verses'
// long-verse words put into longWords; add appends a position.
template <typename Add>
void AddExactVerse(uint32_t v, const std::vector<uint32_t>& exactWords, std::vector<uint64_t>& longWords,
                   const Add& add) {
  longWords.erase(std::remove_if(longWords.begin(), longWords.end(), [v](uint64_t k) { return (k >> 32) == v; }),
                  longWords.end());
  std::vector<uint32_t> words = exactWords;
  std::sort(words.begin(), words.end());
  bool late = false;
  for (uint32_t w : words) {
    if (w < kLastWordNumber) {
      add(PositionOf(v, w));
    } else {
      late = true;
      longWords.push_back(Hits::LongVerseWord(v, w));
    }
  }
  if (late) add(PositionOf(v, kLastWordNumber));
}

}  // namespace

// Most of the list lies between the verses of exact and is the same in the result:
// there its bytes are copied as they are, and only the first position after each
// verse is coded again. False, with list unchanged, when the list does not strictly
// ascend (SpliceByPositions settles what such a list gives) or cannot grow.
static bool SpliceByRuns(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list) {
  std::vector<uint64_t> longWords = list.LongVerseWords();
  Hits out(list.Capacity() > 0 ? list.Capacity() : Hits::kListCapacity, Hits::kListStep);
  bool grew = true;
  const auto add = [&](uint32_t p) {
    if (out.Empty() || p > out.Last()) grew = out.Append(p) && grew;
  };
  const uint8_t* p = list.Data();
  const uint8_t* const end = p + list.Length();
  uint32_t position = 0;  // the list's position before p
  bool ascends = true;
  // The difference at p, or false at the end (or a number cut short: not ascending).
  const auto peek = [&](uint32_t* diff, int* size) {
    if (p == end) return false;
    *size = ReadPackedNumber(p, static_cast<size_t>(end - p), diff);
    if (*size == 0 || *diff == 0 || uint64_t{position} + *diff > UINT32_MAX) {
      ascends = false;
      return false;
    }
    return true;
  };
  // Copies the list's positions below limit.
  const auto copyBelow = [&](uint64_t limit) {
    uint32_t diff = 0;
    int size = 0;
    if (!peek(&diff, &size) || position + diff >= limit) return;
    position += diff;
    p += size;
    add(position);
    const bool sameLast = !out.Empty() && out.Last() == position;
    const uint8_t* run = p;
    while (peek(&diff, &size) && position + diff < limit) {
      position += diff;
      p += size;
      if (!sameLast) add(position);
    }
    if (sameLast && p > run) grew = out.AppendCoded(run, static_cast<uint32_t>(p - run), position) && grew;
  };
  for (const auto& [verse, words] : exact) {
    const auto v = static_cast<uint32_t>(verse);
    copyBelow(uint64_t{v} << 6);
    uint32_t diff = 0;
    int size = 0;
    while (peek(&diff, &size) && ((position + diff) >> 6) == v) {  // the list's own positions there go
      position += diff;
      p += size;
    }
    AddExactVerse(v, words, longWords, add);
  }
  copyBelow(UINT64_MAX);
  if (!ascends || !grew) return false;
  std::sort(longWords.begin(), longWords.end());
  out.SetLongVerseWords(std::move(longWords));
  list = std::move(out);
  return true;
}

static bool SpliceByPositions(const std::map<int32_t, std::vector<uint32_t>>& exact, Hits& list) {
  // The list ascends and so do the verses of exact: one merge of the two, the
  // list's own positions in those verses left out.
  std::vector<uint64_t> longWords = list.LongVerseWords();
  Hits out(list.Capacity() > 0 ? list.Capacity() : Hits::kListCapacity, Hits::kListStep);
  bool grew = true;
  const auto add = [&](uint32_t p) {
    if (out.Empty() || p > out.Last()) grew = out.Append(p) && grew;
  };
  auto next = exact.begin();
  bool spliced = false;  // a verse of exact has been written
  uint32_t splicedVerse = 0;   // the last one
  for (PositionReader r(list); r.Valid(); r.Advance()) {
    const uint32_t verse = r.Verse();
    for (; next != exact.end() && static_cast<uint32_t>(next->first) <= verse; ++next) {
      splicedVerse = static_cast<uint32_t>(next->first);
      spliced = true;
      AddExactVerse(splicedVerse, next->second, longWords, add);
    }
    if (!spliced || splicedVerse != verse) add(r.Position());
  }
  for (; next != exact.end(); ++next) AddExactVerse(static_cast<uint32_t>(next->first), next->second, longWords, add);
  if (!grew) return false;
  std::sort(longWords.begin(), longWords.end());
  out.SetLongVerseWords(std::move(longWords));
  list = std::move(out);
  return true;
}

uint32_t LongVerseIndex::FormNumber(std::string_view text) {
  if (text.empty()) return 0;
  if (formSlots_.size() < 2 * forms_.size()) {
    // A power of two, which the mask below needs.
    std::vector<uint32_t> slots(std::bit_ceil(std::max<size_t>(1024, 4 * forms_.size())), 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t n = 1; n < forms_.size(); ++n) {
      size_t i = HashOf(forms_[n].text) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = n;
    }
    formSlots_ = std::move(slots);
  }
  const size_t mask = formSlots_.size() - 1;
  size_t i = HashOf(text) & mask;
  for (; formSlots_[i] != 0; i = (i + 1) & mask) {
    if (forms_[formSlots_[i]].text == text) return formSlots_[i];
  }
  constexpr size_t kLetterBlock = 16384;
  if (lettersLeft_ < text.size()) {
    const size_t size = std::max(kLetterBlock, text.size());
    letters_.push_back(std::make_unique<char[]>(size));
    nextLetter_ = letters_.back().get();
    lettersLeft_ = size;
  }
  char* const at = nextLetter_;
  std::copy(text.begin(), text.end(), at);
  nextLetter_ += text.size();
  lettersLeft_ -= text.size();
  if (forms_.capacity() == forms_.size()) forms_.reserve(std::max<size_t>(1024, forms_.size() * 2));
  const auto number = static_cast<uint32_t>(forms_.size());
  forms_.emplace_back().text = std::string_view(at, text.size());
  formSlots_[i] = number;
  return number;
}

bool LongVerseIndex::WordsOf(uint32_t verse, const std::vector<uint32_t>** words, bool alone) {
  auto it = verses_.find(verse);
  if (it == verses_.end()) {
    read_.clear();
    const auto number = static_cast<int32_t>(verse);
    if (!(alone ? source_.VerseAloneWords(number, &read_) : source_.VerseWords(number, &read_))) return false;
    // The source's verses one after another, each from its first word on.
    for (size_t i = 0; i < read_.size();) {
      const auto v = static_cast<uint32_t>(read_[i].verse);
      size_t end = i;
      uint32_t count = 0;
      for (; end < read_.size() && static_cast<uint32_t>(read_[end].verse) == v; ++end) {
        count = std::max(count, read_[end].word);
      }
      std::vector<uint32_t> numbers(count, 0);
      for (size_t k = i; k < end; ++k) {
        if (read_[k].word > 0) numbers[read_[k].word - 1] = FormNumber(read_[k].text);
      }
      // Words up to the 62nd, and the 63rd of a verse that has no more, each name one
      // word of their form: the cheapest way to place a form later.
      const size_t single = count > kLastWordNumber ? kLastWordNumber - 1 : count;
      for (size_t n = 1; n <= single; ++n) {
        const uint32_t f = numbers[n - 1];
        if (f != 0 && forms_[f].singleWord == 0) forms_[f].singleWord = PositionOf(v, static_cast<uint32_t>(n));
      }
      verses_.emplace(v, std::move(numbers));  // a verse given twice keeps its first words
      i = end;
    }
    it = verses_.find(verse);
    if (it == verses_.end()) it = verses_.emplace(verse, std::vector<uint32_t>{}).first;
  }
  *words = &it->second;
  return true;
}

bool LongVerseIndex::LookUpForm(uint32_t form) {
  Form& f = forms_[form];
  std::vector<uint32_t> positions;
  int32_t key = -1;
  if (!source_.FormListHead(f.text, &key, &positions)) return false;
  forms_[form].looked = true;
  forms_[form].key = key;
  if (!positions.empty() && WordOf(positions.back()) != 0 && WordOf(positions.back()) < kLastWordNumber) {
    if (forms_[form].singleWord == 0) forms_[form].singleWord = positions.back();
    return true;
  }
  // No word below 63: the whole list came.
  if (forms_[form].singleWord == 0) {
    cachedPositions_ += positions.size();
    forms_[form].positions = std::move(positions);  // Belongs needs them all
    forms_[form].lateOnly = true;
  }
  return true;
}

bool LongVerseIndex::SettleLateOnly(uint32_t form, const std::vector<uint32_t>& entryList) {
  // Position 63 names one word in a verse of at most 63 words, and reading such a
  // verse places the form of its 63rd word. Only the verses of positions the entry
  // holds are read: were the form's word at one it does not hold, the entry would
  // not be the form's, and the form's positions would not all be the entry's.
  for (size_t i = 0; i < forms_[form].positions.size() && forms_[form].singleWord == 0; ++i) {
    const uint32_t p = forms_[form].positions[i];
    if (WordOf(p) != kLastWordNumber || !Holds(entryList, p)) continue;
    const std::vector<uint32_t>* words = nullptr;
    if (!WordsOf(VerseOf(p), &words, true)) return false;  // only its 63rd word is wanted
  }
  return true;
}

bool LongVerseIndex::PlaceForms(std::vector<uint32_t>& forms) {
  std::sort(forms.begin(), forms.end(), [this](uint32_t a, uint32_t b) { return forms_[a].text < forms_[b].text; });
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  for (const uint32_t f : forms) {
    if (!Placed(f) && !LookUpForm(f)) return false;
  }
  return true;
}

bool LongVerseIndex::Belongs(uint32_t form, int32_t key, const std::vector<uint32_t>& entryList, bool* belongs) {
  // A word of the form that a position names alone, from a verse read already or
  // else from the form's own list.
  if (form == 0) {
    *belongs = false;
    return true;
  }
  if (!Placed(form) && !LookUpForm(form)) return false;
  if (forms_[form].lateOnly && forms_[form].singleWord == 0) {
    const Form& f = forms_[form];
    if (f.key == key) {
      *belongs = true;  // the entry is the form's own list, which holds any position of it
      return true;
    }
    // Only a position at word 63 of a verse not known to be long can name a word of
    // the form alone. When the entry holds none of those, it holds no such position
    // whichever it is; and the form's positions are then not all the entry's either
    // unless there are none.
    bool anyHeld = false;
    bool anyOpen = false;
    for (const uint32_t p : f.positions) {
      if (WordOf(p) != kLastWordNumber) continue;
      const auto known = verses_.find(VerseOf(p));
      if (known != verses_.end() && known->second.size() > kLastWordNumber) continue;
      anyOpen = true;
      if (Holds(entryList, p)) {
        anyHeld = true;
        break;
      }
    }
    if (anyOpen && !anyHeld) {
      *belongs = false;
      return true;
    }
    if (anyHeld && !SettleLateOnly(form, entryList)) return false;
  }
  const Form& f = forms_[form];
  if (f.singleWord != 0) {
    *belongs = Holds(entryList, f.singleWord);
  } else if (f.key == key) {
    *belongs = true;  // the entry is the form's own list
  } else if (KindOfEntryKey(key) == EntryKeyKind::kExactForm) {
    *belongs = false;  // another form's own list
  } else {
    *belongs = std::all_of(f.positions.begin(), f.positions.end(),
                           [&entryList](uint32_t p) { return Holds(entryList, p); }) &&
               LookUpFinds(form, key);
  }
  return true;
}

bool LongVerseIndex::LookUpFinds(uint32_t form, int32_t key) {
  Form& f = forms_[form];
  if (!f.keysKnown) {
    source_.LookUpKeys(f.text, &f.lookUpKeys);
    f.keysKnown = true;
  }
  return std::find(f.lookUpKeys.begin(), f.lookUpKeys.end(), key) != f.lookUpKeys.end();
}

bool LongVerseIndex::MayBelong(uint32_t form, int32_t key) {
  if (form == 0) return false;
  if (KindOfEntryKey(key) != EntryKeyKind::kExactForm) return LookUpFinds(form, key);
  auto known = exactForms_.find(key);
  if (known == exactForms_.end()) {
    std::string text;
    if (!source_.ExactFormOf(key, &text)) text.clear();
    known = exactForms_.emplace(key, std::move(text)).first;
  }
  return known->second.empty() || known->second == forms_[form].text;
}

bool LongVerseIndex::EntryOf(int32_t key, Entry** out) {
  const auto known = entries_.find(key);
  if (known != entries_.end()) {
    *out = &known->second;
    return true;
  }
  Entry e;
  if (!source_.EntryList(key, &e.positions)) return false;
  for (uint32_t p : e.positions) {
    if (WordOf(p) == kLastWordNumber) e.atLastWord.push_back(VerseOf(p));
  }
  cachedPositions_ += e.positions.size();
  *out = &entries_.emplace(key, std::move(e)).first->second;
  return true;
}

bool LongVerseIndex::WordsInVerse(int32_t key, uint32_t verse, std::vector<uint32_t>* words) {
  Entry* e = nullptr;
  if (!EntryOf(key, &e)) return false;
  const auto late = e->inLong.find(verse);
  if (late != e->inLong.end()) {
    *words = late->second;
    return true;
  }
  words->clear();
  const auto it = WordsBelowLastWord(e->positions, verse, words);
  if (it == e->positions.end() || *it != PositionOf(verse, kLastWordNumber)) return true;
  // The list has word 63 in this verse: which of its words from the 63rd on are
  // the entry's is decided once, here, and kept.
  const std::vector<uint32_t>* verseWords = nullptr;
  if (!WordsOf(verse, &verseWords)) return false;
  if (verseWords->size() <= kLastWordNumber) {
    words->push_back(kLastWordNumber);
    return true;
  }
  std::vector<uint32_t> unplaced;
  for (size_t w = kLastWordNumber; w <= verseWords->size(); ++w) {
    const uint32_t f = (*verseWords)[w - 1];
    if (!Placed(f) && MayBelong(f, key)) unplaced.push_back(f);
  }
  if (!PlaceForms(unplaced)) return false;
  // A form still unplaced is one that cannot be the entry's.
  for (uint32_t w = kLastWordNumber; w <= verseWords->size(); ++w) {
    const uint32_t f = (*verseWords)[w - 1];
    bool belongs = false;
    if (Placed(f) && !Belongs(f, key, e->positions, &belongs)) return false;
    if (belongs) words->push_back(w);
  }
  e->inLong.emplace(verse, *words);
  return true;
}

bool LongVerseIndex::MayMatchIn(const ResolvedQuery& query, const QueryNode& node, uint32_t verse) {
  switch (node.op) {
    case QueryNode::kWord:
      for (const WordEntry& entry : query.EntriesOf(node)) {
        Entry* e = nullptr;
        if (!EntryOf(entry.key, &e)) return true;  // the failure shows when the verse is read
        const auto it = std::lower_bound(e->positions.begin(), e->positions.end(), PositionOf(verse, 0));
        if (it != e->positions.end() && VerseOf(*it) == verse) return true;
      }
      return false;
    case QueryNode::kUnion:
      return (node.left && MayMatchIn(query, *node.left, verse)) || (node.right && MayMatchIn(query, *node.right, verse));
    case QueryNode::kNear:
      return node.left && node.right && MayMatchIn(query, *node.left, verse) && MayMatchIn(query, *node.right, verse);
    case QueryNode::kNotNear: return node.left && MayMatchIn(query, *node.left, verse);
    default: return true;
  }
}

bool LongVerseIndex::MatchesBelowLastWord(const ResolvedQuery& query, const std::set<int32_t>& keys, uint32_t verse) {
  std::map<int32_t, std::vector<uint32_t>> leafWords;
  for (int32_t key : keys) {
    Entry* e = nullptr;
    if (!EntryOf(key, &e)) return false;
    WordsBelowLastWord(e->positions, verse, &leafWords[key]);
  }
  return !EvaluateNodeInVerse(query, *query.syntax.root, leafWords).empty();
}

bool LongVerseIndex::Correct(const ResolvedQuery& query, Hits& list, LongVerseDetail detail) {
  if (!query.syntax.root) return true;
  const QueryNode& root = *query.syntax.root;
  std::set<int32_t> keys;
  bool unionsOnly = true;
  CollectEntries(query, root, &keys, &unionsOnly);
  const bool versesOnly = detail == LongVerseDetail::kVerses;
  // A union holds a verse exactly when one of its entries does, whatever the words.
  if (versesOnly && unionsOnly) return true;
  // Without '~' the tree can only gain matches from words past the 62nd, so a verse
  // it matches below them is found whatever they are.
  const bool monotone = !HasExclusion(root);
  // The verses where some leaf has word 63 and the tree can match at all: the
  // merges and the verse's own words agree on every other verse (both keep only
  // words of verses that hold what each operator needs).
  std::vector<uint32_t> candidates;
  for (int32_t key : keys) {
    Entry* e = nullptr;
    if (!EntryOf(key, &e)) return false;
    candidates.insert(candidates.end(), e->atLastWord.begin(), e->atLastWord.end());
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<uint32_t> verses;
  for (uint32_t verse : candidates) {
    if (!MayMatchIn(query, root, verse)) continue;
    if (versesOnly && monotone && MatchesBelowLastWord(query, keys, verse)) continue;
    const std::vector<uint32_t>* words = nullptr;
    if (!WordsOf(verse, &words)) return false;
    if (words->size() > kLastWordNumber) verses.push_back(verse);
  }
  if (verses.empty()) return true;
  // The forms of these verses' words from the 63rd on that are still to be placed
  // and may be one of the entries' are read all at once in the dictionary's order.
  std::vector<uint32_t> unplaced;
  std::vector<int32_t> newKeys;
  for (uint32_t verse : verses) {
    newKeys.clear();
    for (int32_t key : keys) {
      if (placedFor_.insert(uint64_t{verse} << 32 | static_cast<uint32_t>(key)).second) newKeys.push_back(key);
    }
    if (newKeys.empty()) continue;  // placed for an earlier query
    const std::vector<uint32_t>* words = nullptr;
    if (!WordsOf(verse, &words)) return false;
    for (size_t w = kLastWordNumber; w <= words->size(); ++w) {
      const uint32_t f = (*words)[w - 1];
      if (!Placed(f) && std::any_of(newKeys.begin(), newKeys.end(), [&](int32_t key) { return MayBelong(f, key); })) {
        unplaced.push_back(f);
      }
    }
  }
  if (!PlaceForms(unplaced)) return false;

  std::map<int32_t, std::vector<uint32_t>> exact;
  for (uint32_t verse : verses) {
    std::map<int32_t, std::vector<uint32_t>> leafWords;
    for (int32_t key : keys) {
      if (!WordsInVerse(key, verse, &leafWords[key])) return false;
    }
    exact[static_cast<int32_t>(verse)] = EvaluateNodeInVerse(query, root, leafWords);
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
