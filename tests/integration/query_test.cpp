// Searches on the real database checked against a direct scan of the text: the
// positions of every word, numbered by the chapter scanner as the index is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/search/chapter_scanner.h"
#include "engine/search/long_verses.h"
#include "engine/search/m_request.h"
#include "engine/search/search.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/search/chapter_prep.h"
#include "engine/text/charset.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

constexpr uint32_t kMaxWord = 63;

// A word by its true number in its verse: verse << 32 | word.
using TrueWord = uint64_t;
TrueWord TrueWordOf(int32_t verse, int word) { return static_cast<uint64_t>(verse) << 32 | static_cast<uint32_t>(word); }
int32_t VerseOfTrue(TrueWord w) { return static_cast<int32_t>(w >> 32); }
int WordOfTrue(TrueWord w) { return static_cast<int>(w & 0xFFFFFFFFu); }
// The position the index gives it: past the 63rd of a verse, the 63rd.
uint32_t IndexPosition(TrueWord w) {
  return static_cast<uint32_t>(VerseOfTrue(w)) * 64 + std::min<uint32_t>(static_cast<uint32_t>(WordOfTrue(w)), kMaxWord);
}

// Every word form of the text (lower case, code page 866) with its positions,
// words past the 63rd of a verse counted as the 63rd.
struct TextScan {
  std::map<std::string, std::vector<uint32_t>> positions;
  // The same words by their true numbers, ascending.
  std::map<std::string, std::vector<TrueWord>> trueWords;
  // The verses of more than 63 words: their forms, word n at n - 1 ("" for a label).
  std::map<int32_t, std::vector<std::string>> longVerses;
  // Consecutive words of one verse: (form, next form) -> count.
  std::map<std::pair<std::string, std::string>, int> pairs;
};

