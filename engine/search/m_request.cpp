#include "engine/search/m_request.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/chapter_scanner.h"
#include "engine/search/list_merge.h"
#include "engine/search/long_verses.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

// The open database as the long-verse correction reads it.
class DatabaseLongVerses : public LongVerseSource {
 public:
  bool VerseWords(int32_t verseNumber, std::map<int32_t, std::vector<std::string>>* verses) override {
    TVerse verse;
    if (!verse.Set(verseNumber)) return false;
    const int32_t chapterIndex = verse.chapter.chapterIndex;
    if (chapterIndex != chapter_) {
      // The chapter is decoded into the shared chapter buffer, which may hold the
      // text on show: it is given back as it was.
      std::string shown = std::move(chapterBuffer);
      const std::string raw = verse.chapter.Text();
      chapterBuffer = std::move(shown);
      if (raw.empty()) return false;
      chapter_ = chapterIndex;
      verses_.clear();
      ChapterScanner scanner(raw);
      ChapterToken t;
      while (scanner.Next(&t)) {
        if (t.kind != ChapterTokenKind::kWord || t.verse < 0) continue;
        std::vector<std::string>& w = verses_[t.verse];
        w.resize(static_cast<size_t>(t.word) - 1);  // a letter label is word 1
        w.emplace_back(scanner.lexer().word_view());
      }
    }
    const int32_t first = chapterStart[static_cast<size_t>(chapterIndex)];
    for (const auto& [index, words] : verses_) (*verses)[first + index] = words;
    return true;
  }

  bool EntryList(int32_t key, std::vector<uint32_t>* positions) override {
    WordEntry entry;
    std::string bytes;
    return FindWordEntry(key, &entry) && ReadOccurrenceList(entry, &bytes) && DecodeOccurrenceList(bytes, positions);
  }

  bool FormList(const std::string& form, int32_t* key, std::vector<uint32_t>* positions) override {
    std::vector<WordEntry> entries;
    std::string bytes;
    if (ExactFormEntries(form, &entries) == 0 || !ReadOccurrenceList(entries[0], &bytes)) return false;
    *key = entries[0].key;
    return DecodeOccurrenceList(bytes, positions);
  }

  bool FormFindsKey(const std::string& form, int32_t key) override {
    std::vector<WordEntry> found;
    const size_t hyphen = form.find('-');
    zelmar::LookUpWord(form.c_str(), static_cast<int>(form.size()), 0,
                       hyphen == std::string::npos ? 0 : static_cast<int>(hyphen), &found);
    for (const WordEntry& e : found) {
      if (e.key == key) return true;
    }
    return false;
  }

 private:
  int32_t chapter_ = -1;  // the chapter decoded last, its verses' words by index
  std::map<int32_t, std::vector<std::string>> verses_;
};

// What the searches have learnt about the long verses of the open database. It is
// dropped when another database is open (word.d3 opened or closed since), or when
// it grew large.
struct DatabaseLongVersesSlot {
  DatabaseLongVerses source;
  std::unique_ptr<LongVerseIndex> index;
  uint64_t changes = 0;  // OccurrenceFileChanges() when it was made
  std::FILE* lists = nullptr;
  int32_t verses = -1;
};

DatabaseLongVersesSlot& LongVersesSlot() {
  static DatabaseLongVersesSlot slot;
  return slot;
}

constexpr size_t kMaxCachedPositions = size_t{8} << 20;

}  // namespace

LongVerseIndex* OpenDatabaseLongVerses() {
  std::FILE* lists = OccurrenceListFile();
  if (lists == nullptr) return nullptr;
  DatabaseLongVersesSlot& slot = LongVersesSlot();
  const uint64_t changes = OccurrenceFileChanges();
  const bool same = slot.index && slot.changes == changes && slot.lists == lists && slot.verses == totalVerses &&
                    slot.index->CachedPositions() < kMaxCachedPositions;
  if (!same) {
    slot.source = DatabaseLongVerses();  // its decoded chapter belongs to the old database
    slot.index = std::make_unique<LongVerseIndex>(slot.source);
    slot.changes = changes;
    slot.lists = lists;
    slot.verses = totalVerses;
  }
  return slot.index.get();
}

void DropDatabaseLongVerses() { LongVersesSlot().index.reset(); }

namespace {

// The open word.d3 in blocks, each read once while it stays open: a search reads
// a few short lists, and a call into the system for each was much of its time.
// Lists longer than a few blocks are read on their own as before.
class ListBlocks {
 public:
  static constexpr uint32_t kBlock = 4096;
  static constexpr int32_t kLongest = 2 * kBlock;  // a list longer than this is read directly

