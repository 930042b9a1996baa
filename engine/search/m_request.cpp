#include "engine/search/m_request.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/coding.h"
#include "engine/search/chapter_scanner.h"
#include "engine/search/dictionary_file.h"
#include "engine/search/entry_keys.h"
#include "engine/search/list_blocks.h"
#include "engine/search/list_merge.h"
#include "engine/search/list_skips.h"
#include "engine/search/long_verses.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/text/verse_offsets_format.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

// The parts of data, the open database's where data has none.
TextStore& TextOf(const SearchData& data) { return data.text != nullptr ? *data.text : DefaultTextStore(); }
WordIndex& WordsOf(const SearchData& data) { return data.words != nullptr ? *data.words : DefaultWordIndex(); }
Morphology& MorphologyOf(const SearchData& data) {
  return data.morphology != nullptr ? *data.morphology : DefaultMorphology();
}

// The default database's blocks.
ListBlocks& DefaultListBlocks() {
  static ListBlocks blocks;
  return blocks;
}

// A database as the long-verse correction reads it.
class DatabaseLongVerses : public LongVerseSource {
 public:
  explicit DatabaseLongVerses(SearchData data = SearchData()) : data_(data) {}

  bool VerseWords(int32_t verseNumber, std::vector<SourceWord>* words) override {
    TVerse verse(data_.text);
    if (!verse.Set(verseNumber)) return false;
    const int32_t chapterIndex = verse.chapter.chapterIndex;
    if (chapterIndex != chapter_) {
      // The chapter is decoded into the store's chapter buffer, which may hold the
      // text on show: it is given back as it was.
      std::string& buffer = TextOf(data_).chapter_buffer();
      std::string shown = std::move(buffer);
      const std::string raw = verse.chapter.Text();
      buffer = std::move(shown);
      if (raw.empty()) return false;
      chapter_ = chapterIndex;
      const int32_t first = TextOf(data_).chapter_starts()[static_cast<size_t>(chapterIndex)];
      chapterWords_.Scan(raw, first, false);
    }
    chapterWords_.AppendTo(words);
    return true;
  }

  bool VerseAloneWords(int32_t verseNumber, std::vector<SourceWord>* words) override {
    return OwnLinesWords(verseNumber, words) || VerseWords(verseNumber, words);
  }

  bool EntryList(int32_t key, std::vector<uint32_t>* positions) override {
    WordEntry entry;
    std::string_view bytes;
    if (!WordsOf(data_).FindWordEntry(key, &entry) || !ReadList(entry, entry.listLength, &bytes) || bytes.empty()) {
      return false;
    }
    // As DecodeOccurrenceList, into room for a position a byte: the list of a word
    // such as «и» holds tens of thousands, nearly all of one byte.
    positions->resize(bytes.size());
    uint32_t* out = positions->data();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = p + bytes.size();
    uint64_t position = 0;
    while (p != end) {
      uint32_t delta = *p;
      if (delta < 0x80) {
        ++p;
      } else {
        const int used = ReadPackedNumber(p, static_cast<size_t>(end - p), &delta);
        if (used == 0) return false;
        p += used;
      }
      position += delta;
      if (delta == 0 || position > UINT32_MAX) return false;
      *out++ = static_cast<uint32_t>(position);
    }
    positions->resize(static_cast<size_t>(out - positions->data()));
    return true;
  }

  bool FormListHead(std::string_view form, int32_t* key, std::vector<uint32_t>* positions) override {
    std::vector<WordEntry> entries;
    if (WordsOf(data_).ExactFormEntries(form, &entries) <= 0) return false;
    const WordEntry& entry = entries[0];
    *key = entry.key;
    positions->clear();
    // Nearly every form names a word below 63 at its first position: a few bytes
    // are read, and more only while none has come.
    int32_t read = 0;
    uint64_t position = 0;
    for (int64_t want = 16; read < entry.listLength; want *= 8) {
      const auto count = static_cast<int32_t>(std::min<int64_t>(entry.listLength, want));
      std::string_view bytes;
      if (!ReadList(entry, count, &bytes)) return false;
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
      while (read < count) {
        uint32_t delta = 0;
        const int used = ReadPackedNumber(p + read, static_cast<size_t>(count - read), &delta);
        if (used == 0) {
          if (count < entry.listLength) break;  // the number goes on past what was read
          return false;
        }
        if (delta == 0 || position + delta > UINT32_MAX) return false;
        position += delta;
        read += used;
        positions->push_back(static_cast<uint32_t>(position));
        const uint32_t word = static_cast<uint32_t>(position) & 63u;
        if (word != 0 && word < kLastWordNumber) return true;
      }
    }
    return true;
  }

