/*
 * Checks the reading of DESCRIPT.ION text against a table of line ends and entry forms, then
 * formats lines and parses them back to the same numbers and names.
 */
#include "engine/topics/description_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

// Turns the parsed lines into pairs, which EXPECT_EQ can compare; DescriptionLine has no equality
// operator.
std::vector<std::pair<int, std::string>> Entries(std::string_view text) {
  std::vector<std::pair<int, std::string>> out;
  for (const DescriptionLine& line : ParseDescription(text)) out.emplace_back(line.number, line.name);
  return out;
}

TEST(DescriptionFile, LineEndsByteOrderMarkAndEntryForms) {
  using E = std::vector<std::pair<int, std::string>>;
  const E two = {{1, "One"}, {2, "Two"}};
  struct Case {
    const char* what;
    std::string text;
    E want;
  };
  // The byte-order marks stand in literals of their own because a hex escape swallows every hex
  // digit that follows, and the B of BIBL is one. In the mixed case "\r\r\n\n" reads as CR, CR LF,
  // LF: the end of the first entry and two empty lines.
  const std::vector<Case> cases = {
      {"CR LF", "BIBL_001.LST One\r\nBIBL_002.LST Two\r\n", two},
      {"LF, no end on the last", "BIBL_001.LST One\nBIBL_002.LST Two", two},
      {"lone CR", "BIBL_001.LST One\rBIBL_002.LST Two\r", two},
      {"mixed, with empty lines", "BIBL_001.LST One\r\r\n\nBIBL_002.LST Two\n\r", two},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "BIBL_001.LST One\r\nBIBL_002.LST Two\r\n",
       two},
      {"lower-case parts", "bibl_001.lst One\r\nBibl_002.Lst Two\r\n", two},
      {"not entries: two digits, 000, letters, short, a mark inside",
       "BIBL_03.LST x\r\nBIBL_000.LST x\r\nBIBL_0A1.LST x\r\nBIBL_001.LS\r\nx\xEF\xBB\xBF"
       "BIBL_004.LST x\r\n",
       {}},
      {"no name, an empty name, blanks kept",
       "BIBL_001.LST\r\nBIBL_002.LST \r\nBIBL_003.LST  two\r\n",
       {{1, ""}, {2, ""}, {3, " two"}}},
      {"character 13 is not looked at", "BIBL_001.LSTxName\r\n", {{1, "Name"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Entries(c.text), c.want) << c.what;
}

TEST(DescriptionFile, WrittenLinesReadBack) {
  const std::string name = "\xD2\xE5\xEC\xE0 \xB9 1";  // Windows-1251 bytes, 0xB9 included
  std::string text;
  for (int n : {1, 42, 999}) text += FormatDescriptionLine(n, name + std::to_string(n));
  // Twelve characters of file name and a blank come first, so the 14th is the first byte of the
  // name.
  EXPECT_EQ(text.substr(0, 14), "BIBL_001.LST \xD2");
  EXPECT_EQ(Entries(text), (std::vector<std::pair<int, std::string>>{
                               {1, name + "1"}, {42, name + "42"}, {999, name + "999"}}));
  EXPECT_EQ(TopicFileName(7), "BIBL_007.LST");
  // Text after the 12th character does not matter here; the catalogue's folder listing depends on
  // that to get the number of a set-aside file, and tells the kinds apart by length and suffix.
  EXPECT_EQ(TopicFileNumber("bibl_007.lst.aside"), 7);
  EXPECT_EQ(TopicFileNumber("BIBL_07.LST"), 0);
}

}  // namespace
}  // namespace zelmar
