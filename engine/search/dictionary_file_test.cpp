#include "engine/search/dictionary_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/base/atomic_file.h"
#include "engine/base/file_bytes.h"
#include "tests/support/dictionary_scan_levels.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;
using testing::Win;

// Every test of a file runs with each version of the reading, which must find
// the same.
class DictionaryFileTest : public ::testing::TestWithParam<DictionaryScanLevel> {
 protected:
  void SetUp() override {
    if (file_.scan_level() != GetParam()) GTEST_SKIP() << "the processor lacks AVX2, POPCNT or BMI";
  }
  void Open(const std::vector<DictionaryEntry>& lines) {
    std::string bytes;
    std::string error;
    ASSERT_TRUE(EncodeDictionary(lines, &bytes, &error)) << error;
    OpenBytes(bytes);
  }
  void OpenBytes(const std::string& bytes) {
    const Status written = ReplaceFile(dir_.File("word.d2"), bytes);
    ASSERT_TRUE(written.ok()) << written.message();
    ASSERT_TRUE(file_.Open(dir_.File("word.d2").c_str()));
  }
  int Find(std::string_view utf8) { return file_.Find(Win(utf8)); }

  TempDir dir_;
  DictionaryFile file_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Levels, DictionaryFileTest,
                         ::testing::Values(DictionaryScanLevel::kBaseline, DictionaryScanLevel::kAvx2),
                         [](const ::testing::TestParamInfo<DictionaryScanLevel>& info) {
                           return info.param == DictionaryScanLevel::kAvx2 ? "Avx2" : "Baseline";
                         });

TEST_P(DictionaryFileTest, FindGivesTheFirstLineNotSmallerThanTheText) {
  Open({{Win("земля"), "3", {1000001}},
        {Win("бог"), "12", {1000002}},
        {Win("бога"), "", {1000003}},
        {Win("из-за"), "2", {1000004}},
        {Win("из"), "40", {1000005}},
        {Win("богу"), "1", {1000006}},
        {Win("авва"), "1", {}}});
  // Sorted: авва бог бога богу земля из из-за
  ASSERT_EQ(file_.line_count(), 7);
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"бог", 1},      // exact
      {"БОГ", 1},      // typed in capitals
      {"бог 5", 1},    // only the first word counts
      {"бо", 1},       // a prefix of several: the first of them
      {"богат", 3},      // between бога and богу: stands before богу
      {"а", 0},
      {"", 0},
      {"из-", 6},      // the hyphen sorts after the head word's end
      {"из-за", 6},
      {"из", 5},
      {"я", 6},        // greater than every head word: the last line
      {"ба", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.text), c.line) << c.text;
}

TEST_P(DictionaryFileTest, AShorterTextIsNoExactMatchForALongerHeadWord) {
  Open({{Win("бога"), "", {1}}, {Win("богу"), "", {2}}, {Win("бы"), "", {3}}});
  EXPECT_EQ(Find("бог"), 0);
  EXPECT_EQ(Find("богу"), 1);
  EXPECT_EQ(Find("бы"), 2);
}

TEST_P(DictionaryFileTest, LinesShowTheirDisplayHeadWordAndKeys) {
  OpenBytes(Win("авва_(1)#\r\nбог 12#1000002 7 x 9\r\nбытие\r\n"));
  EXPECT_EQ(file_.line_count(), 3);
  EXPECT_EQ(file_.Line(0), Win("авва (1)"));
  EXPECT_EQ(file_.Line(1), Win("бог 12"));
  EXPECT_EQ(file_.Line(2), Win("бытие"));
  EXPECT_EQ(file_.Line(3), std::nullopt);
  EXPECT_EQ(file_.Line(-1), std::nullopt);
  EXPECT_EQ(file_.HeadWord(0), Win("АВВА"));
  EXPECT_EQ(file_.HeadWord(1), Win("БОГ"));
  EXPECT_FALSE(file_.LineHasEntries(0));
  EXPECT_TRUE(file_.LineHasEntries(1));
  EXPECT_FALSE(file_.LineHasEntries(2));
  std::vector<int32_t> keys;
  ASSERT_TRUE(file_.LineKeys(1, &keys));
  EXPECT_EQ(keys, (std::vector<int32_t>{1000002, 7}));
  keys.clear();
  ASSERT_TRUE(file_.LineKeys(0, &keys));
  EXPECT_TRUE(keys.empty());
}

