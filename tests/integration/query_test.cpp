// Searches on the real database checked against a direct scan of the text: the
// positions of every word, numbered by the chapter scanner as the index is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/search/chapter_scanner.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/text/chapter_prep.h"
#include "engine/text/charset.h"
#include "engine/text/database.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

constexpr uint32_t kMaxWord = 63;

// Every word form of the text (lower case, code page 866) with its positions,
// words past the 63rd of a verse counted as the 63rd.
struct TextScan {
  std::map<std::string, std::vector<uint32_t>> positions;
  // Consecutive words of one verse: (form, next form) -> count.
  std::map<std::pair<std::string, std::string>, int> pairs;
};

const TextScan& Scan() {
  static const TextScan scan = [] {
    TextScan s;
    for (int c = 0; c < chapterCount; ++c) {
      TChapter chapter;
      chapter.Set(c);
      const std::string raw = chapter.Text();
      ChapterScanner scanner(raw);
      ChapterToken t;
      std::string previous;
      int previousVerse = -1;
      while (scanner.Next(&t)) {
        if (t.kind != ChapterTokenKind::kWord || t.verse < 0) continue;
        const std::string form(scanner.lexer().word_view());
        const uint32_t p = static_cast<uint32_t>(chapterStart[c] + t.verse) * 64 +
                           std::min<uint32_t>(static_cast<uint32_t>(t.word), kMaxWord);
        std::vector<uint32_t>& list = s.positions[form];
        if (list.empty() || list.back() != p) list.push_back(p);
        if (previousVerse == t.verse && t.word <= static_cast<int>(kMaxWord)) ++s.pairs[{previous, form}];
        previous = form;
        previousVerse = t.verse;
      }
    }
    for (auto& [form, list] : s.positions) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return s;
  }();
  return scan;
}

// A form typed in capitals, code page 1251: it finds exactly that form.
std::string Capitals1251(const std::string& form866) {
  std::string s = form866;
  for (char& ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0xA0 && c <= 0xAF) ch = static_cast<char>(c - 32);
    if (c >= 0xE0 && c <= 0xEF) ch = static_cast<char>(c - 80);
  }
  DosToWindowsText(s.c_str(), s.data());
  return s;
}

std::vector<uint32_t> Positions(const Hits& h) {
  std::vector<uint32_t> out;
  for (HitsCursor c(h); c.Valid(); c.Next()) out.push_back(c.Position());
  return out;
}

std::set<int32_t> VersesOf(const std::vector<uint32_t>& positions) {
  std::set<int32_t> v;
  for (uint32_t p : positions) v.insert(static_cast<int32_t>(p >> 6));
  return v;
}

std::set<int32_t> Members(const BitVector& set) {
  std::set<int32_t> v;
  for (int32_t i = set.FirstSet(); i >= 0; i = set.NextSet(i)) v.insert(i);
  return v;
}

class QueryRealTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    ASSERT_EQ(OpenDatabase(testing::DatabaseDir().c_str()), nullptr);
    ASSERT_GT(BuildBookLimit(AllBooks()), 0);
  }
  void TearDown() override { CloseDatabase(); }
};