  void LookUpKeys(std::string_view form, std::vector<int32_t>* keys) override {
    MorphologyOf(data_).LookUpKeys(WordsOf(data_), form, keys);
  }

  bool ExactFormOf(int32_t key, std::string* form) override {
    // The builder gives the form on line n of word.d2 the key 1,000,000 + n; that
    // line is taken only when its keys say so.
    DictionaryFile& dictionary = WordsOf(data_).dictionary();
    const int64_t n = int64_t{key} - kExactFormKeyBase;
    if (n < 0 || n >= dictionary.line_count()) return false;
    std::vector<int32_t> keys;
    if (!dictionary.LineKeys(static_cast<int>(n), &keys) || std::find(keys.begin(), keys.end(), key) == keys.end()) {
      return false;
    }
    const std::optional<std::string_view> line = dictionary.StoredLine(static_cast<int>(n));
    if (!line) return false;
    const std::string head(DictionaryHeadWordOf(*line));  // lower case, code page 1251
    if (head.empty()) return false;
    form->assign(head.size(), '\0');
    WindowsToDosText(head.c_str(), form->data());
    return true;
  }

 private:
  // The first count bytes of the entry's list (count at most its length), read
  // straight from word.d3 into one buffer: nearly always a few bytes of a list no
  // search needs, and reading it through the searches' 4 KiB blocks touched a
  // fresh page of memory for each.
  bool ReadList(const WordEntry& entry, int32_t count, std::string_view* bytes) {
    if (entry.listLength <= 0 || count <= 0 || count > entry.listLength) return false;
    WordEntry part = entry;
    part.listLength = count;
    if (!WordsOf(data_).ReadOccurrenceList(part, &bytes_)) return false;
    *bytes = bytes_;
    return true;
  }

  // The words of a numbered verse from its own lines, where text.d1 says they are:
  // false (the chapter is read instead) without text.d1, for a lettered verse, or
  // when the lines are not the verse's (the first its verse line with its number, no
  // other verse line, ending where the record says).
  bool OwnLinesWords(int32_t verseNumber, std::vector<SourceWord>* words) {
    TVerse verse(data_.text);
    if (!verse.Set(verseNumber) || verse.letter != 0) return false;
    TextStore& store = TextOf(data_);
    std::FILE* const offsets = store.verse_offset_file();
    CodedFile* const text = store.text_file();
    VerseOffset entry;
    if (offsets == nullptr || text == nullptr || !ReadVerseOffset(offsets, verseNumber, &entry)) return false;
    const BibleChapter& record = store.chapters()[static_cast<size_t>(verse.chapter.chapterIndex)];
    const uint64_t start = entry.verseOffset;
    const uint64_t chapterEnd = uint64_t{record.textOffset} + record.textLength;
    if (start <= record.textOffset || start >= chapterEnd) return false;
    const uint64_t length = std::min<uint64_t>(entry.verseLength, chapterEnd - start);
    if (!SeekCodedFile(text, static_cast<uint32_t>(start))) return false;
    const std::string label = std::to_string(verse.numberInChapter);
    raw_.clear();
    char line[kMaxChapterLineLength + 1];
    for (bool first = true;; first = false) {
      const long offset = CodedFileOffset(text);
      if (offset < 0) return false;
      if (static_cast<uint64_t>(offset) - start >= length) {
        if (static_cast<uint64_t>(offset) - start != length) return false;
        break;
      }
      if (DecodeString(line, kMaxChapterLineLength, text) == nullptr) return false;
      const bool verseLine = line[0] == kVerseMark;
      if (verseLine != first) return false;
      if (first && (std::strncmp(line + 1, label.c_str(), label.size()) != 0 ||
                    (line[1 + label.size()] != ' ' && line[1 + label.size()] != '\0'))) {
        return false;
      }
      raw_ += line;
      if (raw_.back() != ' ') raw_ += ' ';
    }
    if (!ownWords_.Scan(raw_, verseNumber, true)) return false;
    ownWords_.AppendTo(words);
    return true;
  }

