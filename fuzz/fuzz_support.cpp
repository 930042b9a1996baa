/*
 * Gives the fuzz targets their files: a scratch folder, inputs written or copied into it, a small
 * text store and the real database. The folder is made on the first call of ScratchDir and shared
 * by everything that writes through it. A failure to make the folder or write an input aborts,
 * since the target would otherwise run on the wrong bytes; a failed copy, store or database is
 * returned to the caller, who decides how to go on.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/database.h"
#include "tests/support/text_fixture.h"

namespace zelmar::fuzz {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    // Every input is written to a file: keep them in memory where possible.
    const char* chosen = std::getenv("ZELMAR_FUZZ_SCRATCH");
    // An empty variable counts as unset. /dev/shm is used only where it is a folder.
    const std::filesystem::path base = chosen != nullptr && *chosen != '\0'       ? std::filesystem::path(chosen)
                                       : std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                   : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zelmar-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer, and pattern
    // then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("zelmar fuzz: cannot make a scratch folder");
      std::abort();
    }
    path = pattern;
  }
  ~Scratch() {
    // With an error_code remove_all does not throw on a file system error, which in a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDir() {
  // Built on first use and destroyed at normal exit; until then the returned reference stays
  // valid.
  static Scratch scratch;
  return scratch.path;
}

// A second call with the same name replaces the file, so a path from an earlier input then shows
// the new bytes. An input of no bytes gives an empty file.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

std::string CopyToScratch(const std::string& source, const std::string& name) {
  const std::string path = ScratchDir() + "/" + name;
  std::error_code error;
  std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing, error);
  return error ? std::string() : path;
}

bool WriteSmallTextStore(const std::string& directory) {
  using testing::FixtureChapter;
  const std::vector<FixtureChapter> chapters = {
      {0, 1, {"В начале сотворил Бог небо и землю.",
              "Земля же была безвидна и пуста,\nи тьма над бездною.",
              "И сказал Бог: да будет свет. И стал свет."}},
      {0, 2, {"Так совершены небо и земля и все воинство их.", "И совершил Бог к седьмому дню дела Свои."}},
      {7, 1, {"Было во дни судей.", "Имя мужа Елимелех.", "Ноеминь.", "первая буква.", "вторая буква.",
              "После букв."},
       1, 3, 2},
      {26, 0, {"Многое и великое преподано нам.", "Читающие должны не только сами разуметь."}},
      {26, 1, {"Всякая премудрость от Господа.", "Песок морей и капли дождя кто исчислит?"}},
      {53, 1, {"В начале было Слово, и Слово было у Бога, и Слово было Бог.", "Оно было в начале у Бога."}},
  };
  // The fixture writer reports success by an empty result.
  return testing::WriteFixtureDatabase(directory, chapters).empty();
}

std::string RealDatabaseDir() {
  for (const char* name : {"ZELMAR_FUZZ_DATA", "ZELMAR_DATA"}) {
    const char* value = std::getenv(name);
    // A variable that names a folder without text.d2 is passed over, so ZELMAR_DATA still gets its
    // turn after a wrong ZELMAR_FUZZ_DATA.
    if (value != nullptr && *value != '\0' && std::filesystem::exists(std::filesystem::path(value) / "text.d2")) {
      return value;
    }
  }
  return {};
}

bool OpenRealDatabase(const char* withoutIt) {
  const std::string data = RealDatabaseDir();
  if (data.empty()) {
    std::fprintf(stderr, "fuzz: no database built from the real text (ZELMAR_FUZZ_DATA): %s\n", withoutIt);
    return false;
  }
  if (const char* error = OpenDatabase(data.c_str())) {
    std::fprintf(stderr, "fuzz: %s", error);
    return false;
  }
  return true;
}

}  // namespace zelmar::fuzz
