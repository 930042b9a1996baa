// The real text built and read back: every verse and every chapter of the
// database against the USFM source, read here on its own terms (line by line,
// independently of the builder's reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/text/bible.h"
#include "engine/text/charset.h"
#include "engine/database.h"
#include "engine/search/verse_texts.h"
#include "engine/text/reference.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// The text is left rough: spaces pile up where pieces of lines are joined, and the \x01 and \x02
// bytes stay in until Normalise reads them as switches and drops them.
struct SourceVerse {
  std::string label;  // "16", or the lettered verse's label "23а" (UTF-8)
  std::string text;   // UTF-8, markers gone, added words in \x01 .. \x02
};

// Number comes from the \c line. Number 0 is used for the prologue that SourceText puts in front
// of Sirach.
struct SourceChapter {
  int number = 0;
  std::vector<SourceVerse> verses;
};

// The introduction paragraphs are kept apart from the chapters because their place depends on the
// book: SourceText turns them into verses for SIR, joins them to the first verse for EST and
// leaves them out for the rest.
struct SourceBook {
  std::string id;
  std::vector<std::string> introduction;
  std::vector<SourceChapter> chapters;
};

// The search resumes after the inserted text, so a replacement is never scanned again and the loop
// ends even if it contained the searched string.
void EraseAll(std::string& text, const std::string& what, const std::string& with = "") {
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size())) {
    text.replace(p, what.size(), with);
  }
}

// Drops \f ... \f* and the character markers; added words stay between \x01 and \x02.
std::string Clean(std::string line) {
  // The count runs from the opening marker through the three characters of \f*. In "a\f + x\f*b"
  // the note opens at 1 and closes at 7, so 7 + 3 - 1 = 9 characters go and "ab" is left.
  for (std::size_t p = line.find("\\f "); p != std::string::npos; p = line.find("\\f ")) {
    line.erase(p, line.find("\\f*", p) + 3 - p);
  }
  EraseAll(line, "\\+add*", "\x02");
  EraseAll(line, "\\add*", "\x02");
  EraseAll(line, "\\+add ", "\x01");
  EraseAll(line, "\\add ", "\x01");
  // The forms with a trailing space come before the bare ones, so that the space goes with its
  // marker. The bare \p and \m catch a marker that ends its line.
  for (const char* marker : {"\\wj*", "\\wj ", "\\p ", "\\m ", "\\p", "\\m"}) EraseAll(line, marker);
  return line;
}

SourceBook ReadBook(const fs::path& path) {
  std::ifstream in(path);
  SourceBook book;
  std::string line;
  // Points into the verse vector of the last chapter, so it must be set again whenever that vector
  // or the chapter list grows.
  std::string* open = nullptr;  // the text that a continuation line extends
  std::string heading;          // text of a chapter before its first verse
  while (std::getline(in, line)) {
    if (line.rfind("\\id ", 0) == 0) {
      book.id = line.substr(4, 3);
      continue;
    }
    if (line.rfind("\\c ", 0) == 0) {
      book.chapters.push_back({std::stoi(line.substr(3)), {}});
      // Adding a chapter may move the others, and text after \c belongs to no verse yet. With a
      // null pointer that text goes to the heading until the first verse starts.
      open = nullptr;
      heading.clear();
      continue;
    }
    // Tested before the check for an empty chapter list, because introductions stand ahead of the
    // first \c and would otherwise be skipped.
    if (line.rfind("\\ip ", 0) == 0) {
      book.introduction.push_back(Clean(line.substr(4)));
      continue;
    }
    // Here rfind with position 0 is a prefix test. Title lines must be dropped before Clean sees
    // them, since it would cut \m out of \mt and leave the rest as verse text.
    if (book.chapters.empty() || line.empty() || line[0] != '\\' ||
        line.rfind("\\ide", 0) == 0 || line.rfind("\\rem", 0) == 0 || line.rfind("\\mt", 0) == 0) {
      continue;
    }
    // The verses of the line: each \v or \va starts one, "\v N \va M\va*" is verse M.
    std::string rest = line;
    std::size_t p = 0;
    while (true) {
      const std::size_t v = rest.find("\\v ", p);
      const std::size_t va = rest.find("\\va ", p);
      // npos is the largest value, so min picks the nearer marker, or the only one present, and
      // gives npos when there is neither.
      const std::size_t next = std::min(v, va);
      // The piece up to the next marker still belongs to the verse already open, which may have
      // begun on an earlier line.
      const std::string before = rest.substr(p, next == std::string::npos ? std::string::npos : next - p);
      if (open != nullptr) {
        *open += " " + Clean(before);
      } else {
        heading += " " + Clean(before);
      }
      if (next == std::string::npos) break;
      std::size_t q = next + (next == v ? 3 : 4);
      std::size_t end = rest.find_first_not_of("0123456789", q);
      std::string number = rest.substr(q, end - q);
      q = end;
      if (next == va) {
        q = rest.find("\\va*", q) + 4;
      } else if (rest.compare(q, 5, " \\va ") == 0) {
        // For "\v 23 \va 24\va*" q is 5 after the digits and the closing marker is at 12. The
        // label is the 12 - 5 - 5 = 2 characters from 10, "24", and reading goes on at 16. Taking
        // everything between the markers lets a label hold more than digits.
        end = rest.find("\\va*", q);
        number = rest.substr(q + 5, end - q - 5);
        q = end + 4;
      }
      auto& verses = book.chapters.back().verses;
      const bool first = verses.empty();
      // The first verse of a chapter takes over the heading, so text standing between \c and the
      // first marker is compared as the start of that verse.
      verses.push_back({number, first ? heading : std::string()});
      // Taken after push_back, which may have moved the verses and left the old pointer dangling.
      open = &verses.back().text;
      if (first && !heading.empty()) *open += " ";
      p = q;
    }
  }
  return book;
}

