#include "engine/search/morphology.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/base/file_bytes.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/stem_hash.h"
#include "engine/search/word_index.h"
#include "engine/base/database_file.h"

namespace zelmar {
namespace {

bool Rejected() {
  errno = 0;
  return false;
}

// What one look-up gathers: the entries found, each key once; or only their keys,
// where the records are not wanted (then a key without a record is kept too).
class Gathered {
 public:
  Gathered(const WordIndex& words, std::vector<WordEntry>* out) : words_(words), out_(out) {}
  Gathered(const WordIndex& words, std::vector<int32_t>* keys) : words_(words), keys_(keys) {}
  void AddKey(int32_t key) {
    if (keys_ != nullptr) {
      if (std::find(keys_->begin(), keys_->end(), key) == keys_->end()) keys_->push_back(key);
      return;
    }
    for (const WordEntry& e : *out_) {
      if (e.key == key) return;
    }
    WordEntry entry;
    if (words_.FindWordEntry(key, &entry)) out_->push_back(entry);
  }
  void AddRelatedKeys(int32_t key, std::vector<int32_t>* keys) const { words_.RelatedKeys(key, keys); }
  size_t size() const { return keys_ != nullptr ? keys_->size() : out_->size(); }
  void TruncateTo(size_t n) {
    if (keys_ != nullptr) {
      keys_->resize(n);
    } else {
      out_->resize(n);
    }
  }

 private:
  const WordIndex& words_;
  std::vector<WordEntry>* out_ = nullptr;
  std::vector<int32_t>* keys_ = nullptr;
};

// Every stem + ending split of word[0 .. length) that the stem dictionary and the
// paradigms accept adds its entry and the entry's related keys.
//
// The vectors are kept from one look-up to the next (their room is what is
// reused); the part of a compound is analysed only after the loop is done with them.
bool Analyse(const Morphology& morphology, const char* word, int length, int hyphen, Gathered* found) {
  thread_local std::vector<EndingCandidate> candidates;
  thread_local std::vector<uint16_t> numbers;
  thread_local std::vector<int32_t> keys;
  morphology.EndingCandidatesOf(word, length, &candidates);
  bool matched = false;
  for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
    int32_t firstKey = 0;
    if (!morphology.LookUpStemHash(StemHash(std::string_view(word, static_cast<size_t>(c->stemLength))), &firstKey, &numbers)) {
      continue;
    }
    for (size_t j = 0; j < numbers.size(); ++j) {
      if (!morphology.ParadigmHasEnding(numbers[j], static_cast<uint32_t>(c->endingId))) continue;
      matched = true;
      const int32_t key = firstKey + static_cast<int32_t>(j);
      keys.assign(1, key);
      found->AddRelatedKeys(key, &keys);
      for (int32_t k : keys) found->AddKey(k);
    }
  }
  if (matched) return true;
  if (hyphen > 0) {
    // Both parts of a compound must be known; a part alone finds nothing.
    const size_t before = found->size();
    if (Analyse(morphology, word, hyphen, 0, found) &&
        Analyse(morphology, word + hyphen + 1, length - hyphen - 1, 0, found)) {
      return true;
    }
    found->TruncateTo(before);
  }
  return false;
}

}  // namespace

namespace {

// The rest of an open file, for the loaders that take bytes.
bool ReadRest(std::FILE* file, FileBytes* bytes) {
  std::string read;
  if (!ReadRestOfFile(file, &read)) return false;
  bytes->assign(read.begin(), read.end());
  return true;
}

}  // namespace

bool Morphology::LoadEndingTree(std::FILE* file) {
  FileBytes bytes;
  return ReadRest(file, &bytes) && LoadEndingTree(std::move(bytes));
}

bool Morphology::LoadParadigmRefs(std::FILE* file) {
  FileBytes bytes;
  return ReadRest(file, &bytes) && LoadParadigmRefs(std::move(bytes));
}

bool Morphology::LoadParadigmEndings(std::FILE* file) {
  FileBytes bytes;
  return ReadRest(file, &bytes) && LoadParadigmEndings(std::move(bytes));
}

bool Morphology::LoadStemBlockIndex(std::FILE* file) {
  FileBytes bytes;
  return ReadRest(file, &bytes) && LoadStemBlockIndex(std::move(bytes));
}

bool Morphology::LoadEndingTree(FileBytes bytes) {
  if (!CheckEndingTree(std::string_view(bytes.data(), bytes.size()))) return Rejected();
  endingTree_ = std::move(bytes);
  return true;
}

