#pragma once
// DESCRIPT.ION, the list of topic names of the catalogue folder.
//
// One line per topic, in the order of the topic list (ascending by name):
// "BIBL_%3.3d.LST %s\r\n" with the topic's number (001 .. 999) and its name
// (Windows-1251 bytes). A line is an entry when characters 1-5 are "BIBL_" and
// 9-12 ".LST" (either case) and 6-8 are three digits other than 000; character
// 13 is not looked at; the name is the rest of the line from character 14 on.
// Other lines are ignored.
//
// Reading takes what editors and copies leave behind: a UTF-8 byte-order mark
// before the first line, and CR LF, LF or a lone CR as line ends.
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

struct DescriptionLine {
  int number = 0;
  std::string name;
};

// The entry lines of a DESCRIPT.ION text, in file order (duplicates included).
std::vector<DescriptionLine> ParseDescription(std::string_view text);

// One entry line as written, with its CR LF.
std::string FormatDescriptionLine(int number, std::string_view name);

// The topic number of "BIBL_nnn.LST" at the start of text (either case), or 0.
int TopicFileNumber(std::string_view text);

// "BIBL_%3.3d.LST" of number.
std::string TopicFileName(int number);

}  // namespace zelmar