// The documented normalisation, then code page 866.
std::string Normalise(const std::string& utf8, bool keepMarks) {
  std::string mapped;
  std::size_t pos = 0;
  bool added = false;
  bool inWord = false;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) return "(bad UTF-8)";
    // The switch bytes leave inWord alone, so a word already begun when an added span opens gets
    // no mark.
    if (c == 1 || c == 2) {
      added = c == 1;
      continue;
    }
    if (c >= 0x300 && c <= 0x36F) continue;
    // The letter ё lies outside the range tested below. Folding it to е first keeps it from ending
    // a word and drawing a second % in the middle.
    if (c == 0x451) c = 0x435;
    if (c == 0x401) c = 0x415;
    if (c == 0xAB || c == 0xBB || c == 0x201E || c == 0x201C || c == 0x201D) c = '"';
    if (c == 0x2014 || c == 0x2013 || c == 0x2010) c = '-';
    // A no-break space would not split words in the stream below, so it has to become a plain
    // space here.
    if (c == 0xA0 || c == '\t') c = ' ';
    const bool letter = (c >= 0x410 && c <= 0x44F);
    // One % goes before each added word, not before the whole span: \x01как-то он\x02 becomes
    // "%как-то %он". A hyphen continues a word that has begun but cannot start one.
    if (keepMarks && added && letter && !inWord) mapped += '%';
    inWord = letter || (inWord && c == '-');
    if (c == 0x2026) {
      mapped += "...";
    } else {
      AppendUtf8(c, &mapped);
    }
  }
  // Splitting on whitespace and joining with single spaces removes the extra spaces left by
  // ReadBook, and those at both ends.
  std::istringstream words(mapped);
  std::string word, joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  std::string dos;
  if (!Utf8ToCp866(joined, &dos)) return "(not in 866: " + joined + ")";
  return dos;
}

// The verses of the whole text in the order of the book table.
std::vector<std::vector<SourceChapter>> SourceText() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(testing::UsfmDir())) {
    if (e.path().extension() == ".usfm") files.push_back(e.path());
  }
  // Directory order is unspecified. The sorted file names supply the book order, which the test
  // then matches by index.
  std::sort(files.begin(), files.end());
  std::vector<SourceBook> books;
  // Held aside and not counted as a book, because its verses are added to the last chapter of 2CH.
  SourceBook manasseh;
  for (const fs::path& f : files) {
    SourceBook b = ReadBook(f);
    (b.id == "MAN" ? manasseh : books.emplace_back()) = std::move(b);
  }
  std::vector<std::vector<SourceChapter>> text;
  for (std::size_t b = 0; b < books.size(); ++b) {
    SourceBook& book = books[b];
    if (book.id == "SIR") {
      SourceChapter prologue{0, {}};
      for (std::size_t i = 0; i < book.introduction.size(); ++i) {
        prologue.verses.push_back({std::to_string(i + 1), book.introduction[i]});
      }
      book.chapters.insert(book.chapters.begin(), prologue);
    } else if (book.id == "EST") {
      std::string opening;
      for (const std::string& p : book.introduction) opening += p + " ";
      book.chapters[0].verses[0].text = opening + book.chapters[0].verses[0].text;
    } else if (book.id == "2CH") {
      SourceChapter& last = book.chapters.back();
      // Copied once before the loop, so each letter is added to the label of the original last
      // verse. With "23" the new labels are "23а", "23б" and so on, not "23аб".
      const std::string after = last.verses.back().label;
      for (std::size_t i = 0; i < manasseh.chapters[0].verses.size(); ++i) {
        const std::string letter = Cp866ToUtf8(std::string(1, static_cast<char>(verseLettersDos[i])));
        last.verses.push_back({after + letter, manasseh.chapters[0].verses[i].text});
      }
    }
    text.push_back(std::move(book.chapters));
  }
  return text;
}

