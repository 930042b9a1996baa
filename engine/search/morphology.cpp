#include "engine/search/morphology.h"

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

std::vector<FlexNode> endingTree;
ParadigmTable paradigms;
StemBlockIndex stemBlockIndex;
// mcillroy.yx, held whole once open (tens of kilobytes): a look-up reads a block
// per candidate stem, which would otherwise be a seek and a read each.
bool stemDictionaryOpen = false;
std::string stemDictionaryBytes;
int32_t stemEntryCount = 0;  // entries of all blocks: the stem keys are 0 .. count-1

// The block of the look-up.
const uint8_t* blockBuffer = nullptr;

bool ReadBlock(size_t block) {
  blockBuffer = nullptr;
  if (!stemDictionaryOpen || block >= stemDictionaryBytes.size() / kStemBlockSize) return false;
  blockBuffer = reinterpret_cast<const uint8_t*>(stemDictionaryBytes.data()) + block * kStemBlockSize;
  return true;
}

bool Rejected() {
  errno = 0;
  return false;
}

// What one look-up gathers: the entries found, each key once.
class Gathered {
 public:
  explicit Gathered(std::vector<WordEntry>* out) : out_(out) {}
  void AddKey(int32_t key) {
    for (const WordEntry& e : *out_) {
      if (e.key == key) return;
    }
    WordEntry entry;
    if (FindWordEntry(key, &entry)) out_->push_back(entry);
  }
  size_t size() const { return out_->size(); }
  void TruncateTo(size_t n) { out_->resize(n); }

 private:
  std::vector<WordEntry>* out_;
};

// Every stem + ending split of word[0 .. length) that the stem dictionary and the
// paradigms accept adds its entry and the entry's related keys.
bool Analyse(const char* word, int length, int hyphen, Gathered* found) {
  std::vector<EndingCandidate> candidates;
  CollectEndingCandidates(endingTree, word, length, &candidates);
  bool matched = false;
  std::vector<uint16_t> numbers;
  std::vector<int32_t> keys;
  for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
    int32_t firstKey = 0;
    if (!LookUpStemHash(StemHash(std::string_view(word, static_cast<size_t>(c->stemLength))), &firstKey, &numbers)) {
      continue;
    }
    for (size_t j = 0; j < numbers.size(); ++j) {
      if (!paradigms.HasEnding(numbers[j], static_cast<uint32_t>(c->endingId))) continue;
      matched = true;
      const int32_t key = firstKey + static_cast<int32_t>(j);
      keys.assign(1, key);
      RelatedKeys(key, &keys);
      for (int32_t k : keys) found->AddKey(k);
    }
  }
  if (matched) return true;
  if (hyphen > 0) {
    // Both parts of a compound must be known; a part alone finds nothing.
    const size_t before = found->size();
    if (Analyse(word, hyphen, 0, found) && Analyse(word + hyphen + 1, length - hyphen - 1, 0, found)) return true;
    found->TruncateTo(before);
  }
  return false;
}

}  // namespace

bool LoadEndingTree(std::FILE* file) {
  std::string bytes;
  if (!ReadRestOfFile(file, &bytes)) return false;
  std::vector<FlexNode> nodes;
  if (!DecodeEndingTree(bytes, &nodes)) return Rejected();
  endingTree = std::move(nodes);
  return true;
}

bool LoadParadigmRefs(std::FILE* file) {
  std::string bytes;
  if (!ReadRestOfFile(file, &bytes)) return false;
  return paradigms.LoadRefs(bytes) || Rejected();
}

bool LoadParadigmEndings(std::FILE* file) {
  std::string bytes;
  if (!ReadRestOfFile(file, &bytes)) return false;
  if (paradigms.LoadElements(bytes)) {
    // A changed start or count in paradigm.yx1 that still lies within paradigm.yx
    // would give a paradigm other endings: its layout is then not its writer's.
    if (paradigms.RefsInWriterOrder(true)) return true;
    BlameDatabaseFile("paradigm.yx1");
    return Rejected();
  }
  // Paradigms that pass the end or endings out of order: paradigm.yx1 is the one
  // at fault when its layout is not its writer's.
  if (!paradigms.RefsInWriterOrder(false)) BlameDatabaseFile("paradigm.yx1");
  return Rejected();
}

bool LoadStemBlockIndex(std::FILE* file) {
  std::string bytes;
  if (!ReadRestOfFile(file, &bytes)) return false;
  return stemBlockIndex.Load(bytes) || Rejected();
}