bool Morphology::LoadParadigmRefs(FileBytes bytes) {
  return paradigms_.LoadRefs(std::string_view(bytes.data(), bytes.size())) || Rejected();
}

bool Morphology::LoadParadigmEndings(FileBytes bytes) {
  if (paradigms_.LoadElements(std::move(bytes))) {
    // A changed start or count in paradigm.yx1 that still lies within paradigm.yx
    // would give a paradigm other endings: its layout is then not its writer's.
    if (paradigms_.RefsInWriterOrder(true)) return true;
    blame_.Blame("paradigm.yx1");
    return Rejected();
  }
  // Paradigms that pass the end or endings out of order: paradigm.yx1 is the one
  // at fault when its layout is not its writer's.
  if (!paradigms_.RefsInWriterOrder(false)) blame_.Blame("paradigm.yx1");
  return Rejected();
}

bool Morphology::LoadStemBlockIndex(FileBytes bytes) {
  return stemBlockIndex_.Load(std::string_view(bytes.data(), bytes.size())) || Rejected();
}

// mcillroy.yx is the last of the morphology files: it is read through once and
// checked against the three before it. When they disagree, the file the fault
// lies in is named: the blocks read alone tell whether mcillroy.yx is whole; if
// it is, an index that does not describe it is the damaged one; paradigm.yx
// must hold no element that no paradigm of paradigm.yx1 uses.
bool Morphology::MatchesItsPartners(std::string_view bytes) {
  const StemBlockIndex& stemBlockIndex = stemBlockIndex_;
  const ParadigmTable& paradigms = paradigms_;
  std::vector<StemBlockSummary> blocks;
  if (!SummariseStemBlocks(bytes, &blocks, &stemSkips_)) return false;
  switch (stemBlockIndex.FitOf(blocks)) {
    case StemBlockIndex::Fit::kFits:
      break;
    case StemBlockIndex::Fit::kOtherBlockCount:
      // Fewer blocks: mcillroy.yx was cut at a block boundary; more: its index lost some.
      if (blocks.size() > stemBlockIndex.block_count()) blame_.Blame("mcillroy.yx0");
      return false;
    case StemBlockIndex::Fit::kOtherBases:
      // The blocks' own entry counts hold (their keys fill their key areas): the
      // bases of the index are wrong.
      blame_.Blame("mcillroy.yx0");
      return false;
    case StemBlockIndex::Fit::kKeysPastSeparator:
      // A key of mcillroy.yx or a separator of mcillroy.yx0 changed: nothing in
      // the two tells which, so both are named.
      blame_.BlameEither("mcillroy.yx0");
      return false;
  }
  if (!paradigms.AllElementsUsed()) {
    // Elements after the last paradigm's: paradigm.yx1 lost paradigms when the
    // stem dictionary names paradigms past its end or its layout is not its
    // writer's, else paradigm.yx has bytes after its last paradigm. (A paradigm
    // number past the end alone is allowed: it matches no ending.)
    const bool refsLost = LargestStemParadigm(bytes) >= static_cast<int>(paradigms.paradigm_count());
    blame_.Blame(refsLost || !paradigms.RefsInWriterOrder(false) ? "paradigm.yx1" : "paradigm.yx");
    return false;
  }
  stemEntryCount_ = 0;
  for (const StemBlockSummary& b : blocks) stemEntryCount_ += static_cast<int32_t>(b.entries);
  return true;
}

bool Morphology::OpenStemDictionary(const char* path) {
  stemDictionaryOpen_ = false;
  stemDictionaryBytes_.clear();
  stemSkips_.Clear();
  std::int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path, kMaxStemDictionaryBytes, &length);
  if (fd < 0) return false;
  FileBytes bytes;
  bool ok = ReadDescriptorBytes(fd, length, &bytes);
  int reason = errno;
  if (ok && (static_cast<std::int64_t>(bytes.size()) != length ||
             !MatchesItsPartners(std::string_view(bytes.data(), bytes.size())))) {
    ok = false;
    reason = 0;
  }
  ::close(fd);
  if (!ok) {
    stemSkips_.Clear();
    errno = reason;
    return false;
  }
  stemDictionaryBytes_ = std::move(bytes);
  stemDictionaryOpen_ = true;
  return true;
}

void Morphology::Unload() {
  endingTree_.clear();
  endingTree_.shrink_to_fit();
  paradigms_.Clear();
  stemBlockIndex_.Clear();
  stemDictionaryOpen_ = false;
  stemDictionaryBytes_.clear();
  stemDictionaryBytes_.shrink_to_fit();
  stemSkips_ = StemBlockSkips();
  stemEntryCount_ = 0;
  blame_.Clear();
}

