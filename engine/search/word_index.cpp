#include "engine/search/word_index.h"

#include <cerrno>

#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/search/file_bytes.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"
#include "engine/text/charset.h"

namespace zelmar {
namespace {

WordEntryFile wordEntries;
OccurrenceFile occurrenceLists;
RelatedKeysFile relatedKeys;
DictionaryFile dictionary;
UnanalysedStems unanalysedStems;

}  // namespace

bool OpenWordEntries(const char* path) { return wordEntries.Open(path); }
bool OpenOccurrenceLists(const char* path) { return occurrenceLists.Open(path, wordEntries.list_end()); }
bool OpenRelatedKeys(const char* path) { return relatedKeys.Open(path); }
bool OpenDictionary(const char* path) { return dictionary.Open(path); }

bool LoadUnanalysedStems(const char* path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  if (!unanalysedStems.Load(bytes)) {
    errno = 0;
    return false;
  }
  return true;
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
