// The database built from the real text, with each of its files cut short at
// several points and with bytes flipped: opening it either fails with the one
// error text naming a database file, or the database opens and everything the
// program and zelmar-cli read from it goes on working. Run under the sanitizer
// build, this also shows that nothing reads outside what it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/search/bit_vector.h"
#include "engine/search/book_groups.h"
#include "engine/search/hits.h"
#include "engine/search/list_merge.h"
#include "engine/search/m_request.h"
#include "engine/search/morphology.h"
#include "engine/search/search.h"
#include "engine/search/word_index.h"
#include "engine/search/topic.h"
#include "engine/text/bible.h"
#include "engine/text/verse_text.h"
#include "engine/search/chapter_prep.h"
#include "engine/database.h"
#include "engine/topics/topics_catalog.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using testing::Dos;
using testing::ReadBytes;
using testing::TempDir;
using testing::Win;
using testing::WriteBytes;

const char* const kFiles[] = {"closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0",
                              "mcillroy.yx", "text.d0", "text.d2",      "word.d1",     "word.d3",
                              "nfnd.d2",     "word.d4", "word.d2"};

struct Damage {
  std::string what;   // for messages
  std::string bytes;  // the damaged file
};

// Cut at the start, after one byte, inside the first record, at a third, at a
// half and one byte short; and the same file with bytes flipped near its start,
// in its middle and at its end, and with every 997th byte flipped.
std::vector<Damage> DamagesOf(const std::string& sound) {
  std::vector<Damage> out;
  const std::size_t n = sound.size();
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{7}, n / 3, n / 2, n - 1}) {
    if (cut < n) out.push_back({"cut to " + std::to_string(cut) + " bytes", sound.substr(0, cut)});
  }
  for (std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{5}, n / 2 + 3, n - 2}) {
    if (at >= n) continue;
    std::string flipped = sound;
    flipped[at] = static_cast<char>(~flipped[at]);
    if (at + 1 < n) flipped[at + 1] = static_cast<char>(flipped[at + 1] ^ 0x55);
    out.push_back({"bytes flipped at " + std::to_string(at), flipped});
  }
  std::string scattered = sound;
  for (std::size_t at = 11; at < n; at += 997) scattered[at] = static_cast<char>(scattered[at] ^ 0xA5);
  out.push_back({"every 997th byte flipped", scattered});
  return out;
}

bool NamesADatabaseFile(const std::string& error) {
  for (const char* f : kFiles) {
    if (error.rfind(std::string(f) + ": ", 0) == 0) return true;
  }
  return false;
}

const char* const kLookedUp[] = {"земля", "шел", "люди"};

// The keys of the entries each word of kLookedUp finds.
std::vector<std::vector<std::int32_t>> LookUps() {
  std::vector<std::vector<std::int32_t>> out;
  for (const char* w : kLookedUp) {
    const std::string word = Dos(w);
    std::vector<WordEntry> entries;
    LookUpWord(word, 0, &entries);
    std::vector<std::int32_t> keys;
    for (const WordEntry& e : entries) keys.push_back(e.key);
    out.push_back(keys);
  }
  return out;
}