TEST_F(QueryRealTextTest, ExactFormsFindTheirVersesAndPrepareChapterMarksThem) {
  const TextScan& scan = Scan();
  // Forms spread over the whole range of frequencies, hyphenated ones included.
  std::vector<std::pair<size_t, std::string>> byCount;
  for (const auto& [form, list] : scan.positions) byCount.push_back({list.size(), form});
  std::sort(byCount.begin(), byCount.end());
  std::vector<std::string> forms;
  const size_t step = std::max<size_t>(1, byCount.size() / 300);
  for (size_t i = 0; i < byCount.size(); i += step) forms.push_back(byCount[i].second);
  forms.push_back(byCount.back().second);  // the most frequent word
  int hyphenated = 0;
  for (const auto& [count, form] : byCount) {
    if (form.find('-') != std::string::npos && hyphenated < 20) {
      forms.push_back(form);
      ++hyphenated;
    }
  }
  ASSERT_GE(forms.size(), 300u);
  ASSERT_GT(hyphenated, 0);

  int checkedChapters = 0;
  for (const std::string& form : forms) {
    const std::vector<uint32_t>& expected = scan.positions.at(form);
    SCOPED_TRACE(Cp866ToUtf8(form));
    Topic found(totalVerses);
    const SearchError e = Search(found, kModeReplace, Capitals1251(form));
    ASSERT_TRUE(e.ok()) << Cp1251ToUtf8(*e.message);
    EXPECT_EQ(Members(found.Verses()), VersesOf(expected));
    ASSERT_EQ(Positions(found.Occurrences()), expected);

    // Each chapter of a found verse marks exactly the form's words as found.
    std::set<int> chapters;
    for (int32_t v : VersesOf(expected)) {
      TVerse verse;
      verse.Set(v);
      chapters.insert(verse.chapter.chapterIndex);
    }
    std::vector<Highlight> hl;
    for (int c : chapters) {
      TChapter chapter;
      chapter.Set(c);
      PrepareChapter(&found.Occurrences(), chapter, hl);
      const std::string& text = chapterBuffer;
      ASSERT_EQ(text.find_first_of("#$%"), std::string::npos);
      std::vector<uint32_t> marked;
      for (const Highlight& h : hl) {
        if (h.kind != kHighlightFound) continue;
        marked.push_back(h.position);
        std::string word = text.substr(h.start, h.end - h.start);
        for (char& ch : word) ch = static_cast<char>(ToLowerCyrillic(static_cast<uint8_t>(ch)));
        // A word past the 63rd of its verse shows as the 63rd.
        if ((h.position & 63) != kMaxWord) {
          EXPECT_EQ(word, form) << "at " << h.position;
        }
      }
      std::vector<uint32_t> inChapter;
      for (uint32_t p : expected) {
        const int32_t v = static_cast<int32_t>(p >> 6);
        if (v >= displayedFirstVerse && v < displayedEndVerse) inChapter.push_back(p);
      }
      EXPECT_EQ(marked, inChapter) << "chapter " << c;
      // One verse per line, each line opening with its label.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, chapter.ChildCount());
      ++checkedChapters;
    }
  }
  EXPECT_GT(checkedChapters, 1000);
}

// The pairs of positions of a and b in one verse with lo <= pb - pa <= hi, as the
// near operation defines them; and the a positions without such a partner.
std::vector<uint32_t> BruteNear(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int lo, int hi) {
  std::set<uint32_t> out;
  for (uint32_t x : a) {
    for (uint32_t y : b) {
      const int d = static_cast<int>(y) - static_cast<int>(x);
      if ((x >> 6) == (y >> 6) && d >= lo && d <= hi) {
        out.insert(x);
        out.insert(y);
      }
    }
  }
  return {out.begin(), out.end()};
}

std::vector<uint32_t> BruteNotNear(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int lo, int hi) {
  std::vector<uint32_t> out;
  for (uint32_t x : a) {
    bool partner = false;
    for (uint32_t y : b) {
      const int d = static_cast<int>(y) - static_cast<int>(x);
      partner = partner || ((x >> 6) == (y >> 6) && d >= lo && d <= hi);
    }
    if (!partner) out.push_back(x);
  }
  return out;
}

