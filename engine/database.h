#pragma once
// The database: one data directory of read-only files, opened in a fixed order,
// each handed to the object that owns its format. A Database holds all of it: the
// text store (books, chapters, the coded text), the word index, the morphology and
// the topic catalogue of DATA. Several may be open at once; each search, look-up
// and text read works on the one it is given.
//
// The program and zelmar-cli use one database, the default: OpenDatabase makes it,
// and the free functions of the engine (books, chapters and verses made without a
// store, LookUpWord, FindWordEntry, the dictionary, Topics(), a request made
// without a database) work on it.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/status.h"
#include "engine/search/list_blocks.h"
#include "engine/search/m_request.h"
#include "engine/search/morphology.h"
#include "engine/search/word_index.h"
#include "engine/text/text_store.h"
#include "engine/topics/topics_catalog.h"

namespace zelmar {

class Database {
 public:
  // Opens the file set of folder (empty: the current directory). OK with *db set,
  // or the status for the first file that failed, "name: reason" with the
  // system's text for the failure ("name: reason, or partner: reason" when a file
  // and the partner it is checked against cannot be told apart), with *db reset.
  static Status Open(const std::string& folder, std::unique_ptr<Database>* db);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The folder, ending in '/', or empty (the current directory).
  const std::string& folder() const { return folder_; }
  // folder() followed by name.
  std::string Path(std::string_view name) const;

  TextStore& text() { return text_; }
  WordIndex& words() { return words_; }
  Morphology& morphology() { return morphology_; }
  // The catalogue of DATA, read from the folder at the first call (a search reads
  // no topics: its process need not list the folder); it reports nothing.
  TopicsCatalog* topics();
  // What a search of this database reads (DatabaseQueryIndex(search_data())).
  SearchData search_data() { return {&text_, &words_, &morphology_, longVerses_.get(), lists_.get()}; }

 private:
  Database() = default;
  Status Load();
  void Close();

  std::string folder_;
  // The members are loaded in the order of the rows of database.cpp, which is
  // the order of their files' dependencies (see there), and closed the other way.
  TextStore text_;
  Morphology morphology_;
  WordIndex words_;
  std::once_flag topicsMade_;
  std::unique_ptr<TopicsCatalog> topics_;
  std::unique_ptr<LongVerseCache> longVerses_;  // what its searches learnt
  std::unique_ptr<ListBlocks> lists_;           // the word.d3 lists its searches read
};

// The default database, or null when none is open.
Database* DefaultDatabase();

// Opens the default database from directory (null or empty: the current
// directory). Null on success, else the error text of Database::Open followed by
// "\n". An open default database is closed first; after a failure none is open.
const char* OpenDatabase(const char* directory);

// Closes the default database.
void CloseDatabase();

// The default database's folder, ending in '/', or empty (the current directory,
// or none open).
std::string DataDirectory();

// DataDirectory() followed by name.
std::string DatabasePath(const char* name);

}  // namespace zelmar
