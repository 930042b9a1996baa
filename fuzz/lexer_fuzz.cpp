// The lexer over any bytes (a query typed by the user, a chapter's text), and the
// chapter scanner that numbers the words of each verse with it. The first byte
// chooses the verse marker.
#include <cstring>
#include <string_view>

#include "engine/search/chapter_scanner.h"
#include "engine/search/lexer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  zelmar::Lexer lexer;
  lexer.SetVerseMarker(data[0] % 2 == 0 ? 0 : zelmar::kVerseMarker);
  lexer.Start(text);
  // Every token but the end consumes at least one byte.
  for (std::size_t tokens = 0;; ++tokens) {
    ZELMAR_FUZZ_CHECK(tokens <= text.size());
    const int state = lexer.NextToken();
    ZELMAR_FUZZ_CHECK(lexer.token_start() <= lexer.token_end() && lexer.token_end() <= text.size());
    if (state == zelmar::kTokenEnd) break;
    if (state == zelmar::kTokenWord || state == zelmar::kTokenLatin) {
      ZELMAR_FUZZ_CHECK(lexer.word_length() >= 0 && lexer.word_length() <= zelmar::kMaxWordLength);
      ZELMAR_FUZZ_CHECK(std::strlen(lexer.word()) == static_cast<std::size_t>(lexer.word_length()));
    }
    if (state == zelmar::kTokenWord) {
      ZELMAR_FUZZ_CHECK(lexer.hyphen_position() >= 0 && lexer.hyphen_position() <= lexer.word_length());
    }
    (void)lexer.position();
  }

  zelmar::ChapterScanner scanner(text);
  zelmar::ChapterToken token;
  for (std::size_t tokens = 0; scanner.Next(&token); ++tokens) {
    ZELMAR_FUZZ_CHECK(tokens <= text.size());
    ZELMAR_FUZZ_CHECK(token.start + token.length <= text.size());
    if (token.kind == zelmar::ChapterTokenKind::kWord) ZELMAR_FUZZ_CHECK(token.word >= 1 && token.verse >= -1);
  }
  return 0;
}