// The keys are read as strtoll reads numbers one after another: white space and
// a sign before each, the first that is no number ending them; a key below 0 or
// past INT32_MAX is left out.
TEST_P(DictionaryFileTest, KeysAreReadAsNumbersOneAfterAnother) {
  const struct {
    const char* tail;
    std::vector<int32_t> keys;
  } cases[] = {
      {"", {}},
      {"12", {12}},
      {"  3\t\v4\r5", {3, 4, 5}},
      {"+5 -0 -3 6", {5, 0, 6}},
      {"2147483647 2147483648 99999999999999999999999 7", {2147483647, 7}},
      {"1 - 2", {1}},
      {"1 +x 2", {1}},
      {"8x9", {8}},
      {"0012#3", {12}},
  };
  std::string bytes;
  for (size_t i = 0; i < std::size(cases); ++i) bytes += "a" + std::string(1, static_cast<char>('a' + i)) + "#" + cases[i].tail + "\r\n";
  OpenBytes(bytes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<int32_t> keys{-9};  // appended to
    ASSERT_TRUE(file_.LineKeys(static_cast<int>(i), &keys)) << cases[i].tail;
    std::vector<int32_t> expected{-9};
    expected.insert(expected.end(), cases[i].keys.begin(), cases[i].keys.end());
    EXPECT_EQ(keys, expected) << cases[i].tail;
  }
}

TEST_P(DictionaryFileTest, TheLineIndexGrowsPastTwoHundredBlocks) {
  // 25000 head words of three letters, in random order for the writer.
  std::vector<DictionaryEntry> lines;
  std::vector<std::string> heads;
  for (int i = 0; i < 25000; ++i) {
    std::string head;
    head += static_cast<char>(0xE0 + i / 1024);
    head += static_cast<char>(0xE0 + (i / 32) % 32);
    head += static_cast<char>(0xE0 + i % 32);
    heads.push_back(head);
    lines.push_back({head, std::to_string(i), {1000000 + i}});
  }
  std::mt19937 random(3);
  std::shuffle(lines.begin(), lines.end(), random);
  Open(lines);
  ASSERT_EQ(file_.line_count(), 25000);
  for (int i = 0; i < 25000; i += 7) {
    ASSERT_EQ(file_.Find(heads[static_cast<size_t>(i)]), i);
    std::vector<int32_t> keys;
    ASSERT_TRUE(file_.LineKeys(i, &keys));
    ASSERT_EQ(keys, std::vector<int32_t>{1000000 + i});
  }
  // Any text: the first head word not smaller, or the last line.
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) text += static_cast<char>(0xE0 + random() % 32);
    const auto it = std::lower_bound(heads.begin(), heads.end(), text);
    const int expected = it == heads.end() ? 24999 : static_cast<int>(it - heads.begin());
    ASSERT_EQ(file_.Find(text), expected) << trial;
  }
  EXPECT_EQ(file_.Line(24999), heads.back() + " 24999");
}

