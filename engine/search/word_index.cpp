#include "engine/search/word_index.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/search/list_blocks.h"
#include "engine/search/morphology.h"
#include "engine/base/file_bytes.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/related_keys_file.h"
#include "engine/search/unanalysed_stems_file.h"
#include "engine/search/word_entry_file.h"
#include "engine/text/charset.h"
#include "engine/base/database_file.h"

namespace zelmar {

bool WordIndex::OpenWordEntries(const char* path) {
  // The stem keys without a record are checked against word.d4 once it is open,
  // and the records of each kind of key counted against their partners: the open
  // notes where each kind begins.
  wordEntries_.SetGapLimit(kStemKeyLimit);
  wordEntries_.SetKeyBounds({INT32_MIN, kStemKeyLimit, kUnanalysedKeyBase, kExactFormKeyBase, INT32_MAX});
  return wordEntries_.Open(path);
}
bool WordIndex::OpenOccurrenceLists(const char* path) { return occurrenceLists_.Open(path); }
bool WordIndex::OpenRelatedKeys(const char* path) { return relatedKeys_.Open(path); }
bool WordIndex::OpenDictionary(const char* path) { return dictionary_.Open(path); }

bool WordIndex::ReadOccurrenceList(const WordEntry& entry, std::string* list) const {
  if (listBlocks_ != nullptr &&
      listBlocks_->CopyHeld(occurrenceLists_.handle(), entry.listOffset, entry.listLength, list)) {
    return true;
  }
  return occurrenceLists_.Read(entry, list);
}

bool WordIndex::LoadUnanalysedStems(const char* path) {
  FileBytes bytes;
  if (!ReadWholeFile(path, kMaxUnanalysedStemsBytes, &bytes)) return false;
  if (!unanalysedStems_.Load(std::move(bytes))) {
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

KeyRun KeysBetween(const WordEntryFile& wordEntries, int32_t from, int32_t to) {
  const WordEntryFile::KeyRange range = wordEntries.RecordsBetween(from, to);
  KeyRun run{range.end - range.first, true};
  // Keys ascend strictly, so the first and the last tell whether none is missing.
  if (run.count > 0) run.dense = range.firstKey == from && int64_t{range.lastKey} - range.firstKey + 1 == run.count;
  return run;
}

}  // namespace

void WordIndex::Close() {
  CloseDictionary();
  CloseRelatedKeys();
  UnloadUnanalysedStems();
  CloseOccurrenceLists();
  CloseWordEntries();
}

const char* WordIndex::PartnerFault(int32_t stemEntries) const {
  const WordEntryFile& wordEntries = wordEntries_;
  const RelatedKeysFile& relatedKeys = relatedKeys_;
  // Lists that overlap or leave gaps: word.d1 locates them wrongly.
  if (wordEntries.list_bytes() != wordEntries.list_end()) return "word.d1";
  const int32_t stems = stemEntries;
  const WordEntryFile::KeyRange stemRecords = wordEntries.RecordsBetween(INT32_MIN, kStemKeyLimit);
  int64_t lastStemKey = -1;
  if (stemRecords.end > 0) {
    if (stemRecords.lastKey >= stems) return "word.d1";
    lastStemKey = stemRecords.lastKey;
  }
  if (relatedKeys.largest_key() >= stems) return "word.d4";
  // A count of records against the count of what they stand for: fewer records,
  // or keys with gaps, is word.d1's fault; more is the other file's.
  const KeyRun unanalysed = KeysBetween(wordEntries, kUnanalysedKeyBase, kExactFormKeyBase);
  if (!unanalysed.dense || unanalysed.count < unanalysedStems_.count()) return "word.d1";
  if (unanalysed.count > unanalysedStems_.count()) return "nfnd.d2";
  const KeyRun exact = KeysBetween(wordEntries, kExactFormKeyBase, INT32_MAX);
  if (exact.count < dictionary_.keyed_line_count()) return "word.d1";
  if (exact.count > dictionary_.keyed_line_count()) return "word.d2";
  // A stem entry without a list of its own is there for its related keys only:
  // each key missing between two stem records must be a key of word.d4.
  // Both ascend by key: one walk through the gaps the open of word.d1 saw below
  // the stem keys, and through word.d4, not a search per missing key.
  const int32_t relatedCount = relatedKeys.record_count();
  int32_t cursor = 0;  // the first word.d4 record whose key may still be asked for
  // Its key (above every key past the last record), read once per record.
  const auto keyAt = [&](int32_t i) { return i < relatedCount ? int64_t{relatedKeys.KeyOf(i)} : INT64_MAX; };
  int64_t cursorKey = keyAt(0);
  const auto related = [&](int64_t from, int64_t to) {
    for (int64_t missing = from; missing < to; ++missing) {
      while (cursorKey < missing) cursorKey = keyAt(++cursor);
      if (cursorKey != missing) return false;
    }
    return true;
  };
  for (const auto& [from, to] : wordEntries.gaps()) {
    if (!related(from, to)) return "word.d4";
  }
  if (!related(lastStemKey + 1, stems)) return "word.d4";
  // Nothing lies between or after the lists.
  if (occurrenceLists_.length() != wordEntries.list_end()) return "word.d3";
  return nullptr;
}

int WordIndex::ExactFormEntries(std::string_view word, std::vector<WordEntry>* result) {
  // The word in code page 1251, on the stack: no head word is longer than a line,
  // so a longer word is none (but is still looked for, as a read may fail).
  char buffer[kMaxDictionaryLine + 2];
  std::string longer;
  char* text = buffer;
  if (word.size() >= sizeof buffer) {
    longer.resize(word.size());
    text = longer.data();
  }
  std::memcpy(text, word.data(), word.size());
  text[word.size()] = '\0';
  DosToWindowsText(text, text);
  const std::string_view windows(text, word.size());
  const int n = dictionary_.Find(windows);
  if (n < 0) return -1;
  const std::optional<std::string_view> line = dictionary_.StoredLine(n);
  if (!line) return -1;
  if (DictionaryHeadWordOf(*line) != windows) return 0;
  std::vector<int32_t> keys;
  dictionary_.LineKeys(n, &keys);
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

int32_t WordIndex::UnanalysedStemKey(const char* word, int length) const {
  const int line = unanalysedStems_.Find(word, length);
  return line < 0 ? -1 : kUnanalysedKeyBase + line;
}

namespace {

WordIndex* defaultIndex = nullptr;

}  // namespace

WordIndex& DefaultWordIndex() {
  static WordIndex* const own = new WordIndex;  // never destroyed, as the text store's
  return defaultIndex != nullptr ? *defaultIndex : *own;
}

void SetDefaultWordIndex(WordIndex* index) { defaultIndex = index; }

bool OpenWordEntries(const char* path) { return DefaultWordIndex().OpenWordEntries(path); }
bool OpenOccurrenceLists(const char* path) { return DefaultWordIndex().OpenOccurrenceLists(path); }
bool LoadUnanalysedStems(const char* path) { return DefaultWordIndex().LoadUnanalysedStems(path); }
bool OpenRelatedKeys(const char* path) { return DefaultWordIndex().OpenRelatedKeys(path); }
bool OpenDictionary(const char* path) { return DefaultWordIndex().OpenDictionary(path); }
const char* WordIndexPartnerFault() { return DefaultWordIndex().PartnerFault(StemEntryCount()); }

void CloseWordEntries() { DefaultWordIndex().CloseWordEntries(); }
void CloseOccurrenceLists() { DefaultWordIndex().CloseOccurrenceLists(); }
void UnloadUnanalysedStems() { DefaultWordIndex().UnloadUnanalysedStems(); }
void CloseRelatedKeys() { DefaultWordIndex().CloseRelatedKeys(); }
void CloseDictionary() { DefaultWordIndex().CloseDictionary(); }

int32_t WordEntryCount() { return DefaultWordIndex().WordEntryCount(); }
bool FindWordEntry(int32_t key, WordEntry* entry) { return DefaultWordIndex().FindWordEntry(key, entry); }
int RelatedKeys(int32_t key, std::vector<int32_t>* keys) { return DefaultWordIndex().RelatedKeys(key, keys); }
bool ReadOccurrenceList(const WordEntry& entry, std::string* list) {
  return DefaultWordIndex().ReadOccurrenceList(entry, list);
}
std::FILE* OccurrenceListFile() { return DefaultWordIndex().OccurrenceListFile(); }
int64_t OccurrenceListFileLength() { return DefaultWordIndex().OccurrenceListFileLength(); }

int DictionaryLineCount() { return DefaultWordIndex().dictionary().line_count(); }
std::optional<std::string> DictionaryLine(int n) { return DefaultWordIndex().dictionary().Line(n); }
std::optional<std::string> DictionaryHeadWord(int n) { return DefaultWordIndex().dictionary().HeadWord(n); }
bool DictionaryLineHasEntries(int n) { return DefaultWordIndex().dictionary().LineHasEntries(n); }
bool DictionaryLineKeys(int n, std::vector<int32_t>* keys) { return DefaultWordIndex().dictionary().LineKeys(n, keys); }
int DictionaryFind(std::string_view text) { return DefaultWordIndex().dictionary().Find(text); }

int ExactFormEntries(std::string_view word, std::vector<WordEntry>* result) {
  return DefaultWordIndex().ExactFormEntries(word, result);
}
int32_t UnanalysedStemKey(const char* word, int length) { return DefaultWordIndex().UnanalysedStemKey(word, length); }
int UnanalysedStemCount() { return DefaultWordIndex().unanalysed_stems().count(); }
std::string_view UnanalysedStem(int n) { return DefaultWordIndex().unanalysed_stems().Line(n); }

}  // namespace zelmar
