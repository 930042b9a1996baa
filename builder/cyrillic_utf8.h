#pragma once
// UTF-8 to and from the two Cyrillic code pages, for the outside data the builder
// reads (the dictionary's JSON) and for the messages it prints. Only ASCII and the
// Russian letters (with ё and Ё) have a place; anything else is refused.
#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

// Code page 1251; nullopt when the text holds a character outside ASCII and the
// Russian alphabet, or is not valid UTF-8.
std::optional<std::string> Utf8ToWindows1251(std::string_view utf8);
// Code page 866; ё and Ё become е and Е (866 has them, but the text never does).
std::optional<std::string> Utf8ToDos(std::string_view utf8);

// Back to UTF-8; a byte outside ASCII and the Russian letters becomes '?'.
std::string Windows1251ToUtf8(std::string_view text);
std::string DosToUtf8(std::string_view text);

// Code page 1251 lower-case word to 866, ё becoming е; nullopt for any byte that is
// neither a lower-case Russian letter nor '-'.
std::optional<std::string> WindowsWordToDos(std::string_view word1251);
// Code page 866 word to 1251 (letters and '-' only; others nullopt).
std::optional<std::string> DosWordToWindows(std::string_view word866);

}  // namespace zelmar
