#pragma once
// The word index and morphology files of a morphology model, coded by the
// engine's own writers (each format's header beside its reader):
//   closures.yx    the ending table as a tree
//   paradigm.yx1, paradigm.yx   the paradigms as sets of ending numbers
//   mcillroy.yx0, mcillroy.yx   the stem entries by stem hash
//   word.d1, word.d3   one occurrence list per stem entry, per unanalysed stem and
//                  per exact word form of the text
//   word.d4        the related keys: every stem entry of a lexeme leads to the
//                  lexeme's other entries
//   word.d2        the dictionary: one line per word form of the text, its count
//                  and the key of its exact-form list
//   nfnd.d2        the stems of the forms no lexeme covers, as the look-up's
//                  unanalysed-stem path computes them from the ending tree
//
// Key spaces: stem entries 0 .. 199999 in the order of the stem dictionary;
// unanalysed stems 200000 + line; exact forms 1000000 + line of word.d2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/morphology_model.h"
#include "builder/text_words.h"
#include "engine/base/status.h"

namespace zelmar::builder {

struct IndexFiles {
  std::string endingTree;        // closures.yx
  std::string paradigmRefs;      // paradigm.yx1
  std::string paradigmElements;  // paradigm.yx
  std::string stemIndex;         // mcillroy.yx0
  std::string stemBlocks;        // mcillroy.yx
  std::string wordEntries;       // word.d1
  std::string dictionary;        // word.d2
  std::string occurrences;       // word.d3
  std::string relatedKeys;       // word.d4
  std::string unanalysedStems;   // nfnd.d2
};

struct IndexFigures {
  std::size_t stemEntries = 0;       // entries of the stem dictionary
  std::size_t stemBlocks = 0;
  std::size_t sharedHashes = 0;      // stem hashes that two or more stems give
  std::size_t mergedEntries = 0;     // entries merged for an equal hash and paradigm
  std::size_t stemLists = 0, unanalysedLists = 0, exactLists = 0;
  std::size_t relatedRecords = 0;
  std::size_t mostRelated = 0;       // related keys of one key, at most
  std::size_t unanalysedStems = 0;
  std::size_t dictionaryLines = 0;
  // Unanalysed forms written as names that share their stem with another form
  // (Мерари, Меред, Мерес and меряли under мер): the look-up could not tell the
  // names apart. (Forms in lower case, восшел and восшла, stay together: they are
  // mostly one word.)
  std::vector<std::string> formsSharingAStem;
};

// The files and the name each is written under, in the order of OpenDatabase.
struct NamedFile {
  const char* name;
  const std::string* bytes;
};
std::vector<NamedFile> FilesInOrder(const IndexFiles& files);

// An invalid argument naming the file when the model does not fit its format.
Status LayOutIndex(const MorphologyModel& model, const TextWords& words, IndexFiles* files,
                   IndexFigures* figures);

// Writes the files into folder; the status of the first write that failed,
// naming the file.
Status WriteIndexFiles(const IndexFiles& files, const std::string& folder);

}  // namespace zelmar::builder
