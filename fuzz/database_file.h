#pragma once
// Fuzzing one file of the database: the database built from the real text is
// copied into the scratch folder and opened once; each input is then loaded in
// place of one of its files, by that file's loader (and the loaders that must
// follow it). When the loader takes it, everything the program and the CLI read
// from the database runs over it: word look-ups with their occurrence lists and
// related keys, searches, the dictionary, chapter and verse texts.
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