// The database is opened and closed around each test. OpenDatabase returns null on success and
// otherwise the message, which the assertion prints before the test body is skipped.
class RealText : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    const char* failure = OpenDatabase(testing::DatabaseDir().c_str());
    ASSERT_EQ(failure, nullptr) << failure;
  }
  void TearDown() override { CloseDatabase(); }
};

// Builds the label in UTF-8 to match SourceVerse; the engine's letter is a CP1251 byte and is 0
// for an ordinary verse.
std::string LabelOf(const TVerse& v) {
  std::string label = std::to_string(v.numberInChapter);
  if (v.letter != 0) label += Cp1251ToUtf8(std::string(1, static_cast<char>(v.letter)));
  return label;
}

// Walks books, chapters and verses in step with the source. Counts are checked with ASSERT before
// anything is indexed by them, while text differences are only counted, so one run can show
// several.
TEST_F(RealText, EveryVerseAndChapterReadsBackAsTheSource) {
  const auto source = SourceText();
  ASSERT_EQ(source.size(), 77u);
  int verses = 0;
  int chapters = 0;
  int failures = 0;
  std::size_t longestChapter = 0;
  for (int b = 0; b < kBookCount; ++b) {
    TBook book;
    ASSERT_TRUE(book.Set(b));
    ASSERT_EQ(book.ChildCount(), static_cast<int>(source[b].size())) << bookShortNames[b];
    for (int c = 0; c < book.ChildCount(); ++c) {
      TChapter chapter;
      ASSERT_TRUE(book.Child(chapter, c));
      const SourceChapter& expected = source[b][c];
      ASSERT_EQ(chapter.chapterNumber, expected.number);
      ASSERT_EQ(chapter.ChildCount(), static_cast<int>(expected.verses.size())) << Cp1251ToUtf8(chapter.FullName());
      // Rebuilds the raw form of a chapter: "$3 " for chapter 3, then "#16 ", the text and a space
      // for verse 16. A lettered verse has its letter alone after the #, as a CP866 byte.
      std::string chapterText = "$" + std::to_string(expected.number) + " ";
      for (int k = 0; k < chapter.ChildCount(); ++k) {
        TVerse verse;
        ASSERT_TRUE(chapter.Child(verse, k));
        const SourceVerse& sv = expected.verses[k];
        // A verse read alone has no % marks, while the raw chapter text keeps them, hence the two
        // normalised forms.
        const std::string plain = Normalise(sv.text, false);
        const std::string label =
            verse.letter != 0 ? std::string(1, static_cast<char>(verseLettersDos[VerseLetterIndex(verse.letter)]))
                              : std::to_string(verse.numberInChapter);
        chapterText += "#" + label + " " + Normalise(sv.text, true) + " ";
        ++verses;
        if (LabelOf(verse) != sv.label || std::string(verse.Text()) != " " + plain + " ") {
          // Verses and chapters share this counter. Only the first ten differences are printed,
          // but later ones still count and fail the check after the loops.
          if (++failures <= 10) {
            ADD_FAILURE() << Cp1251ToUtf8(verse.ShortName()) << " (source " << sv.label << ")\n  read:   "
                          << Cp866ToUtf8(verse.Text()) << "\n  source: " << Cp866ToUtf8(plain);
          }
        }
      }
      const std::string raw = chapter.Text();
      longestChapter = std::max(longestChapter, raw.size());
      if (raw != chapterText && ++failures <= 10) {
        ADD_FAILURE() << Cp1251ToUtf8(chapter.FullName()) << ": the chapter text differs";
      }
      EXPECT_LE(ChapterTable()[chapter.chapterIndex].textLength, kMaxChapterCodedBytes);
      ++chapters;
    }
  }
  EXPECT_EQ(failures, 0);
  // The walk reaches verses through their chapters, so equal totals show that none lies outside a
  // chapter.
  EXPECT_EQ(verses, TotalVerses());
  EXPECT_EQ(chapters, ChapterCount());
  // Sirach's chapter 0 and the Prayer of Manasseh, as the book table places them.
  EXPECT_EQ(BookTable()[kBookNumberedFromZero].numberingBase, 0);
  std::cout << "checked " << verses << " verses in " << chapters << " chapters; the longest chapter decodes to "
            << longestChapter << " bytes\n";
}