  // The words of a raw text as the chapter scanner numbers them, their letters one
  // after another and each word as where it starts and ends.
  struct ScannedWords {
    struct Word {
      int32_t verse;
      uint32_t word;
      uint32_t start;
      uint32_t length;
    };
    std::string letters;
    std::vector<Word> words;

    // The verses numbered from first; false when oneVerse and a second verse begins.
    bool Scan(std::string_view raw, int32_t first, bool oneVerse) {
      letters.clear();
      words.clear();
      // Room at once: growing step by step touched fresh memory at each step.
      letters.reserve(raw.size());
      words.reserve(raw.size() / 4);
      ChapterScanner scanner(raw);
      ChapterToken t;
      while (scanner.Next(&t)) {
        if (t.kind != ChapterTokenKind::kWord || t.verse < 0) continue;
        if (oneVerse && t.verse != 0) return false;
        const std::string_view w = scanner.lexer().word_view();
        words.push_back({first + t.verse, static_cast<uint32_t>(t.word), static_cast<uint32_t>(letters.size()),
                         static_cast<uint32_t>(w.size())});
        letters.append(w);
      }
      return true;
    }
    void AppendTo(std::vector<SourceWord>* out) const {
      out->reserve(out->size() + words.size());
      for (const Word& w : words) {
        out->push_back({w.verse, w.word, std::string_view(letters).substr(w.start, w.length)});
      }
    }
  };
  SearchData data_;
  int32_t chapter_ = -1;  // the chapter decoded last, its words as the text gives them
  ScannedWords chapterWords_;
  std::string raw_;  // the lines of the verse read alone last, and its words
  ScannedWords ownWords_;
  std::string bytes_;
};

constexpr size_t kMaxCachedPositions = size_t{8} << 20;

}  // namespace

// What the searches have learnt about the long verses of a database. It is
// dropped when another database is open (a different word.d3), or when it grew large.
struct LongVerseCache::Slot {
  SearchData data;
  DatabaseLongVerses source;
  std::unique_ptr<LongVerseIndex> index;
  uint64_t changes = 0;  // OccurrenceFileChanges() when it was made
  std::FILE* lists = nullptr;
  int32_t verses = -1;
};

namespace {

LongVerseCache& DefaultLongVerses() {
  static LongVerseCache cache{SearchData()};
  return cache;
}

}  // namespace

LongVerseCache::LongVerseCache(SearchData data) : slot_(std::make_unique<Slot>()) {
  data.longVerses = nullptr;
  slot_->data = data;
}

LongVerseCache::~LongVerseCache() = default;

LongVerseIndex* LongVerseCache::Index() {
  Slot& slot = *slot_;
  // The open word.d3 is known by its handle and the count of opens and closes: a
  // stat of the file at every search was much of a short search's time.
  std::FILE* lists = WordsOf(slot.data).OccurrenceListFile();
  if (lists == nullptr) return nullptr;
  const uint64_t changes = OccurrenceFileChanges();
  const int32_t verses = TextOf(slot.data).total_verses();
  const bool same = slot.index && slot.changes == changes && slot.lists == lists && slot.verses == verses &&
                    slot.index->CachedPositions() < kMaxCachedPositions;
  if (!same) {
    slot.source = DatabaseLongVerses(slot.data);  // its decoded chapter belongs to the old database
    slot.index = std::make_unique<LongVerseIndex>(slot.source);
    slot.changes = changes;
    slot.lists = lists;
    slot.verses = verses;
  }
  return slot.index.get();
}

void LongVerseCache::Drop() { slot_->index.reset(); }

std::unique_ptr<LongVerseSource> MakeDatabaseLongVerses(SearchData data) {
  return std::make_unique<DatabaseLongVerses>(data);
}

LongVerseIndex* OpenDatabaseLongVerses() { return DefaultLongVerses().Index(); }

void DropDatabaseLongVerses() { DefaultLongVerses().Drop(); }

