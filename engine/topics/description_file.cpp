/*
 * Translates between DESCRIPT.ION text and numbered names. ParseDescription cuts the text into
 * lines and lets TopicFileNumber decide which are entries, 0 meaning none; FormatDescriptionLine
 * builds the reverse on TopicFileName.
 */
#include "engine/topics/description_file.h"

#include <cstdio>

namespace zelmar {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// s must reach at least to at + upper.size(), since nothing here checks it, and upper must hold no
// lower-case letters: only s is folded.
bool SameIgnoringCase(std::string_view s, size_t at, std::string_view upper) {
  for (size_t i = 0; i < upper.size(); ++i) {
    if (Upper(s[at + i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

int TopicFileNumber(std::string_view text) {
  if (text.size() < 12 || !SameIgnoringCase(text, 0, "BIBL_") || !SameIgnoringCase(text, 8, ".LST") ||
      !IsDigit(text[5]) || !IsDigit(text[6]) || !IsDigit(text[7])) {
    return 0;
  }
  return (text[5] - '0') * 100 + (text[6] - '0') * 10 + (text[7] - '0');
}

std::string TopicFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "BIBL_%3.3d.LST", number);
  return name;
}

std::vector<DescriptionLine> ParseDescription(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<DescriptionLine> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // With no line end left, at becomes text.size() + 1, which stops the loop; hence the bound
    // before peeking for the LF of a CR LF pair.
    at = end + 1;
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    const int number = TopicFileNumber(line);
    if (number == 0) continue;
    // A 12-character line has no position 13, where substr would throw, so it gets an empty name.
    lines.push_back({number, std::string(line.size() > 13 ? line.substr(13) : std::string_view())});
  }
  return lines;
}

std::string FormatDescriptionLine(int number, std::string_view name) {
  std::string line = TopicFileName(number);
  line += ' ';
  line += name;
  line += "\r\n";
  return line;
}

}  // namespace zelmar
