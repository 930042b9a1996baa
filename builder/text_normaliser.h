#pragma once
// Turns the UTF-8 spans of a verse into one line of code page 866 text, the form
// in which the database keeps it:
//   - white space runs become one blank; none at either end
//   - ё -> е, Ё -> Е; combining accents (U+0300..U+036F) are dropped
//   - « » „ “ ” -> "   — – ‐ -> -   … -> ...   no-break space -> blank
//   - every word of an added span gets the mark '%' right before its first letter
// Any other character that code page 866 lacks, a control character, and the
// markup characters '#', '$' and '%' stop with an invalid argument "file:line: ..."
// naming it.
#include <string>
#include <vector>

#include "builder/usfm_reader.h"
#include "engine/base/status.h"

namespace zelmar::builder {

Status NormaliseSpans(const std::vector<UsfmSpan>& spans, const std::string& file, std::string* out);

// True for the Cyrillic letters А..я of code page 866 (the letters of the lexer).
inline bool IsDosLetter(unsigned char c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }

}  // namespace zelmar::builder