ListResult DatabaseQueryIndex::ReadWordList(const WordEntry& entry) {
  const WordIndex& words = WordsOf(data_);
  std::FILE* file = words.OccurrenceListFile();
  if (file == nullptr) return {nullptr, kQueryReadError};
  const int64_t length = words.OccurrenceListFileLength();
  if (entry.listOffset < 0 || entry.listLength <= 0 || int64_t{entry.listOffset} + entry.listLength > length) {
    return zelmar::ReadWordList(file, length, entry);  // refused there as before
  }
  ListBlocks& blocks = data_.lists != nullptr ? *data_.lists : DefaultListBlocks();
  blocks.Use(file, length);
  if (!blocks.Ready()) {
    ListResult r = zelmar::ReadWordList(file, length, entry);
    if (r.error == 0 && r.list) r.list->SetUnchecked(true);  // checked by the merges
    return r;
  }
  // Room as zelmar::ReadWordList makes it: the list as it is, growing in the usual steps.
  const uint32_t room = static_cast<uint32_t>(entry.listLength) < Hits::kListCapacity
                            ? static_cast<uint32_t>(entry.listLength) + 1
                            : Hits::kListCapacity;
  ListResult r;
  r.list = std::make_unique<Hits>(room, Hits::kListStep);
  if (!blocks.Read(entry.listOffset, entry.listLength, *r.list)) {
    r.list->Clear();
    r.error = kQueryReadError;
    return r;
  }
  // A list that its writer could not have made is damage in word.d3, which would
  // otherwise be shown as verses the word is not in: it is checked at its first
  // read, and one that fails is left to the merges (or FinishList) to refuse.
  if (const ListSkips* skips = blocks.Checked(entry, *r.list)) {
    skips_.emplace_back(r.list.get(), skips);
  } else {
    r.list->SetUnchecked(true);
  }
  return r;
}

namespace {

// Skipping through the longer side pays when it jumps further than it reads: each
// position of the shorter side costs every list of the longer a search of its table
// and part of a sample's positions, where the merge of decoded lists reads every
// position once (a byte is about a position). Measured on the text: from about three
// times as long, with one or two lists on the longer side.
constexpr uint64_t kSkipRatio = 3;

bool SkippingPays(uint64_t shortBytes, uint64_t longBytes, size_t longLists) {
  return longBytes >= kSkipRatio * shortBytes * ((longLists + 1) / 2);
}

uint64_t Bytes(const std::vector<std::unique_ptr<Hits>>& lists) {
  uint64_t n = 0;
  for (const std::unique_ptr<Hits>& l : lists) n += l ? l->Length() : 0;
  return n;
}

std::vector<std::unique_ptr<Hits>> One(std::unique_ptr<Hits> list) {
  std::vector<std::unique_ptr<Hits>> lists;
  lists.push_back(std::move(list));
  return lists;
}

}  // namespace

ListResult DatabaseQueryIndex::Proximity(int32_t lo, int32_t hi, bool notNear,
                                         std::vector<std::unique_ptr<Hits>> left,
                                         std::vector<std::unique_ptr<Hits>> right) {
  // The tables of these lists are taken off: the lists end with this merge. A side
  // is skipped through only when each of its lists has one.
  const auto take = [&](const std::vector<std::unique_ptr<Hits>>& lists, std::vector<const ListSkips*>& skips) {
    bool all = true;
    for (const std::unique_ptr<Hits>& l : lists) {
      const auto it = std::find_if(skips_.begin(), skips_.end(), [&l](const auto& e) { return e.first == l.get(); });
      if (l == nullptr || it == skips_.end()) {
        all = false;
        skips.push_back(nullptr);
        continue;
      }
      skips.push_back(it->second);
      skips_.erase(it);
    }
    return all;
  };
  std::vector<const ListSkips*> leftSkips, rightSkips;
  const bool leftTabled = take(left, leftSkips);
  const bool rightTabled = take(right, rightSkips);
  const uint64_t a = Bytes(left), b = Bytes(right);
  // The longer side is skipped through (for '~' only the right one can be).
  const bool rightLonger = notNear || b >= a;
  const bool pays = rightLonger ? rightTabled && SkippingPays(a, b, right.size())
                                : leftTabled && SkippingPays(b, a, left.size());
  // Or, for a distance, when the verses both sides have are few (by their verse
  // bits): only those are looked at, whatever the lengths.
  thread_local std::vector<uint64_t> room;
  const std::vector<uint64_t>* common =
      notNear || !leftTabled || !rightTabled ? nullptr : CommonVerses(leftSkips, rightSkips, &room);
  if (pays || common != nullptr) {
    return NearOfUnionsSkipping(lo, hi, notNear, std::move(left), leftSkips, std::move(right), rightSkips, common);
  }
  if (left.size() == 1 && right.size() == 1) {
    return notNear ? QueryIndex::NotNearLists(lo, hi, std::move(left[0]), std::move(right[0]))
                   : QueryIndex::NearLists(lo, hi, std::move(left[0]), std::move(right[0]));
  }
  return notNear ? QueryIndex::NotNearOfUnions(lo, hi, std::move(left), std::move(right))
                 : QueryIndex::NearOfUnions(lo, hi, std::move(left), std::move(right));
}

