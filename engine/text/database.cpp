#include "engine/text/database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/text/bible.h"
#include "engine/text/verse_text.h"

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
};

// The order of opening is fixed. The rows of the word index, the morphology and
// the topic catalogue take their places in this order:
//   1 closures.yx (file)   3 paradigm.yx1 (file)   4 paradigm.yx (file)
//   5 mcillroy.yx0 (file)  6 mcillroy.yx           9 word.d1     10 word.d3
//   11 DATA (the topic catalogue; reports nothing)  12 nfnd.d2   13 word.d4
//   14 word.d2
const DatabaseRow kRows[] = {
    {"text.d1", OpenVerseOffsetFile, nullptr, CloseVerseOffsetFile, true},  // 2
    {"text.d0", LoadChapterTable, nullptr, UnloadChapterTable, false},      // 7
    {"text.d2", OpenTextFile, nullptr, CloseTextFile, false},               // 8
};

std::string pathBuffer;
std::string errorText;
bool isOpen = false;

const char* FailureText(const char* name, int error) {
  // A loader that rejects a file's contents sets no error code; say so instead of
  // passing on whatever code was left from before (often "Success").
  const char* reason = error != 0 ? std::strerror(error) : "Invalid file contents";
  errorText = std::string(name) + ": " + reason + "\n";
  return errorText.c_str();
}

bool OpenRow(const DatabaseRow& row) {
  const char* path = DatabasePath(row.name);
  if (row.fromPath != nullptr) return row.fromPath(path);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const bool ok = row.fromFile(file);
  const int error = errno;
  std::fclose(file);
  errno = error;
  return ok;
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
    if (!OpenRow(row) && !row.optional) return FailureText(row.name, errno);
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
