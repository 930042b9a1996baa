/*
 * Wraps a verse greedily: a line is stored only once the next word no longer fits, and the last
 * line after the loop, so an empty text still gives its label line. A refusal can leave earlier
 * lines in the output.
 */
#include "builder/text_layout.h"

#include "engine/text/verse_text.h"

namespace zelmar::builder {

bool LayOutVerse(const std::string& label, const std::string& text, std::vector<std::string>* lines,
                 std::string* tooLong) {
  lines->clear();
  std::string line = std::string(1, kVerseMark) + label;
  if (line.size() > static_cast<std::size_t>(kMaxLineLength)) {
    *tooLong = line;
    return false;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t length = end - start;
    if (length > 0) {
      if (length > static_cast<std::size_t>(kMaxLineLength)) {
        *tooLong = text.substr(start, length);
        return false;
      }
      // The 1 counts the blank: 73 characters and a word of 9 would make 83.
      if (line.size() + 1 + length <= static_cast<std::size_t>(kMaxLineLength)) {
        line += ' ';
      } else {
        lines->push_back(line);
        line.clear();
      }
      line.append(text, start, length);
    }
    start = end + 1;
  }
  lines->push_back(line);
  return true;
}

}  // namespace zelmar::builder
