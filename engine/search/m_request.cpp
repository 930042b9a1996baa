#include "engine/search/m_request.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/search/chapter_scanner.h"
#include "engine/search/list_merge.h"
#include "engine/search/long_verses.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

// The code page 866 byte that no character of a query may be: the parser refuses it.
constexpr char kRefusedDos = '\xFF';

// The parts of data, the default database's where data has none (looked up at
// each use: the default database may be opened again meanwhile).
TextStore& TextOf(const SearchData& data) { return data.text != nullptr ? *data.text : DefaultTextStore(); }
WordIndex& WordsOf(const SearchData& data) { return data.words != nullptr ? *data.words : DefaultWordIndex(); }
Morphology& MorphologyOf(const SearchData& data) {
  return data.morphology != nullptr ? *data.morphology : DefaultMorphology();
}

// A database as the long-verse correction reads it.
class DatabaseLongVerses : public LongVerseSource {
 public:
  explicit DatabaseLongVerses(SearchData data = SearchData()) : data_(data) {}

  bool VerseWords(int32_t verseNumber, std::map<int32_t, std::vector<std::string>>* verses) override {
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
    const int32_t first = TextOf(data_).chapter_starts()[static_cast<size_t>(chapterIndex)];
    for (const auto& [index, words] : verses_) (*verses)[first + index] = words;
    return true;
  }

  bool EntryList(int32_t key, std::vector<uint32_t>* positions) override {
    WordEntry entry;
    std::string bytes;
    const WordIndex& words = WordsOf(data_);
    return words.FindWordEntry(key, &entry) && words.ReadOccurrenceList(entry, &bytes) &&
           DecodeOccurrenceList(bytes, positions);
  }

  bool FormList(const std::string& form, int32_t* key, std::vector<uint32_t>* positions) override {
    std::vector<WordEntry> entries;
    std::string bytes;
    WordIndex& words = WordsOf(data_);
    if (words.ExactFormEntries(form, &entries) == 0 || !words.ReadOccurrenceList(entries[0], &bytes)) return false;
    *key = entries[0].key;
    return DecodeOccurrenceList(bytes, positions);
  }

  bool FormFindsKey(const std::string& form, int32_t key) override {
    std::vector<WordEntry> found;
    const size_t hyphen = form.find('-');
    MorphologyOf(data_).LookUpWord(WordsOf(data_), form.c_str(), static_cast<int>(form.size()), 0,
                                   hyphen == std::string::npos ? 0 : static_cast<int>(hyphen), &found);
    for (const WordEntry& e : found) {
      if (e.key == key) return true;
    }
    return false;
  }

 private:
  SearchData data_;
  int32_t chapter_ = -1;  // the chapter decoded last, its verses' words by index
  std::map<int32_t, std::vector<std::string>> verses_;
};

constexpr size_t kMaxCachedPositions = size_t{8} << 20;

}  // namespace

// What the searches have learnt about the long verses of a database. It is
// dropped when another database is open (a different word.d3), or when it grew large.
struct LongVerseCache::Slot {
  SearchData data;
  DatabaseLongVerses source;
  std::unique_ptr<LongVerseIndex> index;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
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
  std::FILE* lists = WordsOf(slot.data).OccurrenceListFile();
  struct stat st {};
  if (lists == nullptr || ::fstat(::fileno(lists), &st) != 0) return nullptr;
  const int32_t verses = TextOf(slot.data).total_verses();
  const bool same = slot.index && slot.device == st.st_dev && slot.inode == st.st_ino && slot.size == st.st_size &&
                    slot.modified.tv_sec == st.st_mtim.tv_sec && slot.modified.tv_nsec == st.st_mtim.tv_nsec &&
                    slot.verses == verses && slot.index->CachedPositions() < kMaxCachedPositions;
  if (!same) {
    slot.source = DatabaseLongVerses(slot.data);  // its decoded chapter belongs to the old database
    slot.index = std::make_unique<LongVerseIndex>(slot.source);
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    slot.size = st.st_size;
    slot.modified = st.st_mtim;
    slot.verses = verses;
  }
  return slot.index.get();
}

void LongVerseCache::Drop() { slot_->index.reset(); }

