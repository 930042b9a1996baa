/*
 * Checks lookups against the real dictionary and loading against a folder in which one file at a
 * time is missing or damaged. The lookup tests share one dictionary, loaded on first use; the
 * BrokenDictionary fixture builds its own folder of links and loads afresh each time. Expected
 * words are written in UTF-8, so W turns them into code page 1251 on the way in and U turns
 * results back. ZELMAR_REQUIRE_DICTIONARY has to come before the dictionary's files are touched.
 */
#include "builder/opencorpora_dictionary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/text/utf8_codepages.h"
#include "tests/support/test_paths.h"

namespace zelmar::builder {
namespace {

namespace fs = std::filesystem;

// A text outside the code page fails the test by name here, not later as a puzzling lookup miss.
std::string W(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp1251(utf8, &out)) << utf8;
  return out;
}
std::string U(const std::string& windows) { return Cp1251ToUtf8(windows); }

// Loaded once per process, since the tests only read it. It is never deleted, which avoids
// destruction at exit. A failed load is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
const OpencorporaDictionary& Dictionary() {
  static OpencorporaDictionary* dictionary = [] {
    auto* d = new OpencorporaDictionary;
    const Status loaded = d->Load(testing::MorphologyDir());
    EXPECT_TRUE(loaded.ok()) << loaded.ToString();
    return d;
  }();
  return *dictionary;
}

// Distinct lexemes may share a normal form, so the list can hold repeats.
std::vector<std::string> NormalForms(const std::string& word) {
  std::vector<std::string> out;
  for (const auto& lexeme : Dictionary().Lexemes(W(word.c_str()))) out.push_back(U(Dictionary().NormalForm(lexeme)));
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(OpencorporaDictionary, FindsTheLexemesOfRealWords) {
  ZELMAR_REQUIRE_DICTIONARY();
  // The cases cover е standing for ё (шел), forms with a prefix (побольше) and forms unlike their
  // normal form (людей). The word все stands twice because it must lead both to весь and, read
  // with ё, to всё.
  struct Case {
    const char* word;
    const char* normal;
  } cases[] = {
      {"земли", "земля"},    {"землею", "земля"},  {"шел", "идти"},       {"шла", "идти"},
      {"людей", "человек"},  {"боже", "бог"},      {"рукою", "рука"},     {"побольше", "большой"}, {"попроще", "простой"},
      {"все", "весь"},       {"все", "всё"},       {"идет", "идти"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Contains(NormalForms(c.word), c.normal)) << c.word << " -> " << c.normal;
  }
  EXPECT_TRUE(NormalForms("абвгдежз").empty());
}

TEST(OpencorporaDictionary, GivesEveryFormOfALexeme) {
  ZELMAR_REQUIRE_DICTIONARY();
  const auto lexemes = Dictionary().Lexemes(W("земли"));
  ASSERT_FALSE(lexemes.empty());
  std::vector<std::string> forms;
  for (const auto& f : Dictionary().Forms(lexemes[0])) forms.push_back(U(f));
  // Form 0 must be the normal form, whatever form was looked up.
  EXPECT_EQ(forms.front(), "земля");
  for (const char* form : {"земля", "земли", "земле", "землю", "землёй", "землёю", "земель", "землям",
                           "землями", "землях"}) {
    EXPECT_TRUE(Contains(forms, form)) << form;
  }

  // Suppletive forms share no stem: идти's paradigm spells шёл with ё.
  const auto walk = Dictionary().Lexemes(W("шел"));
  ASSERT_EQ(walk.size(), 1u);
  std::vector<std::string> walk_forms;
  for (const auto& f : Dictionary().Forms(walk[0])) walk_forms.push_back(U(f));
  EXPECT_TRUE(Contains(walk_forms, "шёл"));
  EXPECT_TRUE(Contains(walk_forms, "иду"));
  // Forms such as иду and шёл have no letters in common to cut out, so the paradigm's prefixes and
  // endings hold the whole words.
  EXPECT_EQ(walk[0].stem, "");
}

TEST(OpencorporaDictionary, KnowsPrefixedFormsAndTags) {
  ZELMAR_REQUIRE_DICTIONARY();
  bool prefixed = false;
  // попроще is по + the stem of простой + ще.
  for (const auto& parse : Dictionary().Parse(W("попроще"))) {
    const auto lexeme = Dictionary().LexemeOf(parse);
    // LexemeOf can return nullopt, so lexeme is tested before it is dereferenced.
    if (U(Dictionary().prefixes()[Dictionary().FormPrefix(parse.paradigm, parse.form)]) == "по" && lexeme &&
        U(Dictionary().NormalForm(*lexeme)) == "простой") {
      prefixed = true;
    }
  }
  EXPECT_TRUE(prefixed);

  bool vocative = false;
  for (const auto& parse : Dictionary().Parse(W("боже"))) {
    // One reading with the vocative is enough; other readings of the word may bear other tags.
    if (Dictionary().FormTag(parse.paradigm, parse.form).find("voct") != std::string::npos) vocative = true;
  }
  EXPECT_TRUE(vocative);
}

// A folder with the real files linked in, one of them replaced or left out.
// The package's meta.json says it has tag probabilities, so their file is needed too.
constexpr const char* kFiles[] = {"words.dawg",  "paradigms.array", "suffixes.json", "gramtab-opencorpora-int.json",
                                  "meta.json", "p_t_given_w.intdawg"};

TEST(OpencorporaDictionary, GivesTheCorpusShareOfATag) {
  ZELMAR_REQUIRE_DICTIONARY();
  const OpencorporaDictionary& d = Dictionary();
  // The tags must match the dictionary's text exactly, space and commas included, as they are part
  // of the lookup key. The loose bounds check which reading dominates, not the precise share.
  EXPECT_GT(d.TagProbability(W("было"), "VERB,impf,intr neut,sing,past,indc"), 0.9);
  EXPECT_LT(d.TagProbability(W("было"), "PRCL"), 0.1);
  EXPECT_LT(d.TagProbability(W("мою"), "VERB,impf,tran sing,1per,pres,indc"), 0.1);
  EXPECT_GT(d.TagProbability(W("мою"), "ADJF,Apro femn,sing,accs"), 0.9);
  // A tag the corpus never gave the word, and a word the corpus lacks.
  EXPECT_EQ(d.TagProbability(W("было"), "NOUN,inan,masc sing,nomn"), 0.0);
  // The -1 is returned as a constant, not computed, so an exact comparison holds.
  EXPECT_EQ(d.TagProbability(W("абвгдежз"), "PRCL"), -1.0);
}

// Links stand in for copies of the files, so each test can break one name in its own folder while
// the real files stay untouched.
class BrokenDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELMAR_REQUIRE_DICTIONARY();
    // The process id keeps test processes that run at the same time out of each other's folder;
    // remove_all then clears what an earlier run with the same id may have left.
    folder_ = fs::temp_directory_path() / ("zelmar_dict_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* name : kFiles) {
      fs::create_symlink(fs::path(testing::MorphologyDir()) / name, folder_ / name);
    }
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Replace(const char* name, const std::string& bytes) {
    // The link must go first: opening it for writing would follow it and overwrite the real
    // dictionary file.
    fs::remove(folder_ / name);
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string Truncated(const char* name) {
    // Reads from the real folder, so it works even after the link in folder_ has been removed.
    std::ifstream in(fs::path(testing::MorphologyDir()) / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.size() / 2);
  }
  // A new object for each call, so tables from an earlier load cannot mask a failure.
  Status Load() { return OpencorporaDictionary().Load(folder_.string()); }
  fs::path folder_;
};

TEST_F(BrokenDictionary, NamesTheMissingOrDamagedFile) {
  // The unbroken folder must load, or the failures below would prove nothing about the file that
  // was changed.
  EXPECT_TRUE(Load().ok()) << Load().ToString();
  for (const char* name : kFiles) {
    const fs::path link = folder_ / name;
    // The target is noted before the link is removed, so that the link can be restored at the end
    // of the round and the next file is tested with the others whole.
    const fs::path target = fs::read_symlink(link);
    fs::remove(link);
    const Status missing = Load();
    EXPECT_TRUE(missing.IsNotFound()) << "missing " << name << ": " << missing.ToString();
    EXPECT_NE(missing.message().find(name), std::string::npos) << "missing " << name;
    Replace(name, Truncated(name));
    const Status truncated = Load();
    EXPECT_TRUE(truncated.IsCorruption()) << "truncated " << name << ": " << truncated.ToString();
    EXPECT_NE(truncated.message().find(name), std::string::npos) << "truncated " << name << ": " << truncated.message();
    fs::remove(link);
    fs::create_symlink(target, link);
  }
  // Valid JSON of the wrong length gets past the parser and reaches the comparison with meta.json.
  Replace("suffixes.json", "[\"\", \"a\"]");
  const Status counted = Load();
  EXPECT_TRUE(counted.IsCorruption());
  EXPECT_NE(counted.message().find("suffixes.json: holds 2 endings"), std::string::npos);
}

}  // namespace
}  // namespace zelmar::builder