namespace {

// mcillroy.yx is the last of the morphology files: it is read through once and
// checked against the three before it. When they disagree, the file the fault
// lies in is named: the blocks read alone tell whether mcillroy.yx is whole; if
// it is, an index that does not describe it is the damaged one; paradigm.yx
// must hold no element that no paradigm of paradigm.yx1 uses.
bool MatchesItsPartners(std::string_view bytes) {
  std::vector<StemBlockSummary> blocks;
  if (!SummariseStemBlocks(bytes, &blocks)) return false;
  switch (stemBlockIndex.FitOf(blocks)) {
    case StemBlockIndex::Fit::kFits:
      break;
    case StemBlockIndex::Fit::kOtherBlockCount:
      // Fewer blocks: mcillroy.yx was cut at a block boundary; more: its index lost some.
      if (blocks.size() > stemBlockIndex.block_count()) BlameDatabaseFile("mcillroy.yx0");
      return false;
    case StemBlockIndex::Fit::kOtherBases:
      // The blocks' own entry counts hold (their keys fill their key areas): the
      // bases of the index are wrong.
      BlameDatabaseFile("mcillroy.yx0");
      return false;
    case StemBlockIndex::Fit::kKeysPastSeparator:
      // A key of mcillroy.yx or a separator of mcillroy.yx0 changed: nothing in
      // the two tells which, so both are named.
      BlameEitherDatabaseFile("mcillroy.yx0");
      return false;
  }
  if (!paradigms.AllElementsUsed()) {
    // Elements after the last paradigm's: paradigm.yx1 lost paradigms when the
    // stem dictionary names paradigms past its end or its layout is not its
    // writer's, else paradigm.yx has bytes after its last paradigm. (A paradigm
    // number past the end alone is allowed: it matches no ending.)
    const bool refsLost = LargestStemParadigm(bytes) >= static_cast<int>(paradigms.paradigm_count());
    BlameDatabaseFile(refsLost || !paradigms.RefsInWriterOrder(false) ? "paradigm.yx1" : "paradigm.yx");
    return false;
  }
  stemEntryCount = 0;
  for (const StemBlockSummary& b : blocks) stemEntryCount += static_cast<int32_t>(b.entries);
  return true;
}

}  // namespace

bool OpenStemDictionary(const char* path) {
  stemDictionaryOpen = false;
  stemDictionaryBytes.clear();
  blockBuffer = nullptr;
  std::int64_t length = 0;
  std::FILE* file = OpenDatabaseFile(path, kMaxStemDictionaryBytes, &length);
  if (file == nullptr) return false;
  std::string bytes;
  bool ok = ReadRestOfFile(file, &bytes);
  int reason = errno;
  if (ok && (static_cast<std::int64_t>(bytes.size()) != length || !MatchesItsPartners(bytes))) {
    ok = false;
    reason = 0;
  }
  std::fclose(file);
  if (!ok) {
    errno = reason;
    return false;
  }
  stemDictionaryBytes = std::move(bytes);
  stemDictionaryOpen = true;
  return true;
}

int32_t StemEntryCount() { return stemDictionaryOpen ? stemEntryCount : 0; }

void UnloadMorphology() {
  endingTree.clear();
  paradigms.Clear();
  stemBlockIndex.Clear();
  stemDictionaryOpen = false;
  stemDictionaryBytes.clear();
  stemDictionaryBytes.shrink_to_fit();
  blockBuffer = nullptr;
  stemEntryCount = 0;
}

void EndingCandidatesOf(const char* word, int length, std::vector<EndingCandidate>* out) {
  CollectEndingCandidates(endingTree, word, length, out);
}

bool LookUpStemHash(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* numbers) {
  numbers->clear();
  const size_t block = stemBlockIndex.BlockOf(hash);
  if (!ReadBlock(block)) return false;
  return FindInStemBlock(blockBuffer, stemBlockIndex.Separator(block), stemBlockIndex.Base(block), hash, firstKey,
                         numbers);
}

bool ParadigmHasEnding(uint32_t p, uint32_t e) { return paradigms.HasEnding(p, e); }

int UnanalysedStemLength(const std::vector<EndingCandidate>& candidates, int length) {
  for (size_t i = candidates.size(); i-- > 1;) {
    if (candidates[i].stemLength >= 3) return candidates[i].stemLength;
  }
  return candidates.empty() ? length : candidates[0].stemLength;
}

int LookUpWord(const char* word, int length, int capitals, int hyphen, std::vector<WordEntry>* result) {
  result->clear();
  if (word == nullptr || length <= 0) return 0;
  const std::string_view w(word, static_cast<size_t>(length));
  const size_t firstHyphen = w.find('-');
  const bool hasHyphen = firstHyphen != std::string_view::npos;
  if (hyphen <= 0 || hyphen >= length || word[hyphen] != '-') hyphen = hasHyphen ? static_cast<int>(firstHyphen) : 0;

  // Typed in capitals: the exact form first.
  if (capitals == length - (hasHyphen ? 1 : 0)) ExactFormEntries(w, result);
  if (!result->empty()) return static_cast<int>(result->size());

  Gathered found(result);
  if (!Analyse(word, length, hyphen, &found)) {
    std::vector<EndingCandidate> candidates;
    CollectEndingCandidates(endingTree, word, length, &candidates);
    const int32_t key = UnanalysedStemKey(word, UnanalysedStemLength(candidates, length));
    if (key >= 0) found.AddKey(key);
  }
  return static_cast<int>(result->size());
}

}  // namespace zelmar
