#pragma once
// Fuzzing one file of the database: the database built from the real text is
// copied into the scratch folder once, and each input takes the place of one of
// its files. The whole database is then opened as the program opens it; when it
// opens, everything the program and the CLI read from it runs over it: word
// look-ups with their occurrence lists, searches, the dictionary, chapter and
// verse texts. When it does not open, the error text must name a database file.
#include <cstddef>
#include <cstdint>

namespace zelmar::fuzz {

// name: the database file the input replaces. Without a real database (see
// RealDatabaseDir) nothing runs.
int FuzzDatabaseFile(const char* name, const std::uint8_t* data, std::size_t size);

// The work run over an open database (also by the query target).
void ReadOpenDatabase();

}  // namespace zelmar::fuzz

// The target of one database file, NAME.
#define ZELMAR_DATABASE_FILE_TARGET(NAME)                                                  \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {     \
    return zelmar::fuzz::FuzzDatabaseFile(NAME, data, size);                               \
  }