TEST(DictionaryHeadWordOrder, OneWalkOrdersLinesAsTheirCutHeadWords) {
  // Lines from a small alphabet of head-word bytes and every byte that ends one.
  const std::string alphabet = std::string("ab-_ \t#") + "\xE0\xFF";
  std::mt19937 random(15);
  // Mostly head-word bytes, so that long shared beginnings (past 8 and 16 bytes)
  // come up.
  auto randomLine = [&] {
    std::string line;
    const size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i) {
      line += random() % 4 == 0 ? alphabet[random() % alphabet.size()] : "a\xE0"[random() % 2];
    }
    return line;
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (int trial = 0; trial < 200000; ++trial) {
    const std::string a = randomLine();
    const std::string b = trial % 3 != 0 ? a.substr(0, random() % (a.size() + 1)) + randomLine() : randomLine();
    const int expected = sign(DictionaryHeadWordOf(a).compare(DictionaryHeadWordOf(b)));
    ASSERT_EQ(sign(CompareHeadWords(a, b)), expected) << "\"" << a << "\" \"" << b << "\"";
    // Padded with bytes that would end a head word or differ, were they looked at.
    const std::string pa = a + std::string(kHeadWordPadding, '#'), pb = b + std::string(kHeadWordPadding, 'a');
    ASSERT_EQ(sign(CompareHeadWordsPadded(std::string_view(pa.data(), a.size()), std::string_view(pb.data(), b.size()))),
              expected)
        << "padded \"" << a << "\" \"" << b << "\"";
  }
}

TEST_P(DictionaryFileTest, DamageIsFoundWhereverThePiecesOfTheReadEnd) {
  // About 16 bytes a line: the file spans several pieces of the read (of 32 KiB
  // and a few chunks), and the damaged line is moved across the ends of the first
  // two, near bytes 32,768 and 65,536.
  std::vector<std::string> lines;
  for (int i = 0; i < 12000; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "\xE0%06d", i);
    lines.push_back(std::string(head) + " n#" + std::to_string(i));
  }
  auto bytesOf = [](const std::vector<std::string>& ls) {
    std::string bytes;
    for (const std::string& l : ls) bytes += l + "\r\n";
    return bytes;
  };
  OpenBytes(bytesOf(lines));
  ASSERT_EQ(file_.line_count(), 12000);
  for (int n = 0; n < 12000; n += 37) ASSERT_EQ(*file_.StoredLine(n), lines[static_cast<size_t>(n)]) << n;
  ASSERT_EQ(*file_.StoredLine(11999), lines.back());

  std::vector<size_t> near;  // lines around those bytes
  for (const size_t byte : {size_t{32768}, size_t{65536}}) {
    size_t boundary = 0;  // the line that holds the byte
    for (size_t offset = 0; offset + lines[boundary].size() + 2 <= byte; ++boundary) {
      offset += lines[boundary].size() + 2;
    }
    for (size_t at = boundary - 12; at < boundary + 12; ++at) near.push_back(at);
  }
  const std::string path = dir_.File("damaged");
  for (const size_t at : near) {
    std::vector<std::string> swapped = lines;
    std::swap(swapped[at], swapped[at + 1]);
    ASSERT_TRUE(ReplaceFile(path, bytesOf(swapped)).ok());
    // Across a block boundary the open sees it; inside a block, the block's read.
    if (at % kDictionaryBlockLines == kDictionaryBlockLines - 1) {
      EXPECT_FALSE(file_.Open(path.c_str())) << "descending at line " << at;
    } else {
      ASSERT_TRUE(file_.Open(path.c_str())) << "descending at line " << at;
      EXPECT_FALSE(file_.StoredLine(static_cast<int>(at))) << "descending at line " << at;
      EXPECT_EQ(file_.StoredLine(static_cast<int>(at + 300)), lines[at + 300]) << "descending at line " << at;
    }
    std::vector<std::string> longer = lines;
    longer[at] += std::string(kMaxDictionaryLine + 1 - longer[at].size(), 'x');
    ASSERT_TRUE(ReplaceFile(path, bytesOf(longer)).ok());
    EXPECT_FALSE(file_.Open(path.c_str())) << "too long at line " << at;
    longer[at].pop_back();  // 125 characters: the longest line allowed
    ASSERT_TRUE(ReplaceFile(path, bytesOf(longer)).ok());
    EXPECT_TRUE(file_.Open(path.c_str())) << "125 characters at line " << at;
  }
  const std::string whole = bytesOf(lines);
  for (size_t cut : {size_t{65535}, size_t{65536}, size_t{65537}, whole.size() - 1}) {
    ASSERT_TRUE(ReplaceFile(path, whole.substr(0, cut)).ok());
    // A cut that happens to fall just after an LF leaves a shorter sound file.
    EXPECT_EQ(file_.Open(path.c_str()), whole[cut - 1] == '\n') << "cut at " << cut;
  }
}

