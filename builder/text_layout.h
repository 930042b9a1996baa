#pragma once
// The lines of a verse in text.d2: "#" and the label, then the words, wrapped at
// blanks so that no line passes 80 characters.
#include <string>
#include <vector>

namespace zelmar::builder {

// False (with the word in *tooLong) when a word alone is longer than a line.
bool LayOutVerse(const std::string& label, const std::string& text, std::vector<std::string>* lines,
                 std::string* tooLong);

}  // namespace zelmar::builder