TEST_F(QueryRealTextTest, ProximityAgreesWithTheWordPositionsOfTheText) {
  const TextScan& scan = Scan();
  // Word pairs that stand side by side in the text, of various frequencies, whose
  // lists are small enough for the brute force.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [pair, count] : scan.pairs) {
    if (count < 3 || pair.first == pair.second) continue;
    if (scan.positions.at(pair.first).size() > 3000 || scan.positions.at(pair.second).size() > 3000) continue;
    pairs.push_back(pair);
  }
  ASSERT_GT(pairs.size(), 40u);
  const size_t step = pairs.size() / 40;
  int checked = 0;
  for (size_t i = 0; i < pairs.size(); i += step) {
    const auto& [a, b] = pairs[i];
    const std::vector<uint32_t>& pa = scan.positions.at(a);
    const std::vector<uint32_t>& pb = scan.positions.at(b);
    const std::string qa = Capitals1251(a);
    const std::string qb = Capitals1251(b);
    struct Case {
      std::string op;
      std::vector<uint32_t> expected;
    } cases[] = {
        {" /+1 ", BruteNear(pa, pb, 1, 1)},       {" /-1 ", BruteNear(pa, pb, -1, -1)},
        {" /(2 5) ", BruteNear(pa, pb, 2, 5)},    {" ", BruteNear(pa, pb, -128, 128)},
        {" /3 ", BruteNear(pa, pb, -3, 3)},       {" ~ ", BruteNotNear(pa, pb, -128, 128)},
        {" ~/+1 ", BruteNotNear(pa, pb, 1, 1)},
    };
    for (const Case& c : cases) {
      const std::string query = qa + c.op + qb;
      SCOPED_TRACE(Cp1251ToUtf8(query));
      Topic found(totalVerses);
      const SearchError e = Search(found, kModeReplace, query);
      if (c.expected.empty()) {
        ASSERT_FALSE(e.ok());
        EXPECT_EQ(*e.message, kMessageNoVerse);
        continue;
      }
      ASSERT_TRUE(e.ok()) << Cp1251ToUtf8(*e.message);
      EXPECT_EQ(Positions(found.Occurrences()), c.expected);
      EXPECT_EQ(Members(found.Verses()), VersesOf(c.expected));
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(QueryRealTextTest, SearchChecksComeInOrderInEveryMode) {
  const TextScan& scan = Scan();
  // A form of the Old Testament only and one of the New Testament only.
  const int32_t ntStart = chapterStart[bookTable[50].firstChapter];
  std::string otOnly;
  std::string ntOnly;
  for (const auto& [form, list] : scan.positions) {
    if (list.size() < 5) continue;
    if (otOnly.empty() && static_cast<int32_t>(list.back() >> 6) < ntStart) otOnly = form;
    if (ntOnly.empty() && static_cast<int32_t>(list.front() >> 6) >= ntStart) ntOnly = form;
  }
  ASSERT_FALSE(otOnly.empty());
  ASSERT_FALSE(ntOnly.empty());
  const std::string ot = Capitals1251(otOnly);
  const std::string nt = Capitals1251(ntOnly);
  const BookSet none{};

  for (char mode : {kModeReplace, kModeRefine, kModeInclude, kModeExclude}) {
    SCOPED_TRACE(std::string(1, mode));
    // The found list before each check: the verses of the NT form.
    Topic found(totalVerses);
    BuildBookLimit(AllBooks());
    ASSERT_TRUE(Search(found, kModeReplace, nt).ok());
    const std::set<int32_t> before = Members(found.Verses());
    const std::vector<uint32_t> words = Positions(found.Occurrences());

    struct Case {
      std::string query;
      const BookSet* books;
      std::string message;
    } cases[] = {
        {ot + " )", &none, ErrorMessageOf(kQueryExpectedWord)},
        {"\xFA\xFA\xFA\xFA\xFA", &none, ErrorMessageOf(kQueryUnknownWord)},  // ъъъъъ
        {ot + " ~ " + ot, &none, kMessageNoVerse},
        {ot, &none, kMessageNoBooks},
        {ot, &BookGroupTable[3].books, kMessageOutsideBooks},
    };
    for (const Case& c : cases) {
      BuildBookLimit(*c.books);
      const SearchError e = Search(found, mode, c.query);
      ASSERT_FALSE(e.ok()) << Cp1251ToUtf8(c.query);
      EXPECT_EQ(*e.message, c.message) << Cp1251ToUtf8(c.query);
      EXPECT_EQ(Members(found.Verses()), before);
      EXPECT_EQ(Positions(found.Occurrences()), words);
    }
    BuildBookLimit(AllBooks());
    const SearchError e = Search(found, mode, ot);
    if (mode == kModeRefine) {
      ASSERT_FALSE(e.ok());
      EXPECT_EQ(*e.message, kMessageNothingLeft);
      EXPECT_EQ(Members(found.Verses()), before);
    } else if (mode == kModeExclude) {
      ASSERT_TRUE(e.ok());
      EXPECT_EQ(Members(found.Verses()), before);  // nothing of the OT form was in it
      EXPECT_EQ(Positions(found.Occurrences()), scan.positions.at(otOnly));
      EXPECT_EQ(*Search(found, mode, nt).message, kMessageNothingLeft);
    } else {
      ASSERT_TRUE(e.ok());
      std::set<int32_t> expected = VersesOf(scan.positions.at(otOnly));
      if (mode == kModeInclude) expected.insert(before.begin(), before.end());
      EXPECT_EQ(Members(found.Verses()), expected);
      EXPECT_EQ(Positions(found.Occurrences()), scan.positions.at(otOnly));
    }
  }
}

}  // namespace
}  // namespace zelmar
