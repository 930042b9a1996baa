// Writes the seed corpus of every fuzz target into OUT/<target>/: files of the
// small text store that the targets build for themselves, and, when the database
// built from the real text is given, small pieces of its files.
//   fuzz_make_seeds OUT [DATABASE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/text/bible.h"
#include "engine/text/database.h"
#include "engine/text/verse_text.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/text_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string outDir;
int written = 0;

std::string ReadFile(const fs::path& path, std::size_t limit = std::string::npos) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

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
  for (int c = 0; c < zelmar::chapterCount && texts.size() < 8; c += zelmar::chapterCount / 7 + 1) {
    zelmar::TChapter chapter;
    if (!chapter.Set(c)) continue;
    std::string text = chapter.Text();
    if (text.size() > static_cast<std::size_t>(limit)) text.resize(static_cast<std::size_t>(limit));
    texts.push_back(text);
  }
  return texts;
}

void TextStoreSeeds(const fs::path& store, const std::string& tag) {
  Seed("coded_file", tag, ReadFile(store / "text.d2", 8192));
  Seed("chapter_table", tag, ReadFile(store / "text.d0"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds OUT [DATABASE]\n");
    return 2;
  }
  outDir = argv[1];
  const std::string database = argc > 2 ? argv[2] : "";

  const fs::path store = fs::path(zelmar::fuzz::ScratchDir()) / "store";
  fs::create_directories(store);
  if (!zelmar::fuzz::WriteSmallTextStore(store.string())) {
    std::fprintf(stderr, "fuzz_make_seeds: cannot write the small text store\n");
    return 1;
  }
  TextStoreSeeds(store, "small");
  Seed("verse_offsets", "small", ReadFile(store / "text.d1"));
  // Queries and chapter lines; the first byte chooses the verse marker.
  const char* const lines[] = {
      "\x01свет тьма",
      "\x01Отец -3..5 сын, (дух | душа) ~ плоть",
      "\x02#12 а-\n  б %в $3 abc 123456789012 Иисус.",
      "\x01$1 #1 В начале было Слово, и Слово было у Бога. #2 Оно было в начале у Бога. #а буква",
  };
  int k = 0;
  for (const char* line : lines) Seed("lexer", "line-" + std::to_string(k++), zelmar::testing::Dos(line));

  if (!database.empty() && fs::exists(fs::path(database) / "text.d2")) {
    TextStoreSeeds(database, "real");
    if (zelmar::LoadChapterTable((fs::path(database) / "text.d0").string().c_str()) &&
        zelmar::OpenTextFile((fs::path(database) / "text.d2").string().c_str())) {
      for (const std::string& text : ChapterTexts(2000)) Seed("lexer", "chapter-" + std::to_string(k++), "\x01" + text);
    }
    zelmar::CloseTextFile();
    zelmar::UnloadChapterTable();
  } else if (!database.empty()) {
    std::fprintf(stderr, "fuzz_make_seeds: no database at %s; only the small seeds\n", database.c_str());
  }
  std::printf("fuzz_make_seeds: %d seeds in %s\n", written, outDir.c_str());
  return 0;
}