// What the tool prints reads back: every verse's reference names that verse again,
// through the engine and through `read`, the prologue of Sirach and the lettered
// verses included. The found words' marks, braces, never occur in the text, which
// has square brackets of its own.
TEST_F(RealText, EveryPrintedReferenceReadsBack) {
  const std::string data = testing::DatabaseDir();
  int withBrackets = 0;
  for (int32_t v = 0; v < TotalVerses(); ++v) {
    TVerse verse;
    ASSERT_TRUE(verse.Set(v));
    const std::string printed = ReferenceText(verse);
    TVerse back;
    ASSERT_TRUE(FirstVerseOfReference(printed, &back)) << printed;
    ASSERT_EQ(back.verseNumber, v) << printed;
    const std::string text = verse.Text();
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << printed;
    if (text.find('[') != std::string::npos) ++withBrackets;
  }
  EXPECT_GT(withBrackets, 0);
  for (const char* printed : {"Сир 0:1", "Сир 0:2", "2 Пар 36:23а", "2 Пар 36:23п", "Ин 3:16", "Откр 22:21"}) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"--data", data, "read", printed}, out, err), 0) << printed << ": " << err.str();
    // The output line starts with the reference and a tab, so the part before the tab must be the
    // very reference asked for.
    EXPECT_EQ(out.str().substr(0, out.str().find('\t')), printed);
  }
  // The references `search` prints, read back one by one.
  std::ostringstream found, err;
  ASSERT_EQ(cli::RunCli({"--data", data, "search", "--refs", "--books", "Сир", "премудрость"}, found, err), 0)
      << err.str();
  std::istringstream lines(found.str());
  int read = 0;
  for (std::string line; std::getline(lines, line);) {
    std::ostringstream out, readErr;
    EXPECT_EQ(cli::RunCli({"--data", data, "read", line}, out, readErr), 0) << line;
    EXPECT_EQ(out.str().substr(0, out.str().find('\t')), line);
    ++read;
  }
  // Without this check an empty search result would pass, as the loop would have nothing to read.
  EXPECT_GT(read, 5);
}

// The text of a verse read alone (zelmar-cli read) and cut from its prepared
// chapter (a search result) is one text, for every verse of the real text.
TEST_F(RealText, EveryVerseAloneReadsAsAFoundVerse) {
  // One reader and its buffers serve all verses, so text left over from an earlier verse would
  // show up as a difference.
  FoundVerseTexts found(nullptr);
  FoundVerseText inChapter;
  std::string alone;
  for (int32_t v = 0; v < TotalVerses(); ++v) {
    TVerse verse;
    ASSERT_TRUE(verse.Set(v));
    ASSERT_TRUE(VerseText(verse, &alone).ok()) << v;
    ASSERT_TRUE(found.Read(verse, &inChapter).ok()) << v;
    ASSERT_EQ(alone, inChapter.text) << ReferenceText(verse);
  }
}

TEST_F(RealText, CliReadsReferences) {
  const std::string data = testing::DatabaseDir();
  // Each case gives a reference, the expected start of the output and its number of lines, one per
  // verse. A start that ends in \n fixes the whole first line. 2 Пар 36 has 23 numbered verses and
  // 15 lettered ones, 38 lines.
  const struct { std::string ref; std::string start; int lines; } cases[] = {
      {"Ин 3:16", "Ин 3:16\tИбо так возлюбил Бог мир, что отдал Сына Своего Единородного", 1},
      {"От Иоанна 3:16-18", "Ин 3:16\t", 3},
      {"Быт 1", "Быт 1:1\tВ начале сотворил Бог небо и землю.\n", 31},
      {"Сир 0", "Сир 0:1\tМногое и великое дано нам через закон", 2},
      {"2 Пар 36:23а", "2 Пар 36:23а\tГосподи Вседержителю, Боже отцов наших", 1},
      {"2 Пар 36", "2 Пар 36:1\t", 23 + 15},
      {"Пс 118", "Пс 118:1\t", 176},
      {"Дан 3:24", "Дан 3:24\t[И ходили посреди пламени", 1},
      {"Откр 22:21", "Откр 22:21\tБлагодать Господа нашего Иисуса Христа со всеми вами. Аминь.\n", 1},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"--data", data, "read", c.ref}, out, err), 0) << c.ref << ": " << err.str();
    const std::string printed = out.str();
    EXPECT_EQ(printed.rfind(c.start, 0), 0u) << c.ref << ": " << printed.substr(0, 200);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), c.lines) << c.ref;
  }
  std::ostringstream out, err;
  // A missing chapter must give exit code 2 and a message with the book's full name and its
  // chapter range.
  EXPECT_EQ(cli::RunCli({"--data", data, "read", "Ин 22"}, out, err), 2);
  EXPECT_EQ(err.str(), "zelmar-cli read: От Иоанна has no chapter 22 (chapters 1 to 21)\n");
}

}  // namespace
}  // namespace zelmar