  // The blocks of file, of the given length; drops what it holds of another.
  void Use(std::FILE* file, int64_t length) {
    const uint64_t changes = OccurrenceFileChanges();
    if (file == file_ && length == length_ && changes == changes_) return;
    file_ = file;
    length_ = length;
    changes_ = changes;
    blocks_.clear();
    blocks_.resize(static_cast<size_t>((length + kBlock - 1) / kBlock));
  }

  // The count bytes at offset (inside the file) into list; false when a read fails.
  bool Read(int32_t offset, int32_t count, Hits& list) {
    const auto first = static_cast<size_t>(offset / kBlock);
    const auto last = static_cast<size_t>((int64_t{offset} + count - 1) / kBlock);
    for (size_t b = first; b <= last; ++b) {
      if (!blocks_[b] && !Load(b)) return false;
    }
    const uint32_t within = static_cast<uint32_t>(offset) % kBlock;
    if (first == last) return list.AssignBytes(blocks_[first].get() + within, static_cast<uint32_t>(count));
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count));
    for (size_t b = first; b <= last; ++b) {
      const uint8_t* data = blocks_[b].get();
      const uint32_t from = b == first ? within : 0;
      const uint32_t to = std::min<uint32_t>(kBlock, static_cast<uint32_t>(int64_t{offset} + count - static_cast<int64_t>(b) * kBlock));
      bytes.insert(bytes.end(), data + from, data + to);
    }
    return list.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

 private:
  bool Load(size_t b) {
    const int64_t start = static_cast<int64_t>(b) * kBlock;
    const auto size = static_cast<size_t>(std::min<int64_t>(kBlock, length_ - start));
    auto block = std::make_unique<uint8_t[]>(kBlock);
    const int fd = ::fileno(file_);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, block.get() + done, size - done, static_cast<off_t>(start) + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file ended early
      done += static_cast<size_t>(n);
    }
    blocks_[b] = std::move(block);
    return true;
  }

  std::FILE* file_ = nullptr;
  int64_t length_ = -1;
  uint64_t changes_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

ListBlocks& OpenListBlocks() {
  static ListBlocks blocks;
  return blocks;
}

}  // namespace

ListResult DatabaseQueryIndex::ReadWordList(const WordEntry& entry) {
  std::FILE* file = OccurrenceListFile();
  if (file == nullptr) return {nullptr, kQueryReadError};
  const int64_t length = OccurrenceListFileLength();
  ListResult r;
  if (entry.listOffset >= 0 && entry.listLength > 0 && entry.listLength <= ListBlocks::kLongest &&
      int64_t{entry.listOffset} + entry.listLength <= length) {
    ListBlocks& blocks = OpenListBlocks();
    blocks.Use(file, length);
    // Room as zelmar::ReadWordList makes it: the list as it is, growing in the usual steps.
    r.list = std::make_unique<Hits>(static_cast<uint32_t>(entry.listLength) + 1, Hits::kListStep);
    if (!blocks.Read(entry.listOffset, entry.listLength, *r.list)) {
      r.list->Clear();
      r.error = kQueryReadError;
    }
  } else {
    r = zelmar::ReadWordList(file, length, entry);
  }
  // A list that its writer could not have made is damage in word.d3, which would
  // otherwise be shown as verses the word is not in: the merges check it as they
  // decode it, and FinishList a list that reached no merge.
  if (r.error == 0 && r.list) r.list->SetUnchecked(true);
  return r;
}

int DatabaseQueryIndex::FinishList(const ResolvedQuery& query, Hits& list) {
  if (list.Unchecked()) {
    if (!IsSoundOccurrenceList(list.Data(), list.Length())) return kQueryReadError;
    list.SetUnchecked(false);
  }
  LongVerseIndex* index = OpenDatabaseLongVerses();
  if (index == nullptr) return kQueryReadError;
  if (!index->Correct(query, list)) {
    DropDatabaseLongVerses();  // what it learnt before the failure may be partial
    return kQueryReadError;
  }
  return 0;
}

int DatabaseQueryIndex::LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) {
  const std::string w(word);
  const size_t hyphen = w.find('-');
  std::vector<WordEntry> found;
  const int n = zelmar::LookUpWord(w.c_str(), static_cast<int>(w.size()), capitals,
                                   hyphen == std::string::npos ? 0 : static_cast<int>(hyphen), &found);
  entries.insert(entries.end(), found.begin(), found.end());
  return n;
}

}  // namespace zelmar
