#include "engine/search/word_index.h"

#include <cerrno>

#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/search/morphology.h"
#include "engine/base/file_bytes.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"
#include "engine/text/charset.h"
#include "engine/base/database_file.h"

namespace zelmar {
namespace {

WordEntryFile wordEntries;
OccurrenceFile occurrenceLists;
RelatedKeysFile relatedKeys;
DictionaryFile dictionary;
UnanalysedStems unanalysedStems;

}  // namespace

bool OpenWordEntries(const char* path) { return wordEntries.Open(path); }
bool OpenOccurrenceLists(const char* path) { return occurrenceLists.Open(path); }
bool OpenRelatedKeys(const char* path) { return relatedKeys.Open(path); }
bool OpenDictionary(const char* path) { return dictionary.Open(path); }

bool LoadUnanalysedStems(const char* path) {
  std::string bytes;
  if (!ReadWholeFile(path, kMaxUnanalysedStemsBytes, &bytes)) return false;
  if (!unanalysedStems.Load(bytes)) {
    errno = 0;
    return false;
  }
  return true;
}

namespace {

// The word.d1 records with keys in [from, to): how many, and whether their keys
// are exactly from, from + 1, ...
struct KeyRun {
  int32_t count = 0;
  bool dense = true;
};

KeyRun KeysBetween(int32_t from, int32_t to) {
  const int32_t first = wordEntries.LowerBound(from);
  const int32_t end = wordEntries.LowerBound(to);
  KeyRun run{end - first, true};
  if (run.count > 0) {
    WordEntry a;
    WordEntry b;
    wordEntries.Read(first, &a);
    wordEntries.Read(end - 1, &b);
    // Keys ascend strictly, so the first and the last tell whether none is missing.
    run.dense = a.key == from && int64_t{b.key} - a.key + 1 == run.count;
  }
  return run;
}

}  // namespace

const char* WordIndexPartnerFault() {
  // Lists that overlap or leave gaps: word.d1 locates them wrongly.
  if (wordEntries.list_bytes() != wordEntries.list_end()) return "word.d1";
  const int32_t stems = StemEntryCount();
  const int32_t stemRecords = wordEntries.LowerBound(kStemKeyLimit);
  if (stemRecords > 0) {
    WordEntry last;
    wordEntries.Read(stemRecords - 1, &last);
    if (last.key >= stems) return "word.d1";
  }
  if (relatedKeys.largest_key() >= stems) return "word.d4";
  // A count of records against the count of what they stand for: fewer records,
  // or keys with gaps, is word.d1's fault; more is the other file's.
  const KeyRun unanalysed = KeysBetween(kUnanalysedKeyBase, kExactFormKeyBase);
  if (!unanalysed.dense || unanalysed.count < unanalysedStems.count()) return "word.d1";
  if (unanalysed.count > unanalysedStems.count()) return "nfnd.d2";
  const KeyRun exact = KeysBetween(kExactFormKeyBase, INT32_MAX);
  if (exact.count < dictionary.keyed_line_count()) return "word.d1";
  if (exact.count > dictionary.keyed_line_count()) return "word.d2";
  // A stem entry without a list of its own is there for its related keys only:
  // each key missing between two stem records must be a key of word.d4.
  std::vector<int32_t> related;
  int64_t previous = -1;
  for (int32_t record = 0; record <= stemRecords; ++record) {
    WordEntry e;
    const int64_t key = record < stemRecords && wordEntries.Read(record, &e) ? e.key : stems;
    for (int64_t missing = previous + 1; missing < key; ++missing) {
      related.clear();
      if (relatedKeys.Find(static_cast<int32_t>(missing), &related) == 0) return "word.d4";
    }
    previous = key;
  }
  // Nothing lies between or after the lists.
  if (occurrenceLists.length() != wordEntries.list_end()) return "word.d3";
  return nullptr;
}

void CloseWordEntries() { wordEntries.Close(); }
void CloseOccurrenceLists() { occurrenceLists.Close(); }
void UnloadUnanalysedStems() { unanalysedStems.Clear(); }
void CloseRelatedKeys() { relatedKeys.Close(); }
void CloseDictionary() { dictionary.Close(); }

int32_t WordEntryCount() { return wordEntries.record_count(); }

bool FindWordEntry(int32_t key, WordEntry* entry) { return wordEntries.Find(key, entry); }

int RelatedKeys(int32_t key, std::vector<int32_t>* keys) { return relatedKeys.Find(key, keys); }

bool ReadOccurrenceList(const WordEntry& entry, std::string* list) { return occurrenceLists.Read(entry, list); }
std::FILE* OccurrenceListFile() { return occurrenceLists.handle(); }
int64_t OccurrenceListFileLength() { return occurrenceLists.length(); }

int DictionaryLineCount() { return dictionary.line_count(); }
std::optional<std::string> DictionaryLine(int n) { return dictionary.Line(n); }
std::optional<std::string> DictionaryHeadWord(int n) { return dictionary.HeadWord(n); }
bool DictionaryLineHasEntries(int n) { return dictionary.LineHasEntries(n); }
bool DictionaryLineKeys(int n, std::vector<int32_t>* keys) { return dictionary.LineKeys(n, keys); }
int DictionaryFind(std::string_view text) { return dictionary.Find(text); }

int ExactFormEntries(std::string_view word, std::vector<WordEntry>* result) {
  std::string windows(word);
  DosToWindowsText(windows.c_str(), windows.data());
  const int n = dictionary.Find(windows);
  const std::string* line = dictionary.StoredLine(n);
  if (line == nullptr || DictionaryHeadWordOf(*line) != windows) return 0;
  std::vector<int32_t> keys;
  dictionary.LineKeys(n, &keys);
  int appended = 0;
  for (int32_t key : keys) {
    WordEntry entry;
    if (FindWordEntry(key, &entry)) {
      result->push_back(entry);
      ++appended;
    }
  }
  return appended;
}

int32_t UnanalysedStemKey(const char* word, int length) {
  const int line = unanalysedStems.Find(word, length);
  return line < 0 ? -1 : kUnanalysedKeyBase + line;
}

int UnanalysedStemCount() { return unanalysedStems.count(); }
std::string_view UnanalysedStem(int n) { return unanalysedStems.Line(n); }

}  // namespace zelmar