// A block whose bytes changed since the open, its length and line count kept:
// its read finds what the open would have refused, and takes a CR inside a line.
TEST_P(DictionaryFileTest, ABlockThatChangedSinceTheOpenIsCheckedWhenRead) {
  const std::string head = "b" + std::string(kMaxDictionaryLine - 1, 'x');  // the longest line
  const std::string sound = "a#1\r\n" + head + "\r\ncc#2\r\nd#3\r\n";
  const struct {
    const char* what;
    std::string bytes;
    bool reads;
  } cases[] = {
      {"a line of 126 characters", "a#1\r\n" + head + "c\r\nc#2\r\nd#3\r\n", false},
      {"an LF without its CR", "a#1\r\n" + head + "\r\ncc#2x\nd#3\r\n", false},
      {"out of order", "a#1\r\n" + head + "\r\nbb#2\r\nd#3\r\n", false},
      {"a CR inside a head word", "a#1\r\n" + head + "\r\nc\r#2\r\nd#3\r\n", true},
  };
  const std::string path = dir_.File("word.d2");
  for (const auto& c : cases) {
    ASSERT_EQ(c.bytes.size(), sound.size()) << c.what;
    OpenBytes(sound);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
    std::fclose(f);
    EXPECT_EQ(file_.StoredLine(2), c.reads ? std::optional<std::string>("c\r#2") : std::nullopt) << c.what;
  }
}

// A line is keyed when its first '#' is followed by a digit: wherever the '#'
// falls in a chunk, at the end of a piece of the read, or just before either.
TEST_P(DictionaryFileTest, KeyedLinesAreCountedWhereverTheirHashFalls) {
  for (size_t shift = 0; shift < 64; ++shift) {
    std::string bytes = std::string(1 + shift, '\xC0') + "#1\r\n";
    int keyed = 1;
    for (int i = 0; i < 5000; ++i) {
      char head[16];
      std::snprintf(head, sizeof head, "\xE0%05d", i);
      const bool key = i % 7 != 0 && i % 11 != 0;
      bytes += std::string(head) + (key ? "#" + std::to_string(i) : i % 7 == 0 ? "#" : "#x#1") + "\r\n";
      keyed += key ? 1 : 0;
    }
    OpenBytes(bytes);
    ASSERT_EQ(file_.line_count(), 5001) << shift;
    ASSERT_EQ(file_.keyed_line_count(), keyed) << shift;
  }
}

