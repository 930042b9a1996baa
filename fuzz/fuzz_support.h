#pragma once
// Helpers shared by the fuzz targets: a scratch folder of the process for the
// files that the readers open by path, a small text store to read fuzzed tables
// against, and the database built from the real text for the targets that
// search it.
#include <cstddef>
#include <cstdint>
#include <string>

// A fault that the sanitizers would not see (a broken invariant, a runaway loop)
// is turned into a crash, so that libFuzzer keeps the input.
#define ZELMAR_FUZZ_CHECK(condition) \
  do {                               \
    if (!(condition)) __builtin_trap(); \
  } while (0)

namespace zelmar::fuzz {

// A folder of this process under $ZELMAR_FUZZ_SCRATCH, else /dev/shm, else the
// temporary folder; removed at exit.
const std::string& ScratchDir();

// Writes the bytes to ScratchDir()/name and returns the path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Copies a file into ScratchDir()/name; the path, or empty when it cannot be read.
std::string CopyToScratch(const std::string& source, const std::string& name);

// Writes text.d0, text.d1 and text.d2 of a small text into directory: Genesis 1-2,
// Ruth 1 with a lettered run, Sirach 0 and 1, one chapter of John. False when the
// store cannot be written.
bool WriteSmallTextStore(const std::string& directory);

// The database built from the real text: $ZELMAR_FUZZ_DATA, else $ZELMAR_DATA;
// empty when neither names a folder holding text.d2.
std::string RealDatabaseDir();

// Opens that database as the default one for a target's whole run. False, with
// "fuzz: ..." on stderr, when there is none (withoutIt says what the target then
// does) or it does not open.
bool OpenRealDatabase(const char* withoutIt);

}  // namespace zelmar::fuzz