// What the program reads from an open database: chapters prepared for the text
// view, verse texts, searches with their found words, the dictionary, look-ups
// (which find what they find over the sound database: a damaged index that
// opens has kept the entries of these words).
void UseTheDatabase(const std::vector<std::vector<std::int32_t>>& soundLookUps) {
  std::vector<Highlight> highlights;
  for (std::int32_t c = 0; c < ChapterCount(); c += 97) {
    TChapter chapter;
    if (chapter.Set(c)) PrepareChapter(nullptr, chapter, highlights);
  }
  // A verse text is its words framed by blanks, or empty with the damage reported.
  for (std::int32_t v = 0; v < TotalVerses(); v += 1543) {
    TVerse verse;
    ASSERT_TRUE(verse.Set(v)) << v;
    ClearTextFault();
    const std::string text = verse.Text();
    if (text.empty()) {
      EXPECT_STREQ(TextFault(), "text.d2") << v;
    } else {
      EXPECT_EQ(TextFault(), nullptr) << v;
      EXPECT_EQ(text.front(), ' ') << v;
      EXPECT_EQ(text.back(), ' ') << v;
      EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << v;
    }
  }
  BuildBookLimit(AllBooks());
  for (const char* q : {"свет тьма", "идти", "СВЕТ", "бог /3 дух", "(царь | князь) ~ израиль", "что-нибудь"}) {
    DatabaseQueryIndex index;
    BitVector found(TotalVerses());
    Hits hits(1, 4096);
    const Status result = SearchWith(index, q, found, hits, kModeReplace);
    // What is found is the verses of the found words. A damaged file may fail
    // the evaluation, or lose a word (an ending tree with a changed letter still
    // opens): a fault in the query then points into it; with every book chosen
    // none is about the books.
    if (result.ok()) {
      EXPECT_GT(found.Count(), 0) << q;
      BitVector ofHits(TotalVerses());
      ToVerseSet(hits, ofHits);
      ofHits.And(found);
      EXPECT_EQ(ofHits.Count(), found.Count()) << q;
    } else {
      EXPECT_FALSE(result.message().empty()) << q;
      EXPECT_LE(result.position(), static_cast<int>(std::strlen(q))) << q;
      EXPECT_NE(result.message(), std::string(kMessageOutsideBooks)) << q;
      EXPECT_NE(result.message(), std::string(kMessageNoBooks)) << q;
    }
    for (std::int32_t k = 0; k < std::min<std::int32_t>(found.Count(), 2); ++k) {
      const TVerse verse = found.VerseAt(k);
      PrepareChapter(&hits, verse.chapter, highlights);
    }
  }
  const int lines = DictionaryLineCount();
  for (int i : {0, lines / 2, lines - 1}) {
    (void)DictionaryLine(i);
    (void)DictionaryHeadWord(i);
  }
  // An open word.d2 has lines, and every block of it reads.
  ASSERT_GT(lines, 0);
  const int at = DictionaryFind(Win("свет"));
  EXPECT_GE(at, 0);
  EXPECT_LT(at, lines);
  EXPECT_EQ(LookUps(), soundLookUps);
}

// zelmar-cli over the folder: it either works (exit 0, 1 nothing found, 2 a place
// the damaged text lacks) or says that the database cannot be opened, naming
// the file.
void UseTheCli(const std::string& dir, int variant) {
  const std::vector<std::vector<std::string>> commands = {
      {"read", "Ин", "3:16"}, {"search", "--refs", "свет", "тьма"}, {"words", "--count", "5", "земл"},
      {"lookup", "земля"},    {"topics", "list"},                   {"read", "Быт", "1"},
  };
  for (int k : {variant % 6, (variant + 3) % 6}) {
    std::vector<std::string> args = {"--data", dir};
    args.insert(args.end(), commands[k].begin(), commands[k].end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, out, err);
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << commands[k][0] << ": " << status;
    if (err.str().find("cannot open the database") != std::string::npos) {
      EXPECT_EQ(status, 1);
      bool named = false;
      for (const char* f : kFiles) named = named || err.str().find(std::string(f) + ": ") != std::string::npos;
      EXPECT_TRUE(named) << err.str();
    }
  }
}

class DamagedDatabase : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DATABASE();
    for (const char* f : kFiles) fs::copy_file(fs::path(testing::DatabaseDir()) / f, fs::path(dir_.path()) / f);
    fs::create_directories(dir_.File("DATA"));
    ASSERT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
    soundLookUps_ = LookUps();
    CloseDatabase();
    for (const auto& keys : soundLookUps_) ASSERT_FALSE(keys.empty());
  }
  void TearDown() override { CloseDatabase(); }

  TempDir dir_;
  std::vector<std::vector<std::int32_t>> soundLookUps_;
};