// Damage of each kind in a dictionary of four blocks: the open refuses the file,
// or the first read of the damaged block fails (and every later one), while the
// lines of the sound blocks still read and are found.
TEST_P(DictionaryFileTest, DamageFailsTheOpenOrTheReadOfItsBlock) {
  std::vector<std::string> lines;
  for (int i = 0; i < 350; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "\xE0%04d", i);
    lines.push_back(std::string(head) + " n#" + std::to_string(1000000 + i));
  }
  auto bytesOf = [](const std::vector<std::string>& ls, const char* end = "\r\n") {
    std::string bytes;
    for (const std::string& l : ls) bytes += l + end;
    return bytes;
  };
  const std::string sound = bytesOf(lines);
  std::vector<std::string> inside = lines;  // lines 150 and 151 change places
  std::swap(inside[150], inside[151]);
  std::vector<std::string> boundary = lines;  // lines 199 and 200
  std::swap(boundary[199], boundary[200]);
  std::vector<std::string> longLine = lines;
  longLine[150] += std::string(kMaxDictionaryLine + 1 - longLine[150].size(), 'x');
  std::string noCr = sound;
  noCr.erase(noCr.find(lines[150] + "\r\n") + lines[150].size(), 1);
  const struct {
    const char* what;
    std::string bytes;
    int damagedLine;  // -1: the open refuses the file
    // Bytes written over the file once it is open, at an offset: a block that
    // changed since the open.
    size_t changeAt = 0;
    std::string change;
  } cases[] = {
      {"out of order inside a block", bytesOf(inside), 150, 0, ""},
      {"out of order at a block boundary", bytesOf(boundary), -1, 0, ""},
      {"a block's first line changed since the open", sound, 200, sound.find(lines[200]) + 1, "9"},
      {"a line over 125 characters", bytesOf(longLine), -1, 0, ""},
      {"a line without its CR", noCr, -1, 0, ""},
      {"cut short", sound.substr(0, sound.size() - 1), -1, 0, ""},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.File("damaged");
    ASSERT_TRUE(ReplaceFile(path, c.bytes).ok()) << c.what;
    errno = EINVAL;
    const bool opened = file_.Open(path.c_str());
    if (c.damagedLine < 0) {
      EXPECT_FALSE(opened) << c.what;
      EXPECT_EQ(errno, 0) << c.what;  // the contents, not the system
      continue;
    }
    ASSERT_TRUE(opened) << c.what;
    EXPECT_EQ(file_.line_count(), 350) << c.what;
    EXPECT_EQ(file_.keyed_line_count(), 350) << c.what;
    if (!c.change.empty()) {
      std::FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fseek(f, static_cast<long>(c.changeAt), SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(c.change.data(), 1, c.change.size(), f), c.change.size());
      std::fclose(f);
    }
    const int block = c.damagedLine / kDictionaryBlockLines;
    for (int n : {block * kDictionaryBlockLines, c.damagedLine, block * kDictionaryBlockLines + 99}) {
      EXPECT_EQ(file_.StoredLine(n), std::nullopt) << c.what << " " << n;
    }
    EXPECT_EQ(file_.Find(lines[static_cast<size_t>(c.damagedLine)]), -1) << c.what;
    EXPECT_GT(file_.failed_reads(), 0) << c.what;
    // Sound blocks before and after.
    for (int n : {5, 99, 300, 349}) {
      EXPECT_EQ(file_.Find(lines[static_cast<size_t>(n)]), n) << c.what << " " << n;
      EXPECT_EQ(file_.StoredLine(n), lines[static_cast<size_t>(n)]) << c.what << " " << n;
    }
  }
}