ListResult DatabaseQueryIndex::NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                         std::unique_ptr<Hits> right) {
  return Proximity(lo, hi, false, One(std::move(left)), One(std::move(right)));
}

ListResult DatabaseQueryIndex::NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                            std::unique_ptr<Hits> right) {
  return Proximity(lo, hi, true, One(std::move(left)), One(std::move(right)));
}

ListResult DatabaseQueryIndex::NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                            std::vector<std::unique_ptr<Hits>> right) {
  return Proximity(lo, hi, false, std::move(left), std::move(right));
}

ListResult DatabaseQueryIndex::NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                               std::vector<std::unique_ptr<Hits>> right) {
  return Proximity(lo, hi, true, std::move(left), std::move(right));
}

ListResult DatabaseQueryIndex::NearOfAll(int32_t lo, int32_t hi,
                                         std::vector<std::vector<std::unique_ptr<Hits>>> operands) {
  const auto tableOf = [this](const std::unique_ptr<Hits>& l) {
    const auto it = std::find_if(skips_.begin(), skips_.end(), [&l](const auto& e) { return e.first == l.get(); });
    return l == nullptr || it == skips_.end() ? skips_.end() : it;
  };
  for (const auto& lists : operands) {
    for (const std::unique_ptr<Hits>& l : lists) {
      if (tableOf(l) == skips_.end()) return QueryIndex::NearOfAll(lo, hi, std::move(operands));
    }
  }
  // The tables are taken off: the lists end with this merge.
  std::vector<std::vector<const ListSkips*>> skips(operands.size());
  for (size_t k = 0; k < operands.size(); ++k) {
    for (const std::unique_ptr<Hits>& l : operands[k]) {
      const auto it = tableOf(l);
      skips[k].push_back(it->second);
      skips_.erase(it);
    }
  }
  return NearOfAllSkipping(std::move(operands), skips);
}

int DatabaseQueryIndex::FinishList(const ResolvedQuery& query, Hits& list) {
  if (list.Unchecked()) {
    if (!IsSoundOccurrenceList(list.Data(), list.Length())) return kQueryReadError;
    list.SetUnchecked(false);
  }
  LongVerseCache& cache = data_.longVerses != nullptr ? *data_.longVerses : DefaultLongVerses();
  LongVerseIndex* index = cache.Index();
  if (index == nullptr) return kQueryReadError;
  if (!index->Correct(query, list, versesOnly_ ? LongVerseDetail::kVerses : LongVerseDetail::kPositions)) {
    cache.Drop();  // what it learnt before the failure may be partial
    return kQueryReadError;
  }
  return 0;
}

DatabaseQueryIndex::DatabaseQueryIndex(SearchData data)
    : data_(data), dictionaryFailures_(WordsOf(data_).dictionary().failed_reads()) {}

const char* DatabaseQueryIndex::DamagedFile() const {
  return WordsOf(data_).dictionary().failed_reads() != dictionaryFailures_ ? "word.d2" : nullptr;
}

int DatabaseQueryIndex::LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) {
  std::vector<WordEntry> found;
  const int n = MorphologyOf(data_).LookUpWord(WordsOf(data_), word, capitals, &found);
  entries.insert(entries.end(), found.begin(), found.end());
  return n;
}

}  // namespace zelmar