TEST_P(DamagedDatabase, OpensAndWorksOrNamesTheFile) {
  const std::string name = GetParam();
  const std::string sound = ReadBytes(dir_.File(name));
  ASSERT_FALSE(sound.empty());
  int variant = 0;
  int refused = 0;
  for (const Damage& damage : DamagesOf(sound)) {
    SCOPED_TRACE(name + " " + damage.what);
    WriteBytes(dir_.File(name), damage.bytes);
    if (const char* error = OpenDatabase(dir_.path().c_str())) {
      const std::string text = error;
      EXPECT_TRUE(NamesADatabaseFile(text)) << text;
      EXPECT_EQ(text.back(), '\n');
      ++refused;
    } else {
      UseTheDatabase(soundLookUps_);
    }
    CloseDatabase();
    UseTheCli(dir_.path(), variant++);
  }
  // An empty file is refused by every loader but that of text.d1, which may be
  // missing altogether.
  if (name != "text.d1") {
    EXPECT_GT(refused, 0);
  }
  WriteBytes(dir_.File(name), sound);
  EXPECT_EQ(OpenDatabase(dir_.path().c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedDatabase, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A separator of mcillroy.yx0 moved below the keys of the block before it: the
// blocks no longer fit their index, and as a changed key of mcillroy.yx would look
// the same, the message names both files.
TEST(DamagedStemIndex, ASeparatorBelowTheKeysBeforeItNamesBothFiles) {
  ZELMAR_REQUIRE_DATABASE();
  TempDir dir;
  for (const char* f : kFiles) fs::copy_file(fs::path(testing::DatabaseDir()) / f, fs::path(dir.path()) / f);
  fs::create_directories(dir.File("DATA"));
  std::string index = ReadBytes(dir.File("mcillroy.yx0"));
  ASSERT_GE(index.size(), 16u);
  index.replace(0, 4, std::string("\x01\x00\x00\x00", 4));  // block 1 now starts at hash 1
  WriteBytes(dir.File("mcillroy.yx0"), index);
  const char* error = OpenDatabase(dir.path().c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "mcillroy.yx: Invalid file contents, or mcillroy.yx0: Invalid file contents\n");
  CloseDatabase();
}

// A paradigm pointed at another paradigm's endings, all still inside paradigm.yx:
// the layout is no longer its writer's, and paradigm.yx1 is named.
TEST(DamagedParadigms, AParadigmMovedOntoAnothersEndingsNamesParadigmYx1) {
  ZELMAR_REQUIRE_DATABASE();
  TempDir dir;
  for (const char* f : kFiles) fs::copy_file(fs::path(testing::DatabaseDir()) / f, fs::path(dir.path()) / f);
  fs::create_directories(dir.File("DATA"));
  std::string refs = ReadBytes(dir.File("paradigm.yx1"));
  ASSERT_GE(refs.size(), 6u);
  // Paradigm 1's endings follow paradigm 0's; now it starts where paradigm 0 does.
  ASSERT_EQ(static_cast<unsigned char>(refs[3]) | static_cast<unsigned char>(refs[4]) << 8,
            static_cast<unsigned char>(refs[2]));
  refs[3] = refs[0];
  refs[4] = refs[1];
  WriteBytes(dir.File("paradigm.yx1"), refs);
  const char* error = OpenDatabase(dir.path().c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "paradigm.yx1: Invalid file contents\n");
  CloseDatabase();
}

// The topic catalogue of DATA with its description and a topic file damaged.
TEST(DamagedTopics, ListAndShowGoOnWorking) {
  ZELMAR_REQUIRE_DATABASE();
  TempDir dir;
  for (const char* f : kFiles) fs::copy_file(fs::path(testing::DatabaseDir()) / f, fs::path(dir.path()) / f);
  fs::create_directories(dir.File("DATA"));
  // Two topics stored by the CLI, then their files damaged.
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(cli::RunCli({"--data", dir.path(), "topics", "save", "Свет", "свет", "тьма"}, out, err), 0) << err.str();
  ASSERT_EQ(cli::RunCli({"--data", dir.path(), "topics", "save", "Вера", "вера"}, out, err), 0) << err.str();
  const std::string description = ReadBytes(dir.File("DATA/DESCRIPT.ION"));
  const std::string topic = ReadBytes(dir.File("DATA/BIBL_001.LST"));
  ASSERT_FALSE(description.empty());
  ASSERT_FALSE(topic.empty());
  int variant = 0;
  for (const Damage& d : DamagesOf(description)) {
    for (const Damage& t : DamagesOf(topic)) {
      if (++variant % 5 != 0) continue;  // a spread of the pairs is enough
      SCOPED_TRACE("DESCRIPT.ION " + d.what + ", BIBL_001.LST " + t.what);
      WriteBytes(dir.File("DATA/DESCRIPT.ION"), d.bytes);
      WriteBytes(dir.File("DATA/BIBL_001.LST"), t.bytes);
      for (const std::vector<std::string>& command :
           {std::vector<std::string>{"topics", "list"}, {"topics", "show", "Свет", "--refs"},
            {"topics", "run", "Вера", "--refs"}}) {
        std::vector<std::string> args = {"--data", dir.path()};
        args.insert(args.end(), command.begin(), command.end());
        std::ostringstream o;
        std::ostringstream e;
        const int status = cli::RunCli(args, o, e);
        EXPECT_TRUE(status == 0 || status == 1 || status == 2) << command[1] << ": " << status << " " << e.str();
      }
    }
  }
}

}  // namespace
}  // namespace zelmar
