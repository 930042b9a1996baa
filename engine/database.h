#pragma once
// The database file set: one data directory of read-only files, opened once in a
// fixed order, each handed to the loader that owns its format.
#include <string>

namespace zelmar {

// The data directory, ending in '/', or empty (the current directory).
extern std::string dataDirectory;

// Opens the file set of directory (null or empty: the current directory). Null on
// success, else the error text "name: reason\n" for the first file that failed,
// with the system's text for the failure ("name: reason, or partner: reason\n"
// when a file and the partner it is checked against cannot be told apart). An
// open database is closed first.
const char* OpenDatabase(const char* directory);

// Closes every file that OpenDatabase left open and frees what the loaders hold.
void CloseDatabase();

// dataDirectory followed by name, in a buffer that the next call reuses.
const char* DatabasePath(const char* name);

}  // namespace zelmar
