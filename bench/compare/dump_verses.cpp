// Writes every verse of a database as one line of UTF-8 text, the input from
// which the comparison builds the peers' indexes, so that all of them index the
// very text Zelmar searches:
//   BOOK<TAB>CHAPTER<TAB>VERSE<TAB>LETTER<TAB>TEXT
// BOOK is the book index (0 .. 76), LETTER the verse letter or empty.
//   zelmar-compare-dump DATA > verses.tsv
//   zelmar-compare-dump --books BOOKS   the book indexes of a --books BOOKS of zelmar-cli
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/search_command.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--books") {
    zelmar::BookSet books{};
    if (const zelmar::Status status = zelmar::cli::ParseBookList(argv[2], &books); !status.ok()) {
      std::fprintf(stderr, "zelmar-compare-dump: %s\n", status.message().c_str());
      return 1;
    }
    for (int b = 0; b < zelmar::kBookCount; ++b) {
      if (books[b] != 0) std::printf("%d\n", b);
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelmar-compare-dump DATA\n");
    return 2;
  }
  if (const char* error = zelmar::OpenDatabase(argv[1])) {
    std::fprintf(stderr, "zelmar-compare-dump: %s", error);
    return 1;
  }
  for (std::int32_t n = 0; n < zelmar::TotalVerses(); ++n) {
    zelmar::TVerse verse;
    if (!verse.Set(n)) continue;
    std::string_view text = verse.Text();
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::string letter =
        verse.letter != 0 ? zelmar::Cp1251ToUtf8(std::string(1, static_cast<char>(verse.letter))) : "";
    std::printf("%d\t%d\t%d\t%s\t%s\n", verse.chapter.book.bookIndex, verse.chapter.chapterNumber,
                verse.numberInChapter, letter.c_str(), zelmar::Cp866ToUtf8(text).c_str());
  }
  zelmar::CloseDatabase();
  return 0;
}