TEST_P(DictionaryFileTest, BadFilesAreRefused) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeDictionary({{Win("бог"), "1", {5}}, {Win("мир"), "2", {6}}}, &bytes, &error));
  ASSERT_TRUE(ReplaceFile(dir_.File("cut"), bytes.substr(0, bytes.size() - 1)).ok());
  EXPECT_FALSE(file_.Open(dir_.File("cut").c_str()));
  ASSERT_TRUE(ReplaceFile(dir_.File("lf"), "a#1\nb#2\r\n").ok());
  EXPECT_FALSE(file_.Open(dir_.File("lf").c_str()));
  ASSERT_TRUE(ReplaceFile(dir_.File("long"), std::string(126, 'a') + "\r\n").ok());
  EXPECT_FALSE(file_.Open(dir_.File("long").c_str()));
  ASSERT_TRUE(ReplaceFile(dir_.File("order"), "b#1\r\na#2\r\n").ok());
  ASSERT_TRUE(file_.Open(dir_.File("order").c_str()));  // one block: its read refuses it
  EXPECT_EQ(file_.StoredLine(0), std::nullopt);
  EXPECT_EQ(file_.Find("a"), -1);
  ASSERT_TRUE(ReplaceFile(dir_.File("empty"), "").ok());
  ASSERT_TRUE(file_.Open(dir_.File("empty").c_str()));
  EXPECT_EQ(file_.line_count(), 0);
  EXPECT_EQ(file_.Line(0), std::nullopt);

  const struct {
    const char* what;
    std::vector<DictionaryEntry> lines;
  } refused[] = {
      {"twice", {{"ab", "", {}}, {"ab", "1", {}}}},
      {"empty head word", {{"", "", {}}}},
      {"blank in head word", {{"a b", "", {}}}},
      {"underscore in head word", {{"a_b", "", {}}}},
      {"hash in note", {{"ab", "x#", {}}}},
      {"negative key", {{"ab", "", {-1}}}},
      {"too long", {{std::string(100, 'a'), std::string(30, 'b'), {}}}},
  };
  for (const auto& c : refused) EXPECT_FALSE(EncodeDictionary(c.lines, &bytes, &error)) << c.what;
}

// The order inside a block where the read's shortcuts end: head words that share
// their first sixteen bytes or more, and a CR inside a head word, where it ends
// nothing and is a byte like any other.
TEST_P(DictionaryFileTest, ABlocksOrderHoldsPastSixteenBytesAndAroundACr) {
  const std::string shared(16, '\xE0');
  const struct {
    std::string first;
    std::string second;
    bool ascending;
  } cases[] = {
      {shared + "\xE0", shared + "\xE1", true},  {shared + "\xE1", shared + "\xE0", false},
      {shared, shared + "\xE0", true},            {shared + "\xE0", shared, false},
      {"ab\x01", "ab\r", true},                   {"ab\r", "ab\x01", false},
      {"ab", "ab\r", true},                        {"ab\r", "ab", false},
      {shared + "\r", shared + "\x01", false},     {shared + "\x01", shared + "\r", true},
      {shared + "5", shared + "_5", false},         {shared + "_5", shared + "5", true},
  };
  for (const auto& c : cases) {
    const std::string what = "\"" + c.first + "\" then \"" + c.second + "\"";
    OpenBytes("a#1\r\n" + c.first + "#2\r\n" + c.second + "#3\r\n\xFF#4\r\n");
    ASSERT_EQ(file_.line_count(), 4) << what;
    EXPECT_EQ(file_.StoredLine(2), c.ascending ? std::optional<std::string>(c.second + "#3") : std::nullopt) << what;
  }
}

// Both versions of the reading give the same counts, index and faults, and those
// of a plain reading a line at a time: on files sound and damaged in every way
// the open looks for (at each place in a chunk and across the pieces of the
// read). The real word.d2 is compared by the integration tests.
TEST(DictionaryScanLevels, BothFindTheSame) {
  if (BestDictionaryScanLevel() != DictionaryScanLevel::kAvx2) GTEST_SKIP() << "the processor lacks AVX2";
  std::vector<std::string> lines;
  for (int i = 0; i < 6000; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "\xE0%05d", i);
    lines.push_back(std::string(head) + (i % 3 == 0 ? "_n#" : " #") + (i % 5 == 0 ? "" : std::to_string(i)));
  }
  std::string sound;
  for (const std::string& l : lines) sound += l + "\r\n";
  std::vector<std::pair<std::string, std::string>> files{{"sound", sound}, {"empty", ""}, {"one", "a#1\r\n"}};
  std::mt19937 random(7);
  for (int trial = 0; trial < 150; ++trial) {
    std::string bytes = sound;
    const size_t at = random() % bytes.size();
    switch (trial % 6) {
      case 0: bytes.erase(at, 1); break;                          // a CR, LF or other byte lost
      case 1: bytes.insert(at, std::string(1 + random() % 130, 'x')); break;  // a longer line
      case 2: bytes.resize(at); break;                            // cut short
      case 3: bytes[at] = "\r\n#5"[random() % 4]; break;          // a stray byte
      case 4: bytes.insert(at, "\r\n"); break;                   // a line split
      default: {                                                   // two lines change places
        const size_t n = random() % (lines.size() - 1);
        std::vector<std::string> swapped = lines;
        std::swap(swapped[n], swapped[n + 1]);
        bytes.clear();
        for (const std::string& l : swapped) bytes += l + "\r\n";
      }
    }
    files.emplace_back("damaged " + std::to_string(trial), bytes);
  }
  TempDir dir;
  for (const auto& [what, bytes] : files) {
    const std::string path = dir.File("word.d2");
    ASSERT_TRUE(ReplaceFile(path, bytes).ok());
    testing::ExpectScanLevelsAgree(path, what);
    testing::ExpectReadAsLines(path, what);
  }
}

