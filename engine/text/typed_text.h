#pragma once
// What a person typed (a book list, a word, a prefix), UTF-8 as it comes in, in
// the code page 1251 that names and words are matched in.
#include <string>
#include <string_view>

#include "engine/base/status.h"

namespace zelmar {

// The text in code page 1251 with ё/Ё written as е/Е (the text has no ё). An
// invalid argument, its message naming the byte, at malformed UTF-8 or a character
// the code page lacks.
Status TypedTextTo1251(std::string_view utf8, std::string* out);

}  // namespace zelmar
