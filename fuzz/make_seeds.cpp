// Writes the seed corpus of every fuzz target into OUT/<target>/: files of the
// small text store that the targets build for themselves, and, when the database
// built from the real text is given, small pieces of its files.
//   fuzz_make_seeds OUT [DATABASE [USFM]]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/search/bit_vector.h"
#include "engine/search/hits.h"
#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/verse_text.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/text_fixture.h"
#include "tests/support/usfm_fixture.h"

namespace fs = std::filesystem;

namespace {

// Set by main before the first Seed call, which builds every path from it.
std::string outDir;
int written = 0;

// A file that cannot be opened gives an empty string, not an error. The whole file is read before
// it is cut to limit.
std::string ReadFile(const fs::path& path, std::size_t limit = std::string::npos) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

// A name used twice within one target overwrites the earlier seed while written still counts both,
// so callers number their names.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = fs::path(outDir) / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++written;
}

// Chapter texts of the database open now, each cut to about limit bytes.
std::vector<std::string> ChapterTexts(int limit) {
  std::vector<std::string> texts;
  // The step spreads the picks over the whole text: 70 chapters give a step of 11 and the chapters
  // 0, 11, 22 and so on to 66, seven in all. The added 1 keeps the step from being 0 when there
  // are fewer than seven chapters.
  for (int c = 0; c < zelmar::ChapterCount() && texts.size() < 8; c += zelmar::ChapterCount() / 7 + 1) {
    zelmar::TChapter chapter;
    if (!chapter.Set(c)) continue;
    std::string text = chapter.Text();
    if (text.size() > static_cast<std::size_t>(limit)) text.resize(static_cast<std::size_t>(limit));
    texts.push_back(text);
  }
  return texts;
}

// A verse-set file of a set of bits verses holding members, after the two bytes
// of its size.
std::string VerseSetSeed(std::int32_t bits, const std::vector<std::int32_t>& members) {
  zelmar::BitVector set(bits);
  for (std::int32_t v : members) set.Set(v);
  const std::string path = zelmar::fuzz::ScratchDir() + "/set";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  set.Save(file);
  // Closed before ReadFile opens the same path, so that the buffered bytes are in the file by
  // then.
  std::fclose(file);
  // The size goes low byte first: 300 becomes 2C 01, and 37000 becomes 88 90. Two bytes hold sizes
  // up to 65535.
  return std::string{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8 & 0xFF)} + ReadFile(path);
}

std::string CodedList(const std::vector<std::uint32_t>& positions) {
  zelmar::Hits list;
  for (std::uint32_t p : positions) list.Append(p);
  // The length is passed along because the coded bytes may include zeros.
  return std::string(reinterpret_cast<const char*>(list.Data()), list.Length());
}

// Appends v as four bytes, low byte first, whatever the machine's own order: 300 becomes 2C 01 00
// 00.
void Put32(std::string* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// The seed starts with two pairs of numbers, the start and length of each list, counted from the
// first byte of a; b therefore starts at a.size(). With the four bytes after them, the lists begin
// at byte 20 of the seed.
void OccurrenceListSeeds() {
  const std::string a = CodedList({65, 70, 129, 300, 301, 4000, 40000});
  const std::string b = CodedList({66, 128, 302, 4003, 64 * 37000 + 5});
  std::string seed;
  Put32(&seed, 0);
  Put32(&seed, static_cast<std::uint32_t>(a.size()));
  Put32(&seed, static_cast<std::uint32_t>(a.size()));
  Put32(&seed, static_cast<std::uint32_t>(b.size()));
  // Built from a list of characters, because a string literal would end at the first zero byte.
  seed += std::string{static_cast<char>(-3), 5, 0, 0};
  Seed("occurrence_lists", "two-lists", seed + a + b);
}

void QuerySeeds() {
  const char* const queries[] = {
      "свет", "свет тьма", "Бог & слово", "(свет | тьма) ~ день", "отец /3 сын", "отец /+2 сын",
      "отец /-1 сын", "отец /(-5 5) сын", "отец /(5 -5) сын", "ИИСУС", "((а", "слово)", "а /х б",
      "а /100000 б", "дух ~/(0 3) плоть | душа",
  };
  int k = 0;
  for (const char* query : queries) {
    Seed("query", "query-" + std::to_string(k), zelmar::testing::Dos(query));
    // The same query goes to two targets in different code pages, DOS for query and Windows for
    // query_db. The latter also gets a leading byte that runs through 0 to 3, so query 5 starts
    // with 1.
    Seed("query_db", "query-" + std::to_string(k), std::string(1, static_cast<char>(k % 4)) + zelmar::testing::Win(query));
    ++k;
  }
  const char* const references[] = {
      "Ин 3:16", "От Иоанна 3:16-18", "Быт 1", "Сир 0", "2 Пар 36:23а", "2пар 36:23А-23п", "1Ин. 4.8",
      "Прем Соломона 2", "Иисус, сын Сирахов 0:2", "Откр", "Ин 30", "Мф, Мк, Лк, Ин", "Новый завет", "ёсфирь 1",
  };
  k = 0;
  // References are written as they stand here, without conversion to a code page.
  for (const char* reference : references) Seed("reference", "reference-" + std::to_string(k++), reference);
}

void UsfmSeeds() {
  Seed("usfm", "book", zelmar::testing::DefaultBookText(0));
  Seed("usfm", "sirach", zelmar::testing::DefaultBookText(zelmar::testing::kSirach));
  Seed("usfm", "manasseh", zelmar::testing::DefaultManassehText());
  Seed("usfm", "markup",
       "\\id PSA\n\\c 3\n\\d Псалом Давида.\n\\q1 \\v 1 Господи! как умножились враги мои!\\f + \\fr 3:1 "
       "\\ft сноска\\f*\n\\v 2 \\va 3\\va* Многие \\add говорят\\add* душе моей: «нет»… — ё\u0301\n");
}

// The first lines of a few books of the real text, up to their fifth verse.
void RealUsfmSeeds(const std::string& folder) {
  std::error_code error;
  int k = 0;
  // If the folder cannot be read, the error argument makes the loop empty instead of throwing, and
  // no real seeds are written. The order of the entries is not fixed, so which six books are taken
  // can differ between machines.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".usfm" || k >= 6) continue;
    const std::string text = ReadFile(entry.path(), 200000);
    // The space after the 5 keeps verses 50 to 59 from matching. Without a fifth verse find gives
    // npos, and substr then keeps all that was read.
    const std::size_t cut = text.find("\\v 5 ");
    Seed("usfm", "real-" + std::to_string(k++), text.substr(0, cut));
  }
}