// Files with what the reading's fast paths leave to slower ones: CRs, bytes below
// CR and the bytes that end a head word inside head words, head words that share
// sixteen bytes or more, lines longer than a chunk, lines without a key or whose
// first '#' no digit follows; in order, with neighbours swapped, or damaged; a few
// span several pieces of the read. Read as a plain reading a line at a time does.
TEST(DictionaryScanLevels, BothReadAsALineByLineReading) {
  std::mt19937 random(11);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto head = [&](size_t kind) {
    std::string h;
    if (kind == 0) {
      const std::string bytes("ab\r\x01\x0e# _\0\n", 10);
      for (size_t i = 0, n = pick(6); i < n; ++i) h += bytes[pick(bytes.size())];
    } else if (kind == 1) {
      h.assign(14 + pick(6), '\xE0');
      h += "\xE0\xE1\r\x01"[pick(4)];
    } else {
      for (size_t i = 0, n = 1 + pick(12); i < n; ++i) h += static_cast<char>(0xE0 + pick(6));
    }
    return h;
  };
  const auto tail = [&] {
    switch (pick(6)) {
      case 0: return std::string("#");
      case 1: return std::string(" x#y#1");
      case 2: return std::string("_n 12#") + std::string(pick(120), '7');
      default: return "#" + std::to_string(1000000 + pick(9000000));
    }
  };
  TempDir dir;
  const std::string path = dir.File("word.d2");
  for (int trial = 0; trial < 150; ++trial) {
    const size_t kind = static_cast<size_t>(trial) % 3;
    std::vector<std::string> heads(trial % 10 == 0 ? 2000 + pick(2000) : pick(450));
    for (std::string& h : heads) h = head(kind);
    std::sort(heads.begin(), heads.end());
    if (trial % 2 == 1) {
      for (size_t i = 0; i + 1 < heads.size(); ++i) {
        if (pick(60) == 0) std::swap(heads[i], heads[i + 1]);
      }
    }
    std::string bytes;
    for (const std::string& h : heads) bytes += (h + tail()).substr(0, kMaxDictionaryLine) + "\r\n";
    if (trial % 4 == 3 && !bytes.empty()) {
      const size_t at = pick(bytes.size());
      switch (pick(4)) {
        case 0: bytes.erase(at, 1); break;
        case 1: bytes.insert(at, std::string(1 + pick(130), 'x')); break;
        case 2: bytes.insert(at, "\n"); break;
        default: bytes[at] = "\r\n#5"[pick(4)];
      }
    }
    ASSERT_TRUE(ReplaceFile(path, bytes).ok());
    const std::string what = "trial " + std::to_string(trial);
    testing::ExpectReadAsLines(path, what);
    if (BestDictionaryScanLevel() == DictionaryScanLevel::kAvx2) testing::ExpectScanLevelsAgree(path, what);
  }
}

}  // namespace
}  // namespace zelmar