LongVerseIndex* OpenDatabaseLongVerses() { return DefaultLongVerses().Index(); }

void DropDatabaseLongVerses() { DefaultLongVerses().Drop(); }

SearchData DefaultSearchData() { return SearchData(); }

std::string QueryTextToDos(const std::string& text1251) {
  std::string dos;
  dos.reserve(text1251.size());
  for (const char ch : text1251) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0xA8 || c == 0xB8) c = c == 0xA8 ? 0xC5 : 0xE5;  // Ё, ё are read as Е, е
    if (c == '"' || c == 0x82 || c == 0x84 || (c >= 0x91 && c <= 0x94) || c == 0xAB || c == 0xBB ||
        c == 0x96 || c == 0x97 || c == 0xA0) {
      c = ' ';  // quotes, dashes and the no-break space separate words
    }
    if (c < 0x80) {
      dos.push_back(static_cast<char>(c));
    } else if (c >= 0xC0) {
      dos.push_back(static_cast<char>(windowsToDos[c - 128]));  // А..я
    } else {
      dos.push_back(kRefusedDos);
    }
  }
  return dos;
}

mRequest::mRequest(const std::string& text1251, SearchData data)
    : tRequest(QueryTextToDos(text1251)), data_(data) {}

ListResult mRequest::UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                std::unique_ptr<Hits> right) {
  return zelmar::UnionLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                               std::unique_ptr<Hits> right) {
  return zelmar::NearLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                  std::unique_ptr<Hits> right) {
  return zelmar::NotNearLists(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) {
  return zelmar::UnionOfManyLists(std::move(lists));
}

ListResult mRequest::NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                  std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NearOfUnions(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                     std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NotNearOfUnions(lo, hi, std::move(left), std::move(right));
}

ListResult mRequest::ReadWordList(const WordEntry& entry) {
  const WordIndex& words = WordsOf(data_);
  std::FILE* file = words.OccurrenceListFile();
  if (file == nullptr) return {nullptr, kQueryReadError};
  ListResult r = zelmar::ReadWordList(file, words.OccurrenceListFileLength(), entry);
  // A list that its writer could not have made is damage in word.d3, which would
  // otherwise be shown as verses the word is not in: the merges check it as they
  // decode it, and FinishList a list that reached no merge.
  if (r.error == 0 && r.list) r.list->SetUnchecked(true);
  return r;
}

int mRequest::FinishList(Hits& list) {
  if (!root) return 0;
  if (list.Unchecked()) {
    if (!IsSoundOccurrenceList(list.Data(), list.Length())) return kQueryReadError;
    list.SetUnchecked(false);
  }
  LongVerseCache& cache = data_.longVerses != nullptr ? *data_.longVerses : DefaultLongVerses();
  LongVerseIndex* index = cache.Index();
  if (index == nullptr) return kQueryReadError;
  if (!index->Correct(*root, list)) {
    cache.Drop();  // what it learnt before the failure may be partial
    return kQueryReadError;
  }
  return 0;
}

int mRequest::LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) {
  const std::string w(word);
  const size_t hyphen = w.find('-');
  std::vector<WordEntry> found;
  const int n = MorphologyOf(data_).LookUpWord(WordsOf(data_), w.c_str(), static_cast<int>(w.size()), capitals,
                                               hyphen == std::string::npos ? 0 : static_cast<int>(hyphen), &found);
  entries.insert(entries.end(), found.begin(), found.end());
  return n;
}

std::unique_ptr<tRequest> MakeSearchRequest(const std::string& text1251) {
  return std::make_unique<mRequest>(text1251);
}

std::unique_ptr<tRequest> MakeSearchRequest(const std::string& text1251, SearchData data) {
  return std::make_unique<mRequest>(text1251, data);
}

SearchError Search(Topic& found, char mode, const std::string& text1251) {
  mRequest request(text1251);
  return SearchWith(request, found.Verses(), found.Occurrences(), mode);
}

std::optional<std::string> TakeTopic(Topic& found, Topic& topic, char mode) {
  return TakeTopicWith(found.Verses(), found.Occurrences(), topic.Verses(), mode);
}

}  // namespace zelmar
