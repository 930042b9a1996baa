#include "fuzz/database_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/m_request.h"
#include "engine/search/morphology.h"
#include "engine/search/occurrence_file.h"
#include "engine/search/search.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/search/chapter_prep.h"
#include "engine/database.h"
#include "engine/text/verse_text.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/text_fixture.h"

namespace zelmar::fuzz {
namespace {

namespace fs = std::filesystem;

const char* const kDatabaseFiles[] = {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0",
                                      "mcillroy.yx", "text.d0",  "text.d2",      "word.d1",     "word.d3",
                                      "nfnd.d2",     "word.d4",  "word.d2"};

// The copy of the real database, opened once; empty when there is none.
const std::string& DatabaseCopy() {
  static const std::string copy = [] {
    const std::string real = RealDatabaseDir();
    if (real.empty()) {
      std::fprintf(stderr, "fuzz: no database built from the real text (ZELMAR_FUZZ_DATA): nothing to fuzz\n");
      return std::string();
    }
    const std::string dir = ScratchDir() + "/db";
    fs::create_directories(dir + "/DATA");
    for (const char* name : kDatabaseFiles) {
      std::error_code error;
      fs::copy_file(fs::path(real) / name, fs::path(dir) / name, fs::copy_options::overwrite_existing, error);
    }
    if (const char* error = OpenDatabase(dir.c_str())) {
      std::fprintf(stderr, "fuzz: the copy of %s does not open: %s", real.c_str(), error);
      std::abort();
    }
    BuildBookLimit(AllBooks());
    return dir;
  }();
  return copy;
}

bool FromFile(bool (*load)(std::FILE*), const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool ok = load(file);
  std::fclose(file);
  return ok;
}

// Loads the morphology files in the order of opening, one of them (name) from
// fuzzed; the tables are freed first. False when a loader refuses its file.
bool ReloadMorphology(const std::string& dir, const std::string& name, const std::string& fuzzed) {
  UnloadMorphology();
  auto path = [&](const char* file) { return file == name ? fuzzed : dir + "/" + file; };
  return FromFile(LoadEndingTree, path("closures.yx")) && FromFile(LoadParadigmRefs, path("paradigm.yx1")) &&
         FromFile(LoadParadigmEndings, path("paradigm.yx")) && FromFile(LoadStemBlockIndex, path("mcillroy.yx0")) &&
         OpenStemDictionary(path("mcillroy.yx").c_str());
}

// Loads the fuzzed file in place of the database's own, with the loaders that
// must follow it; false when one refuses its file (the database would not open).
bool Reload(const std::string& dir, const std::string& name, const std::string& fuzzed) {
  const char* path = fuzzed.c_str();
  if (name == "closures.yx" || name == "paradigm.yx1" || name == "paradigm.yx" || name == "mcillroy.yx0" ||
      name == "mcillroy.yx") {
    return ReloadMorphology(dir, name, fuzzed);
  }
  // As OpenDatabase does: text.d2 is checked against the chapter table, text.d1
  // against both (and left unused when it does not fit), the word index files
  // against one another once all are open.
  if (name == "text.d0") return LoadChapterTable(path) && OpenTextFile((dir + "/text.d2").c_str());
  if (name == "text.d1") {
    // May fail: verse texts are then found from the chapter start.
    if (OpenVerseOffsetFile(path) && FitOfVerseOffsets() != VerseOffsetsFit::kFits) CloseVerseOffsetFile();
    return true;
  }
  if (name == "text.d2") return OpenTextFile(path);
  bool opened = false;
  if (name == "word.d1") {
    opened = OpenWordEntries(path) && OpenOccurrenceLists((dir + "/word.d3").c_str());
  } else if (name == "word.d3") {
    opened = OpenOccurrenceLists(path);
  } else if (name == "nfnd.d2") {
    opened = LoadUnanalysedStems(path);
  } else if (name == "word.d4") {
    opened = OpenRelatedKeys(path);
  } else if (name == "word.d2") {
    opened = OpenDictionary(path);
  } else {
    std::abort();
  }
  return opened && WordIndexPartnerFault() == nullptr;
}

std::vector<std::string> Words() {
  std::vector<std::string> words;
  for (const char* w : {"свет", "идти", "шел", "люди", "иисус", "что-нибудь", "мелхиседек", "боже", "ъъъ",
                        "любовию"}) {
    words.push_back(testing::Dos(w));
  }
  return words;
}

void LookUpAndRead() {
  static const std::vector<std::string> words = Words();
  std::vector<WordEntry> entries;
  std::string list;
  for (const std::string& w : words) {
    const int length = static_cast<int>(w.size());
    for (int capitals : {0, length}) {
      // -1: a block of word.d2 failed its check when it was read (the search then
      // names the file); otherwise the count of what was found.
      const int n = LookUpWord(w, capitals, &entries);
      ZELMAR_FUZZ_CHECK(n == -1 || n == static_cast<int>(entries.size()));
      for (const WordEntry& e : entries) {
        WordEntry found;
        (void)FindWordEntry(e.key, &found);
        if (!ReadOccurrenceList(e, &list)) continue;
        std::vector<std::uint32_t> positions;
        (void)DecodeOccurrenceList(list, &positions);
        std::vector<std::int32_t> related;
        (void)RelatedKeys(e.key, &related);
      }
    }
    (void)UnanalysedStemKey(w.c_str(), static_cast<int>(w.size()));
  }
}

void RunSearches() {
  for (const char* q : {"свет /3 тьма", "(царь | князь) ~ израиль", "СВЕТ"}) {
    DatabaseQueryIndex index;
    BitVector found(TotalVerses());
    Hits hits(1, 4096);
    (void)SearchWith(index, q, found, hits, kModeReplace);
    ZELMAR_FUZZ_CHECK(found.Count() == found.Recount());
    // The text of the first found verses, as the program shows them.
    std::vector<Highlight> highlights;
    for (std::int32_t k = 0; k < found.Count() && k < 2; ++k) {
      const TVerse verse = found.VerseAt(k);
      (void)std::strlen(verse.Text());
      PrepareChapter(&hits, verse.chapter, highlights);
    }
  }
}

void ReadDictionary() {
  const int n = DictionaryLineCount();
  std::vector<std::int32_t> keys;
  for (int i : {0, 1, n / 3, n / 2, n - 1, n, -1}) {
    (void)DictionaryLine(i);
    (void)DictionaryHeadWord(i);
    (void)DictionaryLineHasEntries(i);
    (void)DictionaryLineKeys(i, &keys);
  }
  for (const char* text : {"", "а", "свет", "СВЕТ", "яяяя", "Ёж"}) {
    const int at = DictionaryFind(testing::Win(text));
    ZELMAR_FUZZ_CHECK(at >= -1 && at <= n);
  }
}

void ReadText() {
  std::vector<Highlight> highlights;
  for (std::int16_t c = 0; c < ChapterCount(); c = static_cast<std::int16_t>(c + ChapterCount() / 2 + 1)) {
    TChapter chapter;
    if (!chapter.Set(c)) continue;
    PrepareChapter(nullptr, chapter, highlights);
  }
  for (std::int32_t v : {0, TotalVerses() / 2, TotalVerses() - 1}) {
    TVerse verse;
    if (verse.Set(v)) (void)std::strlen(verse.Text());
  }
}

}  // namespace

void ReadOpenDatabase() {
  LookUpAndRead();
  RunSearches();
  ReadDictionary();
  ReadText();
}

int FuzzDatabaseFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string& dir = DatabaseCopy();
  if (dir.empty()) return 0;
  const std::string fuzzed = WriteScratchFile(std::string("fuzzed-") + name, data, size);
  if (Reload(dir, name, fuzzed)) ReadOpenDatabase();
  return 0;
}

}  // namespace zelmar::fuzz