// Serves the small store and the real database alike. The text is cut to 8192 bytes to keep the
// seed small, while the chapter table goes in whole.
void TextStoreSeeds(const fs::path& store, const std::string& tag) {
  Seed("coded_file", tag, ReadFile(store / "text.d2", 8192));
  Seed("chapter_table", tag, ReadFile(store / "text.d0"));
}

}  // namespace

// The small seeds come first and need no arguments beyond OUT. A database that is not found costs
// only its own seeds and a message, and the exit code stays 0; a missing OUT gives 2, a failed
// small store 1.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds OUT [DATABASE [USFM]]\n");
    return 2;
  }
  outDir = argv[1];
  // A dash stands for no database, so that a USFM folder can be given without one.
  const std::string database = argc > 2 && std::string(argv[2]) != "-" ? argv[2] : "";

  const fs::path store = fs::path(zelmar::fuzz::ScratchDir()) / "store";
  fs::create_directories(store);
  if (!zelmar::fuzz::WriteSmallTextStore(store.string())) {
    std::fprintf(stderr, "fuzz_make_seeds: cannot write the small text store\n");
    return 1;
  }
  TextStoreSeeds(store, "small");
  Seed("verse_offsets", "small", ReadFile(store / "text.d1"));
  Seed("verse_set", "list", VerseSetSeed(300, {0, 5, 64, 299}));
  Seed("verse_set", "raw", VerseSetSeed(300, std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                         15, 16, 17, 18, 19, 20, 100, 200, 299}));
  Seed("verse_set", "empty", VerseSetSeed(37000, {}));
  OccurrenceListSeeds();
  Seed("topics_catalog", "three",
       zelmar::testing::Win("BIBL_001.LST Свет и тьма\r\nBIBL_007.LST Вера\r\nbibl_012.lst Пустая\r\n"));
  Seed("topics_catalog", "odd-lines",
       zelmar::testing::Win("BIBL_999.LST \r\nBIBL_000.LST Ноль\r\nBIBL_001.LST Вера\r\nBIBL_007.LST Вера\r\n"
                            "BIBL_12.LST Коротко\nмусор\r\nBIBL_012.LSTбез пробела"));
  QuerySeeds();
  UsfmSeeds();
  if (argc > 3) RealUsfmSeeds(argv[3]);

  // Queries and chapter lines; the first byte chooses the verse marker.
  const char* const lines[] = {
      "\x01свет тьма",
      "\x01Отец -3..5 сын, (дух | душа) ~ плоть",
      "\x02#12 а-\n  б %в $3 abc 123456789012 Иисус.",
      "\x01$1 #1 В начале было Слово, и Слово было у Бога. #2 Оно было в начале у Бога. #а буква",
  };
  // Not reset before the chapter seeds below, which therefore start at chapter-4.
  int k = 0;
  for (const char* line : lines) {
    const std::string text = zelmar::testing::Dos(line);
    Seed("lexer", "line-" + std::to_string(k), text);
    // The length 7 is needed because the prefix holds zero bytes. It reads as three positions with
    // the steps 65, 66 and 128; the target adds 1 to each and sums them to 66, 133 and 262. substr
    // drops the marker byte, which only the lexer target expects.
    Seed("chapter_prep", "line-" + std::to_string(k++), std::string("\x03\x41\x00\x42\x00\x80\x00", 7) + text.substr(1));
  }

  if (!database.empty() && fs::exists(fs::path(database) / "text.d2")) {
    TextStoreSeeds(database, "real");
    for (const char* name : {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0", "mcillroy.yx",
                             "text.d0", "text.d2", "word.d1", "word.d3", "nfnd.d2", "word.d4", "word.d2"}) {
      // Turns the file name into the target name: word.d1 gives db_word_d1.
      std::string target = std::string("db_") + name;
      std::replace(target.begin(), target.end(), '.', '_');
      Seed(target, "real", ReadFile(fs::path(database) / name));
    }
    // The table is loaded first, because opening the text checks it against the chapter table.
    if (zelmar::LoadChapterTable((fs::path(database) / "text.d0").string().c_str()) &&
        zelmar::OpenTextFile((fs::path(database) / "text.d2").string().c_str())) {
      for (const std::string& text : ChapterTexts(2000)) {
        Seed("lexer", "chapter-" + std::to_string(k), "\x01" + text);
        // A zero count byte means no found positions, so this target prepares the chapter without
        // hits.
        Seed("chapter_prep", "chapter-" + std::to_string(k++), std::string(1, '\0') + text);
      }
    }
    zelmar::CloseTextFile();
    zelmar::UnloadChapterTable();
  } else if (!database.empty()) {
    std::fprintf(stderr, "fuzz_make_seeds: no database at %s; only the small seeds\n", database.c_str());
  }
  std::printf("fuzz_make_seeds: %d seeds in %s\n", written, outDir.c_str());
  return 0;
}
