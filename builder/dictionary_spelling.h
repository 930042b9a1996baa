#pragma once
// Between the dictionary's spelling of a word (code page 1251, with ё) and the
// text's (code page 866, lower case, ё written е).
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::builder {

// The text's spelling of a dictionary word; nullopt when it holds anything but
// lower-case Russian letters and '-' (no word of the text can be such a form).
std::optional<std::string> TextSpelling(std::string_view dictionaryWord);

// The dictionary's spelling of a text word (lower-case letters and '-'), without ё.
std::string DictionarySpelling(std::string_view textWord);

}  // namespace zelmar::builder
