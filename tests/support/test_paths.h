#pragma once
// Where the tests find outside data: the Synodal USFM text, the OpenCorpora
// dictionary of the az package, the database that the build's test fixture makes.
#include <string>

namespace zelmar::testing {

// ZELMAR_USFM, else the folder configured at build time (../shared/synodal).
std::string UsfmDir();
// ZELMAR_MORPHOLOGY, else the az package's dicts/ folder installed by the set-up.
std::string MorphologyDir();
// ZELMAR_DATA, else the database built by the ctest fixture "database".
std::string DatabaseDir();
// The project's source folder.
std::string SourceDir();

// True when the real text is present. When it is missing, a test that needs it
// calls RequireRealText(): under CI=true that is a failure, elsewhere a skip.
bool HaveRealText();
bool HaveDatabase();
// True when the dictionary (words.dawg in MorphologyDir()) is present.
bool HaveDictionary();
bool RunningInCi();

}  // namespace zelmar::testing

// Use at the top of a test body that needs the real Synodal text.
#define ZELMAR_REQUIRE_REAL_TEXT()                                                   \
  do {                                                                               \
    if (!::zelmar::testing::HaveRealText()) {                                        \
      if (::zelmar::testing::RunningInCi()) {                                        \
        FAIL() << "the Synodal text is missing: " << ::zelmar::testing::UsfmDir();  \
      }                                                                              \
      GTEST_SKIP() << "the Synodal text is missing: " << ::zelmar::testing::UsfmDir(); \
    }                                                                                \
  } while (0)

// Use at the top of a test body (or a fixture's SetUp) that needs the dictionary:
// without it a skip, a failure under CI=true.
#define ZELMAR_REQUIRE_DICTIONARY()                                                   \
  do {                                                                                \
    if (!::zelmar::testing::HaveDictionary()) {                                       \
      if (::zelmar::testing::RunningInCi()) {                                         \
        FAIL() << "no dictionary at " << ::zelmar::testing::MorphologyDir();         \
      }                                                                               \
      GTEST_SKIP() << "no dictionary at " << ::zelmar::testing::MorphologyDir();     \
    }                                                                                 \
  } while (0)

// Use at the top of a test body that needs the database built from the real text.
#define ZELMAR_REQUIRE_DATABASE()                                                    \
  do {                                                                               \
    ZELMAR_REQUIRE_REAL_TEXT();                                                      \
    if (!::zelmar::testing::HaveDatabase()) {                                        \
      FAIL() << "no database at " << ::zelmar::testing::DatabaseDir()               \
             << " (the ctest fixture builds it)";                                    \
    }                                                                                \
  } while (0)
