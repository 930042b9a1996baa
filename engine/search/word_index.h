#pragma once
// The word index of a database: word.d1 (entries), word.d3 (occurrence lists),
// word.d4 (related keys), word.d2 (the dictionary of word forms, code page 1251)
// and nfnd.d2 (unanalysed stems, code page 866), held by a WordIndex. The loaders
// are called by the database's opening in its fixed order; each returns false
// (errno 0 when the contents, not the system, failed) and leaves that file closed.
// The free functions below work on the default index (the open database's).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/dictionary_file.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry.h"
#include "engine/search/word_entry_file.h"

namespace zelmar {

class ListBlocks;

class WordIndex {
 public:
  WordIndex() = default;
  WordIndex(const WordIndex&) = delete;
  WordIndex& operator=(const WordIndex&) = delete;

  // Loaders.
  bool OpenWordEntries(const char* path);      // word.d1
  bool OpenOccurrenceLists(const char* path);  // word.d3
  bool LoadUnanalysedStems(const char* path);  // nfnd.d2
  bool OpenRelatedKeys(const char* path);      // word.d4
  bool OpenDictionary(const char* path);       // word.d2
  void CloseWordEntries() { wordEntries_.Close(); }
  void CloseOccurrenceLists() { occurrenceLists_.Close(); }
  void UnloadUnanalysedStems() { unanalysedStems_.Clear(); }
  void CloseRelatedKeys() { relatedKeys_.Close(); }
  void CloseDictionary() { dictionary_.Close(); }
  void Close();

  // Checks the files against one another and against the stem dictionary of
  // stemEntries entries, once all are open, as the writer leaves them: the lists
  // of word.d3 back to back and nothing after them; stem keys below the number of
  // stem entries (in word.d1 and word.d4), and a stem entry without a word.d1
  // record a key of word.d4 (else nothing could find it); one word.d1 record for
  // each stem of nfnd.d2 and for each line of word.d2 that lists a key, with
  // dense keys from their bases. Null when they agree, else the name of the file
  // at fault.
  const char* PartnerFault(int32_t stemEntries) const;

  // Number of word.d1 records.
  int32_t WordEntryCount() const { return wordEntries_.record_count(); }
  // The entry with the key; false when there is none or a read fails.
  bool FindWordEntry(int32_t key, WordEntry* entry) const { return wordEntries_.Find(key, entry); }
  // Appends the values of all word.d4 records of the key: the one the search
  // hits, then going backwards, then going forwards. Returns how many (0 if none).
  int RelatedKeys(int32_t key, std::vector<int32_t>* keys) const { return relatedKeys_.Find(key, keys); }
  // The coded occurrence list an entry locates in word.d3; false when the read fails.
  bool ReadOccurrenceList(const WordEntry& entry, std::string* list) const;
  // The blocks of word.d3 that the database's searches read (null: none): a list
  // they hold is copied from them, not read again.
  void UseListBlocks(const ListBlocks* blocks) { listBlocks_ = blocks; }
  // The open word.d3, or null, and its length in bytes.
  std::FILE* OccurrenceListFile() const { return occurrenceLists_.handle(); }
  int64_t OccurrenceListFileLength() const { return occurrenceLists_.length(); }

  // The dictionary word.d2 (code page 1251); see the free functions below.
  DictionaryFile& dictionary() { return dictionary_; }
  // As ExactFormEntries below.
  int ExactFormEntries(std::string_view word, std::vector<WordEntry>* result);
  // As UnanalysedStemKey below.
  int32_t UnanalysedStemKey(const char* word, int length) const;
  const UnanalysedStems& unanalysed_stems() const { return unanalysedStems_; }

 private:
  WordEntryFile wordEntries_;
  OccurrenceFile occurrenceLists_;
  RelatedKeysFile relatedKeys_;
  DictionaryFile dictionary_;
  UnanalysedStems unanalysedStems_;
  const ListBlocks* listBlocks_ = nullptr;
};

// The index that the free functions below work on: the open database's, else an
// empty one.
WordIndex& DefaultWordIndex();
// Makes index the default (null: the empty one); the database module calls it.
void SetDefaultWordIndex(WordIndex* index);

// The default index's loaders.
bool OpenWordEntries(const char* path);      // word.d1
bool OpenOccurrenceLists(const char* path);  // word.d3
bool LoadUnanalysedStems(const char* path);  // nfnd.d2
bool OpenRelatedKeys(const char* path);      // word.d4
bool OpenDictionary(const char* path);       // word.d2
void CloseWordEntries();
void CloseOccurrenceLists();
void UnloadUnanalysedStems();
void CloseRelatedKeys();
void CloseDictionary();

// WordIndex::PartnerFault against the default morphology's stem dictionary.
const char* WordIndexPartnerFault();

// Number of word.d1 records.
int32_t WordEntryCount();

// The entry with the key; false when there is none or a read fails.
bool FindWordEntry(int32_t key, WordEntry* entry);

// Appends the values of all word.d4 records of the key: the one the search hits,
// then going backwards, then going forwards. Returns how many (0 if none).
int RelatedKeys(int32_t key, std::vector<int32_t>* keys);

// The coded occurrence list an entry locates in word.d3; false when the read fails.
bool ReadOccurrenceList(const WordEntry& entry, std::string* list);
// The open word.d3, or null, and its length in bytes.
std::FILE* OccurrenceListFile();
int64_t OccurrenceListFileLength();

// The dictionary word.d2 (code page 1251).
int DictionaryLineCount();
// Display text of line n (its first '_' shown as a space); none out of range or
// when its block cannot be read.
std::optional<std::string> DictionaryLine(int n);
// Head word of line n in upper case (а-я made А-Я; ё stays).
std::optional<std::string> DictionaryHeadWord(int n);
// True when the part of line n after its '#' holds a digit.
bool DictionaryLineHasEntries(int n);
// The keys listed on line n that are numbers >= 0 (appended); false when the line
// cannot be read.
bool DictionaryLineKeys(int n, std::vector<int32_t>* keys);
// Where the text (1251) stands or would stand; -1 when a block cannot be read.
int DictionaryFind(std::string_view text);

// Appends to *result the entries of the exact dictionary form word (code page 866,
// lower case): the records of the keys on its line, when its head word is exactly
// the word. Returns the number appended; -1 (nothing appended) when the block of
// word.d2 that holds the word cannot be read (the file is damaged).
int ExactFormEntries(std::string_view word, std::vector<WordEntry>* result);

// 200000 + the nfnd.d2 line equal to the first length characters of word, or -1.
int32_t UnanalysedStemKey(const char* word, int length);
// Stems held from nfnd.d2, and stem n (for tools).
int UnanalysedStemCount();
std::string_view UnanalysedStem(int n);

}  // namespace zelmar
