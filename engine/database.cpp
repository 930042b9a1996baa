#include "engine/database.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "engine/base/database_file.h"
#include "engine/base/file_bytes.h"
#include "engine/search/ending_tree_format.h"
#include "engine/search/paradigm_format.h"
#include "engine/search/stem_dictionary_format.h"
#include "engine/text/verse_text.h"

namespace zelmar {
namespace {

constexpr char kSeparator = '/';

// A loader reads its file either from the composed path or from the bytes of the
// whole file, read here (fromBytes).
struct DatabaseRow {
  const char* name;
  bool (*fromPath)(Database& db, const char* path);
  bool (*fromBytes)(Database& db, FileBytes bytes);
  bool optional;               // a failure leaves the file closed and the opening goes on
  std::uint64_t maxBytes = 0;  // fromBytes: the most its format can hold
};

// The order of opening is fixed: it decides which file a damaged set is reported
// by, and some files are checked against others loaded before them:
//   paradigm.yx against paradigm.yx1 (3 before 4);
//   mcillroy.yx against mcillroy.yx0, paradigm.yx1 and paradigm.yx (6 after 3 to 5);
//   text.d2 against the chapter table text.d0 (8 after 7);
//   the word index files against one another and the stem dictionary, once all are
//   open (after the last row), and text.d1 against the chapter table likewise.
// Optional rows: text.d1 (verse texts are then read from the chapter start) and
// DATA (reports nothing).
const DatabaseRow kRows[] = {
    {"closures.yx", nullptr, [](Database& db, FileBytes b) { return db.morphology().LoadEndingTree(std::move(b)); }, false,
     kMaxEndingTreeBytes},  // 1
    {"text.d1", [](Database& db, const char* p) { return db.text().OpenVerseOffsetFile(p); }, nullptr, true},  // 2
    {"paradigm.yx1", nullptr, [](Database& db, FileBytes b) { return db.morphology().LoadParadigmRefs(std::move(b)); }, false,
     kMaxParadigmRefBytes},  // 3
    {"paradigm.yx", nullptr, [](Database& db, FileBytes b) { return db.morphology().LoadParadigmEndings(std::move(b)); },
     false, kMaxParadigmElementBytes},  // 4
    {"mcillroy.yx0", nullptr, [](Database& db, FileBytes b) { return db.morphology().LoadStemBlockIndex(std::move(b)); },
     false, kMaxStemBlockIndexBytes},  // 5
    {"mcillroy.yx", [](Database& db, const char* p) { return db.morphology().OpenStemDictionary(p); }, nullptr,
     false},                                                                                                 // 6
    {"text.d0", [](Database& db, const char* p) { return db.text().LoadChapterTable(p); }, nullptr, false},  // 7
    {"text.d2", [](Database& db, const char* p) { return db.text().OpenTextFile(p); }, nullptr, false},      // 8
    {"word.d1", [](Database& db, const char* p) { return db.words().OpenWordEntries(p); }, nullptr, false},  // 9
    {"word.d3", [](Database& db, const char* p) { return db.words().OpenOccurrenceLists(p); }, nullptr,
     false},  // 10
    {"DATA", nullptr, nullptr, true},  // 11: the topic catalogue, made at its first use
    {"nfnd.d2", [](Database& db, const char* p) { return db.words().LoadUnanalysedStems(p); }, nullptr,
     false},                                                                                                // 12
    {"word.d4", [](Database& db, const char* p) { return db.words().OpenRelatedKeys(p); }, nullptr, false},  // 13
    {"word.d2", [](Database& db, const char* p) { return db.words().OpenDictionary(p); }, nullptr, false},   // 14
};

Status Failure(const char* name, int error, const char* other = nullptr) {
  // A loader that rejects a file's contents sets no error code (errno 0); the text
  // says so instead of passing on whatever code was left from before.
  if (other == nullptr) return Status::FromErrno(name, error);
  return Status::Corruption(std::string(name) + ": " + FileErrorText(error) + ", or " + other + ": " +
                            FileErrorText(0));
}

bool OpenRowUnguarded(Database& db, const DatabaseRow& row) {
  const std::string path = db.Path(row.name);
  if (row.fromPath != nullptr) return row.fromPath(db, path.c_str());
  std::int64_t length = 0;
  const int fd = OpenDatabaseDescriptor(path.c_str(), row.maxBytes, &length);
  if (fd < 0) return false;
  FileBytes bytes;
  const bool read = ReadDescriptorBytes(fd, length, &bytes);
  const int error = errno;
  ::close(fd);
  if (!read) {
    errno = error;
    return false;
  }
  errno = 0;
  return row.fromBytes(db, std::move(bytes));
}

// A loader that throws (memory refused for what a file asks) fails its row.
bool OpenRow(Database& db, const DatabaseRow& row) {
  try {
    return OpenRowUnguarded(db, row);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  } catch (const std::exception&) {
    errno = 0;
  }
  return false;
}

// Closed by CloseDatabase only: a process that ends with it open leaves its files
// to the system, as statics of other files may be gone by then.
Database* defaultDatabase = nullptr;
std::string errorText;

}  // namespace

Status Database::Open(const std::string& folder, std::unique_ptr<Database>* db) {
  db->reset();
  std::unique_ptr<Database> opened(new Database());
  opened->folder_ = folder;
  if (!folder.empty() && folder.back() != kSeparator) opened->folder_ += kSeparator;
  if (Status s = opened->Load(); !s.ok()) return s;
  *db = std::move(opened);
  return Status::OK();
}

Status Database::Load() {
  for (const DatabaseRow& row : kRows) {
    errno = 0;
    text_.ClearBlame();
    morphology_.ClearBlame();
    if (row.fromPath == nullptr && row.fromBytes == nullptr) continue;
    if (!OpenRow(*this, row) && !row.optional) {
      // A loader that judged a partner loaded before it to be the damaged file
      // names it; only the loader of this row can have blamed one.
      const FileBlame& blame = text_.blame().file != nullptr || text_.blame().other != nullptr
                                   ? text_.blame()
                                   : morphology_.blame();
      return Failure(blame.file != nullptr ? blame.file : row.name, errno, blame.other);
    }
  }
  text_.ClearBlame();
  morphology_.ClearBlame();
  if (const char* fault = words_.PartnerFault(morphology_.StemEntryCount())) return Failure(fault, 0);
  // text.d1 is checked against the chapter table, loaded after it; verse texts
  // are read from the chapter start when it is unusable, as when it is missing.
  if (text_.verse_offset_file() != nullptr) {
    switch (text_.FitOfVerseOffsets()) {
      case VerseOffsetsFit::kFits: break;
      case VerseOffsetsFit::kUnusable: text_.CloseVerseOffsetFile(); break;
      case VerseOffsetsFit::kChaptersDisagree: return Failure("text.d0", 0);
    }
  }
  longVerses_ = std::make_unique<LongVerseCache>(search_data());
  lists_ = std::make_unique<ListBlocks>();
  words_.UseListBlocks(lists_.get());
  return Status::OK();
}

TopicsCatalog* Database::topics() {
  std::call_once(topicsMade_, [this] { topics_ = MakeTopicsCatalog(Path("DATA").c_str()); });
  return topics_.get();
}

Database::~Database() { Close(); }

void Database::Close() {
  longVerses_.reset();
  words_.UseListBlocks(nullptr);
  lists_.reset();
  topics_.reset();
  words_.Close();
  text_.Close();
  morphology_.Unload();
}

std::string Database::Path(std::string_view name) const {
  std::string path = folder_;
  path += name;
  return path;
}

Database* DefaultDatabase() { return defaultDatabase; }

const char* OpenDatabase(const char* directory) {
  CloseDatabase();
  std::unique_ptr<Database> db;
  const Status status = Database::Open(directory != nullptr ? directory : "", &db);
  if (!status.ok()) {
    errorText = status.message() + "\n";
    return errorText.c_str();
  }
  defaultDatabase = db.release();
  SetDefaultTextStore(&defaultDatabase->text());
  SetDefaultWordIndex(&defaultDatabase->words());
  SetDefaultMorphology(&defaultDatabase->morphology());
  SetDefaultTopicsSource([]() -> TopicsCatalog* {
    return defaultDatabase != nullptr ? defaultDatabase->topics() : nullptr;
  });
  return nullptr;
}

void CloseDatabase() {
  SetDefaultTopicsSource(nullptr);
  SetDefaultMorphology(nullptr);
  SetDefaultWordIndex(nullptr);
  SetDefaultTextStore(nullptr);
  delete defaultDatabase;
  defaultDatabase = nullptr;
}

std::string DataDirectory() { return defaultDatabase != nullptr ? defaultDatabase->folder() : std::string(); }

std::string DatabasePath(const char* name) { return DataDirectory() + name; }

}  // namespace zelmar
