#include "engine/search/chapter_scanner.h"

namespace zelmar {

// Chapter text marks its verses with '#'.
ChapterScanner::ChapterScanner(std::string_view text) : lexer_(text, kVerseMarker) {}

}  // namespace zelmar
