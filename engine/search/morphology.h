#pragma once
// Russian morphology: one query word stands for all its inflected forms. The
// ending tree (closures.yx), the paradigms (paradigm.yx1, paradigm.yx) and the
// stem dictionary (mcillroy.yx0, mcillroy.yx) turn a word into entry keys; the
// exact-form dictionary (word.d2) serves words typed in capitals and the list of
// unanalysed stems (nfnd.d2) words the analysis cannot place. The result is the
// WordEntry records (word.d1) whose occurrence lists a search reads.
//
// A Morphology holds the tables of one database; its loaders are called by the
// database's opening: four take an open file, the stem dictionary its path. Each
// returns false (errno 0 for bad contents); paradigm.yx must follow paradigm.yx1
// and mcillroy.yx must follow mcillroy.yx0 and paradigm.yx (it is checked against
// them). The free functions below work on the default morphology and word index
// (the open database's).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"
#include "engine/search/ending_tree_format.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/word_entry.h"

namespace zelmar {

class WordIndex;

class Morphology {
 public:
  Morphology() = default;
  Morphology(const Morphology&) = delete;
  Morphology& operator=(const Morphology&) = delete;

  bool LoadEndingTree(std::FILE* file);       // closures.yx
  bool LoadParadigmRefs(std::FILE* file);     // paradigm.yx1
  bool LoadParadigmEndings(std::FILE* file);  // paradigm.yx, after paradigm.yx1
  bool LoadStemBlockIndex(std::FILE* file);   // mcillroy.yx0
  bool OpenStemDictionary(const char* path);  // mcillroy.yx, after all of the above
  // The same four from the bytes of their files, read whole.
  bool LoadEndingTree(FileBytes bytes);
  bool LoadParadigmRefs(FileBytes bytes);
  bool LoadParadigmEndings(FileBytes bytes);
  bool LoadStemBlockIndex(FileBytes bytes);
  void Unload();                              // frees the tables
  // As StemEntryCount below.
  int32_t StemEntryCount() const { return stemDictionaryOpen_ ? stemEntryCount_ : 0; }

  // As LookUpWord below, with the entries of words.
  int LookUpWord(WordIndex& words, std::string_view word, int capitals, std::vector<WordEntry>* result) const;
  // The keys a lower-case look-up of the word finds (as LookUpWord with no
  // capitals), without reading their records: each key once, in the order found.
  void LookUpKeys(const WordIndex& words, std::string_view word, std::vector<int32_t>* keys) const;
  // As the pieces of the look-up below.
  void EndingCandidatesOf(const char* word, int length, std::vector<EndingCandidate>* out) const;
  bool LookUpStemHash(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* paradigms) const;
  bool ParadigmHasEnding(uint32_t p, uint32_t e) const { return paradigms_.HasEnding(p, e); }

  // The partner that the last loader blamed for its file's failure; the opening
  // clears it before each file.
  const FileBlame& blame() const { return blame_; }
  void ClearBlame() { blame_.Clear(); }

 private:
  bool MatchesItsPartners(std::string_view bytes);

  // closures.yx as read: its records are walked in place.
  FileBytes endingTree_;
  ParadigmTable paradigms_;
  StemBlockIndex stemBlockIndex_;
  // mcillroy.yx, held whole once open (tens of kilobytes): a look-up reads a block
  // per candidate stem, which would otherwise be a seek and a read each.
  bool stemDictionaryOpen_ = false;
  FileBytes stemDictionaryBytes_;
  int32_t stemEntryCount_ = 0;  // entries of all blocks: the stem keys are 0 .. count-1
  // Every kStemSkipStride-th key of each block, gathered as the blocks are checked
  // at opening: a look-up walks at most that many keys of its block.
  StemBlockSkips stemSkips_;
  FileBlame blame_;
};

// The morphology that the free functions work on: the open database's, else an
// empty one.
Morphology& DefaultMorphology();
// Makes morphology the default (null: the empty one); the database module calls it.
void SetDefaultMorphology(Morphology* morphology);

// The default morphology's loaders.
bool LoadEndingTree(std::FILE* file);          // closures.yx
bool LoadParadigmRefs(std::FILE* file);        // paradigm.yx1
bool LoadParadigmEndings(std::FILE* file);     // paradigm.yx
bool LoadStemBlockIndex(std::FILE* file);      // mcillroy.yx0
bool OpenStemDictionary(const char* path);     // mcillroy.yx (kept open)
void UnloadMorphology();                       // frees the tables, closes mcillroy.yx
// The number of stem-dictionary entries: the stem keys are 0 .. count-1. 0 when
// mcillroy.yx is not open.
int32_t StemEntryCount();

// Looks a word up. word is as the lexer delivers it: code page 866, lower case
// (at most 49 characters in a query), a compound with its hyphen; capitals is the
// number of capitals the user typed in it (all of its letters: the exact form
// only). The entries found replace *result; returns their number, 0 when the word
// is not in the text. The number of entries is not limited; an entry found twice
// is kept once, where it was first found. -1 (nothing found) when the exact form
// is asked for and word.d2 cannot be read there (ExactFormEntries).
int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>* result);

// The pieces of the look-up, for tools and tests.

// The ending candidates of word[0 .. length).
void EndingCandidatesOf(const char* word, int length, std::vector<EndingCandidate>* out);
// The first entry key and the paradigm numbers of a stem hash; false when the
// stem dictionary does not hold the hash or its block cannot be read.
bool LookUpStemHash(uint32_t hash, int32_t* firstKey, std::vector<uint16_t>* paradigms);
// True when ending number e belongs to paradigm p.
bool ParadigmHasEnding(uint32_t p, uint32_t e);
// The stem length the unanalysed-stem look-up uses for a word with these
// candidates: the shortest stem of at least 3 letters among all candidates but
// the first, else the first candidate's (the whole word when there is none).
int UnanalysedStemLength(const std::vector<EndingCandidate>& candidates, int length);

}  // namespace zelmar