const TextScan& Scan() {
  static const TextScan scan = [] {
    TextScan s;
    for (int c = 0; c < ChapterCount(); ++c) {
      TChapter chapter;
      chapter.Set(c);
      const std::string raw = chapter.Text();
      ChapterScanner scanner(raw);
      ChapterToken t;
      std::string previous;
      int previousVerse = -1;
      std::map<int32_t, std::vector<std::string>> verses;
      while (scanner.Next(&t)) {
        if (t.kind != ChapterTokenKind::kWord || t.verse < 0) continue;
        const std::string form(scanner.lexer().word_view());
        std::vector<std::string>& inVerse = verses[ChapterStart()[c] + t.verse];
        inVerse.resize(static_cast<size_t>(t.word) - 1);
        inVerse.push_back(form);
        s.trueWords[form].push_back(TrueWordOf(ChapterStart()[c] + t.verse, t.word));
        const uint32_t p = static_cast<uint32_t>(ChapterStart()[c] + t.verse) * 64 +
                           std::min<uint32_t>(static_cast<uint32_t>(t.word), kMaxWord);
        std::vector<uint32_t>& list = s.positions[form];
        if (list.empty() || list.back() != p) list.push_back(p);
        if (previousVerse == t.verse && t.word <= static_cast<int>(kMaxWord)) ++s.pairs[{previous, form}];
        previous = form;
        previousVerse = t.verse;
      }
      for (auto& [verse, words] : verses) {
        if (words.size() > kMaxWord) s.longVerses[verse] = std::move(words);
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
    Topic found(TotalVerses());
    const Status e = Search(found, kModeReplace, Cp1251ToUtf8(Capitals1251(form)));
    ASSERT_TRUE(e.ok()) << Cp1251ToUtf8(e.message());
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
      const std::string& text = ChapterBuffer();
      ASSERT_EQ(text.find_first_of("#$%"), std::string::npos);
      std::vector<uint32_t> marked;
      for (const Highlight& h : hl) {
        if (h.kind != kHighlightFound) continue;
        marked.push_back(h.position);
        std::string word = text.substr(h.start, h.end - h.start);
        for (char& ch : word) ch = static_cast<char>(ToLowerCyrillic(static_cast<uint8_t>(ch)));
        EXPECT_EQ(word, form) << "at " << h.position;  // past the 63rd word too
      }
      // Every word of the form is marked once: past the 63rd of a verse, each of
      // them at the position 63 that they share.
      std::vector<uint32_t> inChapter;
      for (TrueWord w : scan.trueWords.at(form)) {
        if (VerseOfTrue(w) >= DisplayedChapter().firstVerse && VerseOfTrue(w) < DisplayedChapter().endVerse) {
          inChapter.push_back(IndexPosition(w));
        }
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
// Words are taken by their true numbers in their verse.
std::set<TrueWord> BruteNearTrue(const std::vector<TrueWord>& a, const std::vector<TrueWord>& b, int lo, int hi) {
  std::set<TrueWord> out;
  for (TrueWord x : a) {
    for (TrueWord y : b) {
      const int d = WordOfTrue(y) - WordOfTrue(x);
      if (VerseOfTrue(x) == VerseOfTrue(y) && d >= lo && d <= hi) {
        out.insert(x);
        out.insert(y);
      }
    }
  }
  return out;
}

std::set<TrueWord> BruteNotNearTrue(const std::vector<TrueWord>& a, const std::vector<TrueWord>& b, int lo, int hi) {
  std::set<TrueWord> out;
  for (TrueWord x : a) {
    bool partner = false;
    for (TrueWord y : b) {
      const int d = WordOfTrue(y) - WordOfTrue(x);
      partner = partner || (VerseOfTrue(x) == VerseOfTrue(y) && d >= lo && d <= hi);
    }
    if (!partner) out.insert(x);
  }
  return out;
}

// The list the search gives for these words: their index positions, each once.
std::vector<uint32_t> IndexPositions(const std::set<TrueWord>& words) {
  std::set<uint32_t> out;
  for (TrueWord w : words) out.insert(IndexPosition(w));
  return {out.begin(), out.end()};
}

std::vector<uint32_t> BruteNear(const std::vector<TrueWord>& a, const std::vector<TrueWord>& b, int lo, int hi) {
  return IndexPositions(BruteNearTrue(a, b, lo, hi));
}
std::vector<uint32_t> BruteNotNear(const std::vector<TrueWord>& a, const std::vector<TrueWord>& b, int lo, int hi) {
  return IndexPositions(BruteNotNearTrue(a, b, lo, hi));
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
    const std::vector<TrueWord>& pa = scan.trueWords.at(a);
    const std::vector<TrueWord>& pb = scan.trueWords.at(b);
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
      Topic found(TotalVerses());
      const Status e = Search(found, kModeReplace, Cp1251ToUtf8(query));
      if (c.expected.empty()) {
        ASSERT_FALSE(e.ok());
        EXPECT_EQ(e.message(), kMessageNoVerse);
        continue;
      }
      ASSERT_TRUE(e.ok()) << Cp1251ToUtf8(e.message());
      EXPECT_EQ(Positions(found.Occurrences()), c.expected);
      EXPECT_EQ(Members(found.Verses()), VersesOf(c.expected));
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// The forms that a query word typed in lower case finds: those whose every position
// outside the long verses' shared position 63 lies in its list, read from a search
// for the word alone (outside those positions nothing is corrected). A form that
// occurs only there and whose positions all lie in the list cannot be told from the
// lists: it goes to *undecided.
std::set<std::string> FormsOfWord(const TextScan& scan, const std::string& word1251,
                                  const std::set<std::string>& candidates, std::set<std::string>* undecided) {
  Topic alone(TotalVerses());
  std::set<std::string> forms;
  if (!Search(alone, kModeReplace, Cp1251ToUtf8(word1251)).ok()) return forms;
  const std::vector<uint32_t> list = Positions(alone.Occurrences());
  for (const std::string& form : candidates) {
    bool single = false;
    bool all = true;
    for (TrueWord w : scan.trueWords.at(form)) {
      all = all && std::binary_search(list.begin(), list.end(), IndexPosition(w));
      single = single || scan.longVerses.count(VerseOfTrue(w)) == 0 || WordOfTrue(w) < static_cast<int>(kMaxWord);
    }
    if (all && !single) undecided->insert(form);
    if (all && single) forms.insert(form);
  }
  return forms;
}

// A verse read alone from its own lines must give the words, numbers and texts its
// chapter gives it: the correction reads short verses so.
TEST_F(QueryRealTextTest, AVerseReadAloneHasTheWordsOfItsChapter) {
  const std::unique_ptr<LongVerseSource> source = MakeDatabaseLongVerses();
  int alone = 0;
  for (int32_t verse = 0; verse < TotalVerses(); ++verse) {
    std::vector<SourceWord> chapter;
    ASSERT_TRUE(source->VerseWords(verse, &chapter)) << verse;
    std::vector<std::pair<uint32_t, std::string>> expected;
    for (const SourceWord& w : chapter) {
      if (w.verse == verse) expected.push_back({w.word, std::string(w.text)});
    }
    std::vector<SourceWord> own;
    ASSERT_TRUE(source->VerseAloneWords(verse, &own)) << verse;
    std::vector<std::pair<uint32_t, std::string>> got;
    for (const SourceWord& w : own) {
      if (w.verse == verse) got.push_back({w.word, std::string(w.text)});
    }
    alone += own.size() == got.size();  // nothing of other verses came: read alone
    ASSERT_EQ(got, expected) << "verse " << verse;
  }
  // Lettered verses are read with their chapter.
  EXPECT_GT(alone, TotalVerses() - 200) << alone << " of " << TotalVerses();
}

TEST_F(QueryRealTextTest, LongVersesAreSearchedAndMarkedByTheirTrueWords) {
  const TextScan& scan = Scan();
  ASSERT_GE(scan.longVerses.size(), 20u);
  std::set<std::string> longForms;
  size_t lateWords = 0;
  for (const auto& [verse, words] : scan.longVerses) {
    lateWords += words.size() - kMaxWord;
    for (const std::string& w : words) {
      if (!w.empty()) longForms.insert(w);
    }
  }
  // Forms that stand only past the 62nd word of long verses: no list position names
  // one of their words alone.
  size_t lateOnly = 0;
  for (const std::string& form : longForms) {
    const auto& words = scan.trueWords.at(form);
    lateOnly += std::all_of(words.begin(), words.end(), [&](TrueWord w) {
      return scan.longVerses.count(VerseOfTrue(w)) != 0 && WordOfTrue(w) >= static_cast<int>(kMaxWord);
    });
  }
  std::printf("long verses: %zu, words after the 63rd: %zu, forms found only there: %zu\n",
              scan.longVerses.size(), lateWords, lateOnly);

  // Pairs of forms of each long verse: both past the 63rd word, side by side, one
  // on each side of it, and far apart.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& [verse, words] : scan.longVerses) {
    const size_t n = words.size();
    for (auto [i, j] : std::vector<std::pair<size_t, size_t>>{
             {62, 63}, {63, 64}, {60, 65}, {n - 2, n - 1}, {n - 4, n - 1}, {5, n - 3}, {64, 66}}) {
      if (i >= n || j >= n || words[i].empty() || words[j].empty() || words[i] == words[j]) continue;
      pairs.insert({words[i], words[j]});
    }
  }
  ASSERT_GT(pairs.size(), 60u);

  struct Op {
    const char* text;
    int lo, hi;
    bool not_near;
  } ops[] = {{" /+1 ", 1, 1, false}, {" /-1 ", -1, -1, false}, {" /(2 5) ", 2, 5, false},
             {" /3 ", -3, 3, false}, {" ", -128, 128, false},  {" ~ ", -128, 128, true}};

  int checked = 0;
  int checkedLower = 0;
  int foundInLong = 0;
  int undecidedQueries = 0;
  for (const auto& [a, b] : pairs) {
    for (const bool capitals : {true, false}) {
      // The words each query word stands for in the long verses, by true number.
      std::string qa;
      std::string qb;
      std::set<std::string> formsA{a};
      std::set<std::string> formsB{b};
      std::set<std::string> undecidedA;
      std::set<std::string> undecidedB;
      if (capitals) {
        qa = Capitals1251(a);
        qb = Capitals1251(b);
      } else {
        qa = a;
        qb = b;
        DosToWindowsText(qa.c_str(), qa.data());
        DosToWindowsText(qb.c_str(), qb.data());
        formsA = FormsOfWord(scan, qa, longForms, &undecidedA);
        formsB = FormsOfWord(scan, qb, longForms, &undecidedB);
      }
      // The words of the long verses each query word stands for: surely (0), and
      // with the forms the lists cannot decide (1).
      std::vector<TrueWord> wa0, wa1, wb0, wb1;
      for (const auto& [verse, words] : scan.longVerses) {
        for (size_t i = 0; i < words.size(); ++i) {
          const TrueWord w = TrueWordOf(verse, static_cast<int>(i + 1));
          if (formsA.count(words[i]) != 0) wa0.push_back(w);
          if (formsA.count(words[i]) != 0 || undecidedA.count(words[i]) != 0) wa1.push_back(w);
          if (formsB.count(words[i]) != 0) wb0.push_back(w);
          if (formsB.count(words[i]) != 0 || undecidedB.count(words[i]) != 0) wb1.push_back(w);
        }
      }
      for (const Op& op : ops) {
        const std::string query = qa + op.text + qb;
        SCOPED_TRACE(Cp1251ToUtf8(query));
        // Near grows with both sides, not-near with the left and shrinks with the
        // right: the truth is known when its two extremes agree.
        const std::set<TrueWord> expected =
            op.not_near ? BruteNotNearTrue(wa0, wb1, op.lo, op.hi) : BruteNearTrue(wa0, wb0, op.lo, op.hi);
        const std::set<TrueWord> most =
            op.not_near ? BruteNotNearTrue(wa1, wb0, op.lo, op.hi) : BruteNearTrue(wa1, wb1, op.lo, op.hi);
        if (expected != most) {
          ++undecidedQueries;
          continue;
        }
        Topic found(TotalVerses());
        const Status e = Search(found, kModeReplace, Cp1251ToUtf8(query));
        ASSERT_TRUE(e.ok() || e.message() == kMessageNoVerse) << Cp1251ToUtf8(e.message());
        const Hits& hits = found.Occurrences();

        // In the long verses: the verses, the list and the words past the 63rd.
        std::set<int32_t> verses;
        std::vector<uint64_t> late;
        for (TrueWord w : expected) {
          verses.insert(VerseOfTrue(w));
          if (WordOfTrue(w) >= static_cast<int>(kMaxWord)) late.push_back(Hits::LongVerseWord(VerseOfTrue(w), WordOfTrue(w)));
        }
        std::set<int32_t> foundLong;
        for (int32_t v : Members(found.Verses())) {
          if (scan.longVerses.count(v) != 0) foundLong.insert(v);
        }
        EXPECT_EQ(foundLong, verses);
        std::vector<uint32_t> inLong;
        for (uint32_t p : Positions(hits)) {
          if (scan.longVerses.count(static_cast<int32_t>(p >> 6)) != 0) inLong.push_back(p);
        }
        EXPECT_EQ(inLong, IndexPositions(expected));
        EXPECT_EQ(hits.LongVerseWords(), late);

        // The highlights of each found long verse mark exactly the expected words.
        for (int32_t v : foundLong) {
          TVerse verse;
          ASSERT_TRUE(verse.Set(v));
          std::vector<Highlight> hl;
          PrepareChapter(&hits, verse.chapter, hl);
          const TextRange range = VerseRange(verse);
          std::vector<std::string> marked;
          for (const Highlight& h : hl) {
            if (h.kind != kHighlightFound || h.start < range.start || h.end > range.end) continue;
            std::string word = ChapterBuffer().substr(h.start, h.end - h.start);
            for (char& ch : word) ch = static_cast<char>(ToLowerCyrillic(static_cast<uint8_t>(ch)));
            marked.push_back(word);
          }
          std::vector<std::string> want;
          for (TrueWord w : expected) {
            if (VerseOfTrue(w) == v) want.push_back(scan.longVerses.at(v)[static_cast<size_t>(WordOfTrue(w)) - 1]);
          }
          EXPECT_EQ(marked, want) << "verse " << v;
        }
        foundInLong += verses.empty() ? 0 : 1;
        checkedLower += capitals ? 0 : 1;
        ++checked;
      }
    }
  }
  std::printf("long-verse queries checked: %d (%d in lower case), of them finding a long verse: %d; "
              "left out in lower case (the lists cannot decide): %d\n",
              checked, checkedLower, foundInLong, undecidedQueries);
  EXPECT_GT(checkedLower, 300);
  EXPECT_GT(foundInLong, checked / 3);
}

TEST_F(QueryRealTextTest, SearchChecksComeInOrderInEveryMode) {
  const TextScan& scan = Scan();
  // A form of the Old Testament only and one of the New Testament only.
  const int32_t ntStart = ChapterStart()[BookTable()[50].firstChapter];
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
    Topic found(TotalVerses());
    BuildBookLimit(AllBooks());
    ASSERT_TRUE(Search(found, kModeReplace, Cp1251ToUtf8(nt)).ok());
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
      const Status e = Search(found, mode, Cp1251ToUtf8(c.query));
      ASSERT_FALSE(e.ok()) << Cp1251ToUtf8(c.query);
      EXPECT_EQ(e.message(), c.message) << Cp1251ToUtf8(c.query);
      EXPECT_EQ(Members(found.Verses()), before);
      EXPECT_EQ(Positions(found.Occurrences()), words);
    }
    BuildBookLimit(AllBooks());
    const Status e = Search(found, mode, Cp1251ToUtf8(ot));
    if (mode == kModeRefine) {
      ASSERT_FALSE(e.ok());
      EXPECT_EQ(e.message(), kMessageNothingLeft);
      EXPECT_EQ(Members(found.Verses()), before);
    } else if (mode == kModeExclude) {
      ASSERT_TRUE(e.ok());
      EXPECT_EQ(Members(found.Verses()), before);  // nothing of the OT form was in it
      EXPECT_EQ(Positions(found.Occurrences()), scan.positions.at(otOnly));
      EXPECT_EQ(Search(found, mode, Cp1251ToUtf8(nt)).message(), kMessageNothingLeft);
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
