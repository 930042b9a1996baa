#include "engine/database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "engine/search/ending_tree_format.h"
#include "engine/search/morphology.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/search/word_index.h"
#include "engine/text/bible.h"
#include "engine/base/database_file.h"
#include "engine/text/verse_text.h"
#include "engine/topics/topics_catalog.h"

namespace zelmar {

std::string dataDirectory;

namespace {

constexpr char kSeparator = '/';

// A loader reads its file either from the composed path or from a read-only file
// opened here and closed after it (fromFile). close undoes what it keeps.
struct DatabaseRow {
  const char* name;
  bool (*fromPath)(const char* path);
  bool (*fromFile)(std::FILE* file);
  void (*close)();
  bool optional;  // a failure leaves the file closed and the opening goes on
  std::uint64_t maxBytes = 0;  // fromFile: the most its format can hold
};

// The order of opening is fixed; so is which rows may fail (text.d1: verse texts
// are then read from the chapter start; DATA: reports nothing).
const DatabaseRow kRows[] = {
    {"closures.yx", nullptr, LoadEndingTree, UnloadMorphology, false, kMaxEndingTreeBytes},   // 1
    {"text.d1", OpenVerseOffsetFile, nullptr, CloseVerseOffsetFile, true},                    // 2
    {"paradigm.yx1", nullptr, LoadParadigmRefs, nullptr, false, kMaxParadigmRefBytes},        // 3
    {"paradigm.yx", nullptr, LoadParadigmEndings, nullptr, false, kMaxParadigmElementBytes},  // 4
    {"mcillroy.yx0", nullptr, LoadStemBlockIndex, nullptr, false, kMaxStemBlockIndexBytes},   // 5
    {"mcillroy.yx", OpenStemDictionary, nullptr, nullptr, false},                             // 6
    {"text.d0", LoadChapterTable, nullptr, UnloadChapterTable, false},                        // 7
    {"text.d2", OpenTextFile, nullptr, CloseTextFile, false},                                 // 8
    {"word.d1", OpenWordEntries, nullptr, CloseWordEntries, false},                           // 9
    {"word.d3", OpenOccurrenceLists, nullptr, CloseOccurrenceLists, false},                   // 10
    {"DATA", OpenTopicsCatalog, nullptr, CloseTopicsCatalog, true},                           // 11
    {"nfnd.d2", LoadUnanalysedStems, nullptr, UnloadUnanalysedStems, false},                  // 12
    {"word.d4", OpenRelatedKeys, nullptr, CloseRelatedKeys, false},                           // 13
    {"word.d2", OpenDictionary, nullptr, CloseDictionary, false},                             // 14
};

std::string pathBuffer;
std::string errorText;
bool isOpen = false;

const char* FailureText(const char* name, int error, const char* other = nullptr) {
  // A loader that rejects a file's contents sets no error code (errno 0); the text
  // says so instead of passing on whatever code was left from before.
  errorText = std::string(name) + ": " + FileErrorText(error);
  if (other != nullptr) errorText += std::string(", or ") + other + ": " + FileErrorText(0);
  errorText += "\n";
  return errorText.c_str();
}

bool OpenRowUnguarded(const DatabaseRow& row) {
  const char* path = DatabasePath(row.name);
  if (row.fromPath != nullptr) return row.fromPath(path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenDatabaseFile(path, row.maxBytes), std::fclose);
  if (file == nullptr) return false;
  errno = 0;
  const bool ok = row.fromFile(file.get());
  const int error = errno;
  file.reset();
  errno = error;
  return ok;
}

// A loader that throws (memory refused for what a file asks) fails its row.
bool OpenRow(const DatabaseRow& row) {
  try {
    return OpenRowUnguarded(row);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  } catch (const std::exception&) {
    errno = 0;
  }
  return false;
}

}  // namespace

const char* OpenDatabase(const char* directory) {
  if (isOpen) CloseDatabase();
  dataDirectory.clear();
  if (directory != nullptr && *directory != '\0') {
    dataDirectory = directory;
    if (dataDirectory.back() != kSeparator) dataDirectory += kSeparator;
  }
  isOpen = true;
  for (const DatabaseRow& row : kRows) {
    errno = 0;
    ClearBlame();
    if (!OpenRow(row) && !row.optional) {
      const char* blamed = BlamedDatabaseFile();
      return FailureText(blamed != nullptr ? blamed : row.name, errno, OtherBlamedDatabaseFile());
    }
  }
  ClearBlame();
  if (const char* fault = WordIndexPartnerFault()) return FailureText(fault, 0);
  // text.d1 is checked against the chapter table, loaded after it; verse texts
  // are read from the chapter start when it is unusable, as when it is missing.
  if (verseOffsetFile != nullptr) {
    switch (FitOfVerseOffsets()) {
      case VerseOffsetsFit::kFits: break;
      case VerseOffsetsFit::kUnusable: CloseVerseOffsetFile(); break;
      case VerseOffsetsFit::kChaptersDisagree: return FailureText("text.d0", 0);
    }
  }
  return nullptr;
}

void CloseDatabase() {
  for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row) {
    if (row->close != nullptr) row->close();
  }
  isOpen = false;
}

const char* DatabasePath(const char* name) {
  pathBuffer = dataDirectory;
  pathBuffer += name;
  return pathBuffer.c_str();
}

}  // namespace zelmar