void Morphology::EndingCandidatesOf(const char* word, int length, std::vector<EndingCandidate>* out) const {
  CollectEndingCandidates(std::string_view(endingTree_.data(), endingTree_.size()), word, length, out);
}

bool Morphology::LookUpStemHash(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* numbers) const {
  numbers->clear();
  const size_t block = stemBlockIndex_.BlockOf(hash);
  if (!stemDictionaryOpen_ || block + 1 >= stemSkips_.first.size()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(stemDictionaryBytes_.data()) + block * kStemBlockSize;
  const uint32_t skips = stemSkips_.first[block];
  return FindInSummarisedStemBlock(bytes, stemBlockIndex_.Separator(block), stemBlockIndex_.Base(block), hash,
                                   stemSkips_.keys.data() + skips, stemSkips_.offsets.data() + skips,
                                   stemSkips_.first[block + 1] - skips, firstKey, numbers);
}

int UnanalysedStemLength(const std::vector<EndingCandidate>& candidates, int length) {
  for (size_t i = candidates.size(); i-- > 1;) {
    if (candidates[i].stemLength >= 3) return candidates[i].stemLength;
  }
  return candidates.empty() ? length : candidates[0].stemLength;
}

namespace {

// The entries of a lower-case look-up: its analyses, else its unanalysed stem. A
// compound is analysed at its first hyphen.
void Gather(const Morphology& morphology, const WordIndex& words, std::string_view w, Gathered* found) {
  const char* word = w.data();
  const int length = static_cast<int>(w.size());
  const size_t firstHyphen = w.find('-');
  const int hyphen = firstHyphen != std::string_view::npos ? static_cast<int>(firstHyphen) : 0;
  if (!Analyse(morphology, word, length, hyphen, found)) {
    std::vector<EndingCandidate> candidates;
    morphology.EndingCandidatesOf(word, length, &candidates);
    const int32_t key = words.UnanalysedStemKey(word, UnanalysedStemLength(candidates, length));
    if (key >= 0) found->AddKey(key);
  }
}

}  // namespace

int Morphology::LookUpWord(WordIndex& words, std::string_view w, int capitals, std::vector<WordEntry>* result) const {
  result->clear();
  if (w.empty()) return 0;
  const int length = static_cast<int>(w.size());
  const bool hasHyphen = w.find('-') != std::string_view::npos;

  // Typed in capitals: the exact form first.
  if (capitals == length - (hasHyphen ? 1 : 0) && words.ExactFormEntries(w, result) < 0) return -1;
  if (!result->empty()) return static_cast<int>(result->size());

  Gathered found(words, result);
  Gather(*this, words, w, &found);
  return static_cast<int>(result->size());
}

void Morphology::LookUpKeys(const WordIndex& words, std::string_view w, std::vector<int32_t>* keys) const {
  keys->clear();
  if (w.empty()) return;
  Gathered found(words, keys);
  Gather(*this, words, w, &found);
}


namespace {

Morphology* defaultMorphology = nullptr;

}  // namespace

Morphology& DefaultMorphology() {
  static Morphology* const own = new Morphology;  // never destroyed, as the text store's
  return defaultMorphology != nullptr ? *defaultMorphology : *own;
}

void SetDefaultMorphology(Morphology* morphology) { defaultMorphology = morphology; }

bool LoadEndingTree(std::FILE* file) { return DefaultMorphology().LoadEndingTree(file); }
bool LoadParadigmRefs(std::FILE* file) { return DefaultMorphology().LoadParadigmRefs(file); }
bool LoadParadigmEndings(std::FILE* file) { return DefaultMorphology().LoadParadigmEndings(file); }
bool LoadStemBlockIndex(std::FILE* file) { return DefaultMorphology().LoadStemBlockIndex(file); }
bool OpenStemDictionary(const char* path) { return DefaultMorphology().OpenStemDictionary(path); }
void UnloadMorphology() { DefaultMorphology().Unload(); }
int32_t StemEntryCount() { return DefaultMorphology().StemEntryCount(); }

int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>* result) {
  return DefaultMorphology().LookUpWord(DefaultWordIndex(), word, capitals, result);
}

void EndingCandidatesOf(const char* word, int length, std::vector<EndingCandidate>* out) {
  DefaultMorphology().EndingCandidatesOf(word, length, out);
}

bool LookUpStemHash(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* paradigms) {
  return DefaultMorphology().LookUpStemHash(hash, firstKey, paradigms);
}

bool ParadigmHasEnding(uint32_t p, uint32_t e) { return DefaultMorphology().ParadigmHasEnding(p, e); }

}  // namespace zelmar
