// The real word.d2 read by both versions of the dictionary's reading, and as a
// plain reading a line at a time reads it.
#include <gtest/gtest.h>

#include <string>

#include "engine/search/dictionary_file.h"
#include "tests/support/dictionary_scan_levels.h"
#include "tests/support/test_paths.h"

namespace zelmar {
namespace {

TEST(DictionaryScanLevelsOnTheText, BothReadTheRealDictionaryAlike) {
  if (BestDictionaryScanLevel() != DictionaryScanLevel::kAvx2) GTEST_SKIP() << "the processor lacks AVX2";
  const std::string path = testing::DatabaseDir() + "/word.d2";
  DictionaryFile file;
  ASSERT_TRUE(file.Open(path.c_str())) << path;
  ASSERT_GT(file.line_count(), 40000);
  testing::ExpectScanLevelsAgree(path, "the real word.d2");
}

TEST(DictionaryScanLevelsOnTheText, TheRealDictionaryReadsAsItsLines) {
  testing::ExpectReadAsLines(testing::DatabaseDir() + "/word.d2", "the real word.d2");
}

}  // namespace
}  // namespace zelmar
